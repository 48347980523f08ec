/*
 * Checks how a proposal of file operations turns into grouped preview content, and how the model
 * and key handler then act on it. Most tests build a Proposal by hand from literal paths, pass it
 * through contentOf and hand the result to a PlanPreviewModel; the ones that need real files or
 * cloud status use temporary trees and a fake status reader. An operation's index in the plan
 * serves as its row id throughout, so the expected numbers follow the order in which operations
 * are listed. Check states, focus, collapsed sections, footer text and signals are then compared
 * with the French wording or the ids expected.
 */
#include "FakeFileStatusReader.h"
#include "RecordingAnnouncer.h"
#include "TempTree.h"
#include "core/Paths.h"
#include "core/RuleAction.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewKeys.h"
#include "ui/preview/PlanPreviewModel.h"

#include <QFutureWatcherBase>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::RecordingAnnouncer;
using test::TempTree;
using Item = PlanPreviewItem;
using Kind = PlanPreviewContent::Group::Kind;

namespace {

// Cancellation callback that answers false at each poll, so a rule's propose() runs to its end and
// the result does not depend on timing.
const DuplicateFinder::IsCancelled never = [] { return false; };
// Stands in for the lookup of sheet names in a spreadsheet and reports none, so propose() needs no
// spreadsheet reader here.
const ConvertSpreadsheets::SheetNames noSheets = [](const Path&) { return QStringList{}; };

// Returns the same bytes on each call. Two files written from it are therefore identical, which is
// what gives the duplicates rule a pair of pictures to find.
QByteArray pngBytes()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFElEQVR42mNoIBEwjGoY1TB8NQ"
                                  "AAJYSAELxv8c8AAAAASUVORK5CYII=");
}

// Builds content with a fixed title and empty message, so a test states just what it is about.
// itemCount is independent of the plan: the subtitle counts the user's selection, and a plan
// without operations can still read "12 éléments".
PlanPreviewContent contentOf(const Proposal& proposal, const QHash<Path, RowNote>& notes = {},
                             bool canChangeDestination = false, qint64 itemCount = 3)
{
    // The FileReads argument is left at its default, which reads file statuses during
    // construction. Tests that want the delayed form must call the constructor themselves with
    // FileReads::later.
    return PlanPreviewContent("Titre", std::nullopt, proposal, itemCount,
                              EmptyMessage{"Déjà rangé.", "Rien.", {}}, notes, canChangeDestination);
}

// The default scope is one folder, the one most sample files lie in. Pass a scope explicitly when
// the subtitle matters, since the folder it names is picked from this list.
Proposal proposalOf(const QList<FileOperation>& operations, const QList<SkippedFile>& skipped = {},
                    const QList<Path>& scope = {"/home/ana/Bureau"})
{
    return Proposal{Plan{scope, operations}, skipped, 0};
}

// Keeps the file's own name: "/home/ana/Bureau/b.pdf" moved to "/home/ana/F" ends at
// "/home/ana/F/b.pdf", so the row has no new name. Use FileOperation::move directly when the name
// must change on the way.
FileOperation moveTo(const QString& source, const QString& folder)
{
    return FileOperation::move(source, folder + "/" + lastComponent(source));
}

// Note for an operation the user has to confirm; its row starts unchecked in a new model. Tests
// with a local variable of the same name must write ::toCheck() to reach this function.
RowNote toCheck(const QString& reason = {})
{
    // An empty reason becomes nullopt rather than an empty string, so "no reason given" has a
    // single form when notes are compared.
    return RowNote{Confidence::toCheck, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason)};
}

// Every operation has one row, in one group, with the operation's index; ids are unique.
void verifyInvariants(const PlanPreviewContent& content)
{
    // QVERIFY and QCOMPARE return from this helper alone when they fail. The test is then marked
    // as failed, but the calling function carries on with its next line.
    QSet<qint64> ids;
    QSet<QString> groupIDs;
    for (const auto& group : content.groups) {
        QVERIFY(!groupIDs.contains(group.id));
        groupIDs.insert(group.id);
        for (const auto& row : group.rows) {
            QVERIFY(!ids.contains(row.id));
            ids.insert(row.id);
            // The row id is used as an index into the plan, so this lookup also requires it to be
            // in range. The comparisons below then prove that it points at the right operation.
            const FileOperation& operation = content.plan.operations.at(row.id);
            QCOMPARE(row.file, operation.source);
            QCOMPARE(row.name, lastComponent(operation.source));
            // A trash operation has no destination path, so folder stays empty for it. For the
            // others it is the folder that receives the file, even when the source lies elsewhere.
            const auto folder =
                operation.destinationPath() ? parentPath(*operation.destinationPath()) : QString();
            switch (operation.kind) {
            case FileOperation::Kind::move:
                QCOMPARE(group.kind, Kind::destination);
                QCOMPARE(group.id, folder);
                // Two levels are shown for a move: "/home/ana/A/Factures" gives "A / Factures".
                // For a folder directly under the root the parent is the root itself, so
                // "/Volumes" gives "/ / Volumes".
                QCOMPARE(group.title, lastComponent(parentPath(folder)) + " / " + lastComponent(folder));
                break;
            case FileOperation::Kind::rename:
                QCOMPARE(group.kind, Kind::rename);
                // The prefix keeps a rename and a move into the same folder from sharing an id.
                // Collapsed sections and the focus are tied to group ids, so a clash would mix the
                // two groups up.
                QCOMPARE(group.id, "rename:" + folder);
                break;
            case FileOperation::Kind::trash:
                QCOMPARE(group.kind, Kind::trash);
                // A constant id, not one derived from a folder: files trashed from different
                // folders have to meet in this one group.
                QCOMPARE(group.id, QString("corbeille"));
                QVERIFY(!row.newName);
                break;
            case FileOperation::Kind::convert:
                QCOMPARE(group.kind, Kind::copy);
                QCOMPARE(group.id, "copy:" + folder);
                QCOMPARE(group.title, lastComponent(folder));
                break;
            }
        }
    }
    // Completes the proof: the ids are distinct and valid indices, so an equal count means that no
    // operation was left without a row.
    QCOMPARE(ids.size(), content.plan.operations.size());
}

} // namespace

// Qt Test runs the private slots in turn and feeds a slot from the rows of its namesake ending in
// _data. No state is kept in the class; each slot builds its own models. Lambdas are connected
// with the test object as context and capture locals by reference, so a captured local must
// outlive the model that emits.
class PlanPreviewTest : public QObject
{
    Q_OBJECT
private slots:
    // ---- Content ------------------------------------------------------------------------------

    void contentOfRuleActions_data()
    {
        // Enum values travel as int in the data table and are cast back in the test, which lets
        // kinds be stored in a QList<int> and compared through a QSet<int>.
        QTest::addColumn<int>("action");
        QTest::addColumn<QList<int>>("kinds"); // group kinds that must appear
        QTest::newRow("byType") << int(RuleAction::Kind::byType) << QList<int>{int(Kind::destination)};
        QTest::newRow("duplicates") << int(RuleAction::Kind::duplicates) << QList<int>{int(Kind::trash)};
        QTest::newRow("cleanUp") << int(RuleAction::Kind::cleanUp) << QList<int>{int(Kind::trash)};
        QTest::newRow("convert") << int(RuleAction::Kind::convert) << QList<int>{int(Kind::copy)};
    }
    // Runs real rules on real files, unlike the tests below that write their plans by hand. It
    // checks that whatever a rule proposes can be turned into content that keeps the invariants,
    // without fixing the exact operations.
    void contentOfRuleActions()
    {
        QFETCH(int, action);
        QFETCH(QList<int>, kinds);
        TempTree tree;
        // One set of files gives each rule something to do: PNG pictures to convert, several types
        // to sort, and two pairs with identical contents for the duplicates rule. The folder is
        // there as an item that is not a plain file.
        const QList<Path> files{
            tree.file("Bureau/facture.pdf", "%PDF-1.4\n"),      tree.file("Bureau/photo.png", pngBytes()),
            tree.file("Bureau/copie de photo.png", pngBytes()), tree.file("Bureau/setup.deb", "!<arch>\n"),
            tree.file("Bureau/copie.deb", "!<arch>\n"),         tree.folder("Bureau/Dossier"),
        };
        // The starting value doubles as the byType case, which is why the switch below has no
        // branch of its own for it.
        RuleAction rule = RuleAction::byType();
        switch (RuleAction::Kind(action)) {
        case RuleAction::Kind::duplicates:
            rule = RuleAction::duplicates();
            break;
        case RuleAction::Kind::cleanUp:
            rule = RuleAction::cleanUp();
            break;
        case RuleAction::Kind::convert:
            rule = RuleAction::convert(ConvertImages::Kind::toJPEG);
            break;
        default:
            break;
        }
        const Proposal proposal = rule.propose(files, never, noSheets);
        const PlanPreviewContent content = contentOf(proposal, {}, false, files.size());
        // Must hold before the invariants are worth checking: with an empty plan their loops would
        // have nothing to visit and would pass.
        QVERIFY(!proposal.plan.operations.isEmpty());
        verifyInvariants(content);
        QSet<int> seen;
        for (const auto& group : content.groups)
            seen.insert(int(group.kind));
        // The expected kinds must be present, but others may appear too. A rule can add operations
        // of another kind without breaking this test.
        for (int kind : kinds)
            QVERIFY2(seen.contains(kind), qPrintable(QString::number(kind)));

        // The folder the user chose is named by its last component; skipped files become ignored
        // rows with the catalogue's reason.
        QCOMPARE(content.subtitle,
                 Wording::items(files.size()) + " dans " + lastComponent(proposal.plan.scope.first()));
        // Sizes are compared first because the loop below indexes content.ignored with positions
        // taken from proposal.skipped.
        QCOMPARE(content.ignored.size(), proposal.skipped.size());
        for (int k = 0; k < proposal.skipped.size(); ++k) {
            // Ignored rows are numbered from 0 in their own sequence, apart from operation rows.
            // Id 0 can thus name both a row and an ignored file, and Item's kind tells them apart.
            QCOMPARE(content.ignored[k].id, k);
            QCOMPARE(content.ignored[k].file, proposal.skipped[k].file);
            QCOMPARE(content.ignored[k].reason, Wording::skipReason(proposal.skipped[k].reason));
        }
        QCOMPARE(content.plan, proposal.plan);
    }

    void emptyResults_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("byType") << "byType"
                                << "square.grid.2x2";
        QTest::newRow("duplicates") << "duplicates"
                                    << "square.on.square";
        QTest::newRow("convert") << "toPNG"
                                 << "puzzlepiece.extension";
    }
    // Checks that a proposal without operations still yields usable content: no group, the given
    // empty message, and a footer that says so.
    void emptyResults()
    {
        QFETCH(QString, action);
        QFETCH(QString, symbol);
        TempTree tree;
        const QHash<QString, RuleAction> actions{
            {"byType", RuleAction::byType()},
            {"duplicates", RuleAction::duplicates()},
            {"toPNG", RuleAction::convert(ConvertImages::Kind::toPNG)},
        };
        // The reference points into the local hash, so the hash must live as long as rule is used.
        // The iterator is dereferenced without a test, so the action named in a data row has to be
        // one of the three keys.
        const RuleAction& rule = *actions.constFind(action);
        // A selection of folders only: nothing to do, every item left alone with its reason.
        const QList<Path> selection{tree.folder("Bureau/Projets"), tree.folder("Bureau/Photos")};
        const Proposal proposal = rule.propose(selection, never, noSheets);
        QVERIFY(proposal.plan.operations.isEmpty());
        const EmptyMessage message = Wording::emptyMessage(rule, symbol);
        const PlanPreviewContent content("Titre", std::nullopt, proposal, selection.size(), message, {},
                                         false);
        QVERIFY(content.groups.isEmpty());
        QCOMPARE(content.empty, message);
        QCOMPARE(content.ignored.size(), proposal.skipped.size());
        PlanPreviewModel model(content);
        QVERIFY(!model.hasCheckedOperations());
        // Just the first part of the summary is compared, because a count of ignored files may
        // follow it after the separator.
        QCOMPARE(model.summary().section(" · ", 0, 0), QString("Aucune opération"));
    }

    // Nine operations are interleaved on purpose, so that grouping, group order, titles and row
    // ids can be told apart from plain plan order.
    void groupsAndNames()
    {
        // The same visible name in two spellings: here the accents are separate combining
        // characters, while nfcName below uses single accented letters. The strings differ code by
        // code but are canonically equivalent.
        const QString nfd = QString("E\u0301te\u0301.txt");
        const QString nfcName = QString("\u00C9t\u00E9.txt");
        // Indices 0 to 8 fall into seven groups: 0 and 3 to the trash, 1 and 5 into one Factures
        // folder, and 2, 4, 6, 7 and 8 alone. Operation 7 is a rename that also changes folder,
        // and it is grouped under the folder it arrives in.
        const Proposal proposal = proposalOf({
            FileOperation::trash("/home/ana/Bureau/a.dmg"),
            moveTo("/home/ana/Bureau/b.pdf", "/home/ana/A/Factures"),
            FileOperation::rename("/home/ana/Bureau/" + nfcName, "/home/ana/Bureau/" + nfd),
            FileOperation::trash("/home/ana/Téléchargements/c.dmg"),
            moveTo("/home/ana/Bureau/d.pdf", "/home/bob/A/Factures"),
            FileOperation::move("/home/ana/Bureau/e.pdf", "/home/ana/A/Factures/e 2.pdf"),
            moveTo("/home/ana/Bureau/f.pdf", "/Volumes"),
            FileOperation::rename("/home/ana/Bureau/g.txt", "/home/ana/A/Factures/h.txt"),
            FileOperation::convert("/home/ana/Bureau/i.png", "/home/ana/Bureau/i.jpg"),
        });
        const PlanPreviewContent content = contentOf(proposal);
        verifyInvariants(content);
        QStringList ids, titles;
        for (const auto& group : content.groups) {
            ids << group.id;
            titles << group.title;
        }
        // Groups in order of their first operation; trash operations share one group whatever
        // their folder; a rename and a move into the same folder stay apart.
        QCOMPARE(ids, (QStringList{"corbeille", "/home/ana/A/Factures", "rename:/home/ana/Bureau",
                                   "/home/bob/A/Factures", "/Volumes", "rename:/home/ana/A/Factures",
                                   "copy:/home/ana/Bureau"}));
        // Titles may repeat where ids do not: the Factures folders of two different homes both
        // read "A / Factures". Code that looks a group up must use its id.
        QCOMPARE(titles, (QStringList{"Corbeille", "A / Factures", "Bureau", "A / Factures", "/ / Volumes",
                                      "Factures", "Bureau"}));
        QCOMPARE(content.groups[0].rows.size(), 2);
        QCOMPARE(content.groups[0].rows[1].id, 3);
        // Row ids keep plan indices, so a group's ids need not be consecutive.
        QCOMPARE(content.groups[1].rows[0].id, 1);
        // The rows with ids 1 and 5 are neighbours in the group but not in the plan. Adding one to
        // a row id does not give the next row.
        QCOMPARE(content.groups[1].rows[1].id, 5);
        // A move keeping the name has no new name; another name has one; a rename that only
        // changes the Unicode form has none.
        QCOMPARE(content.groups[1].rows[0].newName, std::nullopt);
        QCOMPARE(content.groups[1].rows[1].newName, std::optional<QString>("e 2.pdf"));
        QCOMPARE(content.groups[2].rows[0].newName, std::nullopt);
        // A conversion changes the extension, so its row shows the new name even though the file
        // stays in the same folder.
        QCOMPARE(content.groups[6].rows[0].newName, std::optional<QString>("i.jpg"));
        QCOMPARE(content.overflowCount, 0);
    }

    // Covers the parts of the content that depend on scope and notes rather than on operations,
    // including what is left when these are empty.
    void subtitleNotesAndEmptyPlans()
    {
        // Empty scope: the items phrase alone; several folders: the first named.
        QCOMPARE(contentOf(proposalOf({}, {}, {}), {}, false, 1).subtitle, QString("1 élément"));
        QCOMPARE(
            contentOf(proposalOf({}, {}, {"/home/ana/Téléchargements", "/home/ana/Bureau"}), {}, false, 12)
                .subtitle,
            QString("12 éléments dans Téléchargements"));
        // A custom action's scope starts with its destination: the folder named holds the files.
        QCOMPARE(contentOf(proposalOf({moveTo("/home/ana/Téléchargements/a.pdf", "/home/ana/Factures")}, {},
                                      {"/home/ana/Factures", "/home/ana/Téléchargements"}),
                           {}, false, 35)
                     .subtitle,
                 QString("35 éléments dans Téléchargements"));

        // A plan without operations has no group; its skipped files are still listed.
        const PlanPreviewContent empty =
            contentOf(proposalOf({}, {SkippedFile{"/home/ana/x", SkippedFile::Reason::Kind::missing}}));
        // An ignored row gets its name from the last component of the path, so "/home/ana/x" is
        // listed as "x".
        QVERIFY(empty.groups.isEmpty());
        QCOMPARE(empty.ignored.size(), 1);
        QCOMPARE(empty.ignored[0].name, QString("x"));

        // Notes match the operation's source exactly; another spelling of the path does not.
        const RowNote sure{Confidence::sure, QString("Comme les autres factures")};
        // Both files get a note, but the second is keyed by "/home/ana/Bureau/./b.pdf". The lookup
        // does not normalise paths, so b.pdf stays without one; callers have to key notes by the
        // operation's own source.
        const PlanPreviewContent noted =
            contentOf(proposalOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F"),
                                  moveTo("/home/ana/Bureau/b.pdf", "/home/ana/F")}),
                      {{"/home/ana/Bureau/a.pdf", sure}, {"/home/ana/Bureau/./b.pdf", sure}});
        QCOMPARE(noted.groups[0].rows[0].note, std::optional<RowNote>(sure));
        QCOMPARE(noted.groups[0].rows[1].note, std::nullopt);

        // Equality treats composed and decomposed accents alike.
        PlanPreviewContent decomposed = noted;
        // Only the title differs between the two copies, so the comparison below rests on how
        // titles are compared. File systems and input methods can deliver either form of an
        // accent, and a difference of form alone should not count as new content.
        decomposed.title = "E\u0301te\u0301";
        PlanPreviewContent composed = noted;
        composed.title = "\u00C9t\u00E9";
        QCOMPARE(decomposed, composed);
    }

    // Cloud downloads and volume changes depend on file status, which can be read during
    // construction or afterwards. The test requires both routes to end in equal content.
    void fileFactsNowAndLater()
    {
        TempTree home;
        TempTree elsewhere;
        const Path cloudFile = home.file("Nuage/rapport.pdf", QByteArray(5000, 'x'));
        const Path local = home.file("Nuage/local.pdf");
        const Path otherDisk = elsewhere.folder("Disque");
        const Path sameDisk = home.folder("Rangé");
        // The reader is not passed to anything below, yet it decides what the content sees. Fill
        // it before the first content is built, because the default construction reads statuses at
        // once.
        FakeFileStatusReader reader;
        reader.dataless.insert(cloudFile);
        reader.putOnOtherVolume(otherDisk);

        // Five operations, five groups, in this order: moves to elsewhere, sameDisk and otherDisk,
        // then copies to sameDisk and otherDisk. The moves and copies into one folder stay
        // separate, so indices 2 and 4 both concern otherDisk.
        const Proposal proposal = proposalOf({
            moveTo(cloudFile, elsewhere.path()),
            moveTo(local, sameDisk),
            moveTo(cloudFile, otherDisk),
            FileOperation::convert(local, sameDisk + "/local.jpg"),
            FileOperation::convert(local, otherDisk + "/local.jpg"),
        });
        const PlanPreviewContent now = contentOf(proposal);
        // The cloud-only file moved out of its storage downloads its size first.
        QCOMPARE(now.groups[0].rows[0].download,
                 std::optional<CloudDownload>(CloudDownload{5000, std::nullopt}));
        QCOMPARE(now.groups[1].rows[0].download, std::nullopt);
        QVERIFY(!now.groups[1].isOnOtherVolume);
        // Group 2 is the move to the folder registered on another volume. Group 4 writes to that
        // same folder but is a conversion, and stays unmarked.
        QVERIFY(now.groups[2].isOnOtherVolume);
        // A conversion group's first file is not tested, as in a build that reads statuses itself.
        QVERIFY(!now.groups[4].isOnOtherVolume);

        // Statuses read later on another thread give the same content.
        const PlanPreviewContent later("Titre", std::nullopt, proposal, 3,
                                       EmptyMessage{"Déjà rangé.", "Rien.", {}}, {}, false,
                                       PlanPreviewContent::FileReads::later);
        // Before the facts arrive the content holds the plain defaults, no download and same
        // volume. A view may show it like this for a moment.
        QVERIFY(!later.groups[2].isOnOtherVolume);
        QVERIFY(!later.groups[0].rows[0].download);
        // readFileFacts needs just the plan, so it can run away from the content, and
        // withFileFacts returns a completed copy. The fields must match those of the direct route
        // exactly, since the comparison covers the whole content.
        QCOMPARE(later.withFileFacts(PlanPreviewContent::readFileFacts(proposal.plan)), now);
        // Facts of another plan are ignored.
        QCOMPARE(later.withFileFacts({}), later);

        PlanPreviewModel model(later);
        // The spy must exist before the read starts, or a quick result could be missed.
        // QTRY_COMPARE then runs the event loop until the signal arrives or the wait times out.
        QSignalSpy changed(&model, &PlanPreviewModel::contentChanged);
        model.readFileFactsInBackground();
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(model.content(), now);
        // Rows are looked up through the content the model holds now, so row(0) shows the new
        // download without a further call.
        QCOMPARE(model.row(0)->download, now.groups[0].rows[0].download);

        // Facts that arrive after a replacement are dropped.
        PlanPreviewModel stale(later);
        stale.readFileFactsInBackground();
        // The replacement equals the content already held, so nothing visible changes, but it
        // still has to cancel the effect of the read under way.
        stale.replaceContent(later, {});
        // Waits until the model has no future watcher left among its children, which means the
        // background read has been dealt with. Comparing sooner would pass simply because the
        // facts had not arrived yet.
        QTRY_VERIFY(stale.findChildren<QFutureWatcherBase*>().isEmpty());
        QCOMPARE(stale.content(), later);
    }

    // ---- Check states and the footer -----------------------------------------------------------

    void checkStates_data()
    {
        QTest::addColumn<QList<int>>("toCheck");  // rows of the 4-row group noted toCheck
        QTest::addColumn<QStringList>("toggles"); // "g" for the group header, a number for a row
        QTest::addColumn<int>("state");           // the group's state after the toggles
        QTest::addColumn<QList<int>>("unchecked");
        // Four rows share the group under test. Its state is derived from them: checked when none
        // is unchecked, unchecked when the four are, mixed in between.
        QTest::newRow("fresh") << QList<int>{} << QStringList{} << int(CheckState::checked) << QList<int>{};
        QTest::newRow("to check start unchecked")
            << QList<int>{1, 3} << QStringList{} << int(CheckState::mixed) << QList<int>{1, 3};
        QTest::newRow("row unchecked")
            << QList<int>{} << QStringList{"2"} << int(CheckState::mixed) << QList<int>{2};
        QTest::newRow("row twice") << QList<int>{} << QStringList{"2", "2"} << int(CheckState::checked)
                                   << QList<int>{};
        QTest::newRow("every row") << QList<int>{} << QStringList{"0", "1", "2", "3"}
                                   << int(CheckState::unchecked) << QList<int>{0, 1, 2, 3};
        QTest::newRow("checked group unchecks all")
            << QList<int>{} << QStringList{"g"} << int(CheckState::unchecked) << QList<int>{0, 1, 2, 3};
        QTest::newRow("unchecked group checks all")
            << QList<int>{} << QStringList{"g", "g"} << int(CheckState::checked) << QList<int>{};
        // A mixed header checks everything first instead of clearing it. With row 0 unchecked at
        // the start, one press leaves no row unchecked; a second would be needed to clear them.
        QTest::newRow("mixed group checks all")
            << QList<int>{0} << QStringList{"g"} << int(CheckState::checked) << QList<int>{};
        QTest::newRow("ignored lines do nothing")
            << QList<int>{} << QStringList{"i", "I"} << int(CheckState::checked) << QList<int>{};
        QTest::newRow("unknown group")
            << QList<int>{} << QStringList{"x"} << int(CheckState::checked) << QList<int>{};
    }
    // Applies a sequence of toggles to a model and compares four views of the result: the group's
    // state, the set of unchecked ids, the count and the plan to run.
    void checkStates()
    {
        QFETCH(QList<int>, toCheck);
        QFETCH(QStringList, toggles);
        QFETCH(int, state);
        QFETCH(QList<int>, unchecked);
        QList<FileOperation> operations;
        QHash<Path, RowNote> notes;
        for (int i = 0; i < 4; ++i) {
            operations.append(moveTo(QString("/home/ana/Bureau/%1.pdf").arg(i), "/home/ana/F"));
            // Rows not listed get a note too, of likely confidence. This shows that it is the
            // toCheck level, not the presence of a note, that makes a row start unchecked.
            notes.insert(operations.last().source,
                         toCheck.contains(i) ? ::toCheck() : RowNote{Confidence::likely, QString("r")});
        }
        // A fifth operation in another group, with index 4. No toggle reaches it, so it reveals
        // any effect that leaks out of the first group.
        operations.append(FileOperation::trash("/home/ana/Bureau/t.dmg"));
        PlanPreviewModel model(contentOf(
            proposalOf(operations, {SkippedFile{"/home/ana/Bureau/z", SkippedFile::Reason::Kind::missing}}),
            notes));
        for (const QString& toggle : toggles) {
            const Item item = toggle == "g"   ? Item::group("/home/ana/F")
                              : toggle == "x" ? Item::group("/nulle/part")
                              : toggle == "i" ? Item::ignored(0)
                              : toggle == "I" ? Item::ignoredGroup()
                                              : Item::row(toggle.toInt());
            model.toggle(item);
            // Toggling moves the focus to the item even where it changes no check: ignored lines
            // and the unknown group "/nulle/part" become the focus as well.
            QCOMPARE(model.focus(), std::optional<Item>(item));
        }
        QCOMPARE(int(model.checkState(model.content().groups[0])), state);
        QList<int> actual;
        for (qint64 id : model.unchecked())
            actual.append(int(id));
        // The unchecked ids come from a QSet, whose iteration order is unspecified, so they are
        // sorted before being compared with the list.
        std::sort(actual.begin(), actual.end());
        QCOMPARE(actual, unchecked);
        // Five is the four moves plus the trash operation. With rows 1 and 3 unchecked, three
        // operations remain.
        QCOMPARE(model.checkedCount(), 5 - unchecked.size());
        // The plan to run keeps the checked operations in plan order, with the scope.
        const Plan plan = model.checkedPlan();
        QCOMPARE(plan.scope, model.content().plan.scope);
        QCOMPARE(plan.operations.size(), 5 - unchecked.size());
        // The trash operation was added last and stays checked, so it must still close the reduced
        // plan. A plan rebuilt in set order could fail here.
        QCOMPARE(plan.operations.last(), operations.last());
        // The trash group is untouched by the other group's toggles.
        QCOMPARE(model.checkState(model.content().groups[1]), CheckState::checked);
    }

    void footer_data()
    {
        QTest::addColumn<int>("moves");
        QTest::addColumn<int>("renames");
        QTest::addColumn<QList<int>>("toCheck");
        QTest::addColumn<QList<int>>("uncheckedAfter"); // rows the user unchecks
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("summary");
        // Operations to check begin unchecked and leave the count of their kind: of 9 moves, 2 are
        // noted, so the footer says 7 moves and lists the 2 separately.
        QTest::newRow("mixed") << 9 << 3 << QList<int>{0, 1} << QList<int>{} << 1
                               << "7 déplacements · 3 renommages · 2 à vérifier · 1 ignoré";
        QTest::newRow("no operation")
            << 0 << 0 << QList<int>{} << QList<int>{} << 2 << "Aucune opération · 2 ignorés";
        // Differs from the row above: operations exist but the user unchecked them, and the
        // wording says so.
        QTest::newRow("nothing checked")
            << 2 << 0 << QList<int>{} << QList<int>{0, 1} << 0 << "Aucune opération cochée";
        // With nothing checked but rows awaiting a decision, the footer shows that count alone and
        // omits the phrase about no operation.
        QTest::newRow("only rows to check")
            << 3 << 0 << QList<int>{0, 1, 2} << QList<int>{} << 0 << "3 à vérifier";
        QTest::newRow("one of each") << 1 << 1 << QList<int>{} << QList<int>{} << 0
                                     << "1 déplacement · 1 renommage";
    }
    // Moves come first in the plan and renames follow, so the indices in toCheck and
    // uncheckedAfter count through the moves before reaching a rename.
    void footer()
    {
        QFETCH(int, moves);
        QFETCH(int, renames);
        QFETCH(QList<int>, toCheck);
        QFETCH(QList<int>, uncheckedAfter);
        QFETCH(int, skipped);
        QFETCH(QString, summary);
        QList<FileOperation> operations;
        QHash<Path, RowNote> notes;
        for (int i = 0; i < moves; ++i)
            operations.append(moveTo(QString("/home/ana/Bureau/f%1.pdf").arg(i), "/home/ana/F"));
        for (int i = 0; i < renames; ++i)
            operations.append(FileOperation::rename(QString("/home/ana/Bureau/r%1").arg(i),
                                                    QString("/home/ana/Bureau/n%1").arg(i)));
        for (int i : toCheck)
            notes.insert(operations[i].source, ::toCheck());
        QList<SkippedFile> skippedFiles;
        for (int i = 0; i < skipped; ++i)
            skippedFiles.append(
                SkippedFile{QString("/home/ana/s%1").arg(i), SkippedFile::Reason::Kind::isFolder});
        PlanPreviewModel model(contentOf(proposalOf(operations, skippedFiles), notes));
        // Row ids equal positions in the operations list, and toggling a fresh row unchecks it. A
        // row also listed in toCheck would be checked by this instead.
        for (int i : uncheckedAfter)
            model.toggle(Item::row(i));
        QCOMPARE(model.summary(), summary);
        // The quick test that decides whether there is something to run must agree with the plan
        // that would really be run, in each data row.
        QCOMPARE(model.hasCheckedOperations(), !model.checkedPlan().operations.isEmpty());
    }

    // Covers the kinds the table above leaves out, and the download part, which needs a file of
    // known size marked as cloud-only.
    void footerCountsKindsAndDownloads()
    {
        TempTree home;
        TempTree elsewhere;
        const Path cloudFile = home.file("Nuage/a.pdf", QByteArray(2000, 'x'));
        FakeFileStatusReader reader;
        reader.dataless.insert(cloudFile);
        // The file of 2000 bytes leaves the home tree for another one, which is what makes it a
        // download. Its count and size come right after the moves, before copies and trash.
        PlanPreviewModel model(contentOf(proposalOf({
            moveTo(cloudFile, elsewhere.path()),
            FileOperation::convert(home.file("b.png"), home.path("b.jpg")),
            FileOperation::trash(home.file("c.dmg")),
            FileOperation::trash(home.file("d.dmg")),
        })));
        QCOMPARE(model.summary(), "1 déplacement · 1 à télécharger, " + Wording::byteSize(2000) +
                                      " · 1 copie · 2 à la corbeille");
        // Unchecking the move removes the download with it: the footer announces just what the
        // checked operations would fetch.
        model.toggle(Item::row(0));
        QCOMPARE(model.summary(), QString("1 copie · 2 à la corbeille"));
    }

    void collapseThreshold_data()
    {
        QTest::addColumn<int>("operations");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("50") << 50 << false;
        QTest::newRow("51") << 51 << true;
    }
    // Checks the starting layout of a large plan. The limit applies to the plan's operations as a
    // whole, and when it is passed all three sections start closed, the ignored one included.
    void collapseThreshold()
    {
        QFETCH(int, operations);
        QFETCH(bool, collapsed);
        QList<FileOperation> list;
        // Alternating destinations split the list into two groups. With 51 operations they hold 26
        // and 25 rows, so a limit applied to each group would not close them.
        for (int i = 0; i < operations; ++i)
            list.append(
                moveTo(QString("/home/ana/Bureau/f%1").arg(i), i % 2 ? "/home/ana/A" : "/home/ana/B"));
        PlanPreviewModel model(
            contentOf(proposalOf(list, {SkippedFile{"/home/ana/z", SkippedFile::Reason::Kind::missing}})));
        QCOMPARE(model.isCollapsed(Item::group("/home/ana/A")), collapsed);
        QCOMPARE(model.isCollapsed(Item::group("/home/ana/B")), collapsed);
        QCOMPARE(model.isCollapsed(Item::ignoredGroup()), collapsed);
        // Open, the lines are the operations plus two group headers, the ignored header and one
        // ignored file: 50 gives 54. Closed, the three headers remain.
        QCOMPARE(model.visibleItems().size(), collapsed ? 3 : operations + 4);
        QCOMPARE(model.focus(), std::nullopt);
    }

    // The model must accept a plan with neither operations nor skipped files: queries give empty
    // answers and moving the focus has nowhere to go.
    void emptyPlan()
    {
        PlanPreviewModel model(contentOf(proposalOf({}, {}, {"/home/ana/Bureau"})));
        QVERIFY(!model.hasCheckedOperations());
        QVERIFY(model.checkedPlan().operations.isEmpty());
        QCOMPARE(model.checkedPlan().scope, QList<Path>{"/home/ana/Bureau"});
        // The header for ignored files is missing too, since there is none to list. An empty
        // section adds no line.
        QVERIFY(model.visibleItems().isEmpty());
        QCOMPARE(model.focusedFile(), std::nullopt);
        model.moveFocus(1);
        QCOMPARE(model.focus(), std::nullopt);
    }

    // ---- Replacement, destinations, pack offer --------------------------------------------------

    void replaceContentKeepsChoicesByFile()
    {
        // Ids here are a=0, b=1, c=2, d=3. The second proposal reorders the files, so choices
        // carried over by id would land on the wrong ones.
        const Proposal before = proposalOf({
            moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F"),
            moveTo("/home/ana/Bureau/b.pdf", "/home/ana/F"),
            moveTo("/home/ana/Bureau/c.pdf", "/home/ana/G"),
            moveTo("/home/ana/Bureau/d.pdf", "/home/ana/H"),
        });
        PlanPreviewModel model(contentOf(before, {}, true));
        QSignalSpy layouts(&model, &PlanPreviewModel::layoutChanged);
        model.toggle(Item::row(0)); // a unchecked
        model.toggle(Item::row(2)); // c unchecked
        model.setCollapsed(Item::group("/home/ana/H"), true);
        model.toggle(Item::row(1)); // focus on b, b unchecked
        // One layout change, from the collapse. The three toggles altered checks and focus but not
        // which lines are shown.
        QCOMPARE(layouts.count(), 1);

        // The file c got a new destination; a new file e arrives noted to check.
        const Proposal after = proposalOf({
            moveTo("/home/ana/Bureau/e.pdf", "/home/ana/F"),
            moveTo("/home/ana/Bureau/c.pdf", "/home/ana/K"),
            moveTo("/home/ana/Bureau/b.pdf", "/home/ana/F"),
            moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F"),
            moveTo("/home/ana/Bureau/d.pdf", "/home/ana/H"),
        });
        QSignalSpy contentChanged(&model, &PlanPreviewModel::contentChanged);
        // The second argument names the file whose destination was just changed. Its earlier
        // unchecked state is dropped, because picking a new folder for it counts as wanting the
        // move.
        model.replaceContent(contentOf(after, {{"/home/ana/Bureau/e.pdf", toCheck()}}, true),
                             "/home/ana/Bureau/c.pdf");
        QCOMPARE(contentChanged.size(), 1);
        QCOMPARE(layouts.count(), 2);
        // a and b stay unchecked under their new ids; c comes back checked; e comes in checked.
        QCOMPARE(model.unchecked(), (QSet<qint64>{2, 3}));
        // The focus follows the file as well: b was row 1 and is now row 2.
        QCOMPARE(model.focus(), std::optional<Item>(Item::row(2)));
        QVERIFY(model.isCollapsed(Item::group("/home/ana/H")));
        QVERIFY(!model.isCollapsed(Item::group("/home/ana/K")));
        // The map from row to group is rebuilt with the content, so id 1 now leads to the new
        // folder of c.
        QCOMPARE(model.groupOfRow().value(1), QString("/home/ana/K"));

        // A focused row whose group is collapsed hands the focus to the header.
        model.setCollapsed(Item::group("/home/ana/F"), true);
        QCOMPARE(model.focus(), std::optional<Item>(Item::group("/home/ana/F")));
        model.setCollapsed(Item::group("/home/ana/F"), false);
        model.toggle(Item::row(0));
        model.setCollapsed(Item::group("/home/ana/K"), true);
        // The focus is on row 0, in group F. Closing a different group leaves it where it is.
        QCOMPARE(model.focus(), std::optional<Item>(Item::row(0)));
        const PlanPreviewContent same = model.content();
        model.replaceContent(same, {});
        // The spy has seen just the earlier replacement. Views can rely on this signal to mean
        // that something really differs.
        QCOMPARE(contentChanged.size(), 1); // an equal content notifies nobody
        // A focused row still there, but now inside a collapsed group: the header takes the focus.
        model.setCollapsed(Item::group("/home/ana/F"), true);
        model.replaceContent(same, {});
        QCOMPARE(model.focus(), std::optional<Item>(Item::group("/home/ana/F")));

        // A focused header whose group vanished leaves no focus; vanished groups are forgotten.
        model.replaceContent(contentOf(proposalOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/Z")})), {});
        QCOMPARE(model.focus(), std::nullopt);
        // Groups F, H and K were closed at this point. Their ids must not linger, or a later plan
        // that moves files there again would open with those sections shut.
        QCOMPARE(model.collapsed(), QSet<Item>{});
    }

    // Covers two requests the model passes on to its owner by signal, and the frames a view
    // records for rows.
    void changeDestinationAndPackOffer()
    {
        const Proposal proposal =
            proposalOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F")},
                       {SkippedFile{"/home/ana/z", SkippedFile::Reason::Kind::missing}});
        QStringList calls;
        // Both passes add to the same list, so the single entry expected afterwards shows that the
        // model without permission sent nothing.
        for (bool allowed : {false, true}) {
            PlanPreviewModel model(contentOf(proposal, {}, allowed));
            connect(&model, &PlanPreviewModel::destinationChangeRequested, this,
                    [&](const Path& file) { calls << "destination " + file; });
            model.changeDestination(0);
            // No row has id 7. The call is ignored and the focus stays on row 0 from the call
            // before.
            model.changeDestination(7);
            QCOMPARE(model.focus(), allowed ? std::optional<Item>(Item::row(0)) : std::nullopt);
        }
        QCOMPARE(calls, QStringList{"destination /home/ana/Bureau/a.pdf"});

        for (bool download : {false, true}) {
            calls.clear();
            PlanPreviewModel model(contentOf(proposal));
            model.setPackOffer(PackOffer{"Offre", 1200000000});
            // The slot reads packOffer() while the signal is being sent, which records whether the
            // offer was already withdrawn by then.
            connect(&model, &PlanPreviewModel::packDownloadRequested, this,
                    [&] { calls << "download" << (model.packOffer() ? "offer" : "none"); });
            connect(&model, &PlanPreviewModel::packOfferDismissed, this,
                    [&] { calls << "dismiss" << (model.packOffer() ? "offer" : "none"); });
            connect(&model, &PlanPreviewModel::layoutChanged, this, [&] { calls << "layout"; });
            model.answerPackOffer(download);
            // Fixes the order: the offer is cleared, the answer is signalled, then the layout
            // change follows. A receiver of the answer can thus ask the model and find no offer
            // left.
            QCOMPARE(calls, (QStringList{download ? "download" : "dismiss", "none", "layout"}));
        }

        // Frames are only known for laid-out rows, never for ignored files.
        PlanPreviewModel model(contentOf(proposal));
        QCOMPARE(model.rowFrame("/home/ana/Bureau/a.pdf"), std::nullopt);
        // Frames are stored by row id but asked for by path. The hash is filled by whoever lays
        // the rows out; until then the answer is nullopt.
        model.rowFrames.insert(0, QRectF(1, 2, 3, 4));
        QCOMPARE(model.rowFrame("/home/ana/Bureau/a.pdf"), std::optional<QRectF>(QRectF(1, 2, 3, 4)));
        QCOMPARE(model.rowFrame("/home/ana/z"), std::nullopt);
    }

    // ---- Keyboard, Quick Look and spoken text ---------------------------------------------------

    void keys_data()
    {
        // The plan: group F (rows 0, 1), trash group (row 2), ignored x and y.
        QTest::addColumn<QString>("keys");   // space-separated: D U L R S E X Y, "r" suffix = auto-repeat
        QTest::addColumn<QString>("focus");  // the focus afterwards
        QTest::addColumn<QString>("events"); // callbacks, collapsed sections, Quick Look
        // With no focus, Down enters at the first line and Up at the last. The eight lines are: F,
        // rows 0 and 1, the trash header, row 2, the ignored header, and ignored files 0 and 1.
        QTest::newRow("down from nothing") << "D"
                                           << "g:/home/ana/F"
                                           << "";
        QTest::newRow("up from nothing") << "U"
                                         << "i:1"
                                         << "";
        QTest::newRow("down at the end stays") << "U D"
                                               << "i:1"
                                               << "";
        QTest::newRow("up at the top stays") << "D U"
                                             << "g:/home/ana/F"
                                             << "";
        QTest::newRow("repeat moves") << "D Dr Dr"
                                      << "r:1"
                                      << "";
        QTest::newRow("left on row then header") << "D D L"
                                                 << "g:/home/ana/F"
                                                 << "";
        // Left works in two stages: from a row to its header, then closing the section. The
        // presses go header, row 0, header, closed.
        QTest::newRow("second left collapses") << "D D L L"
                                               << "g:/home/ana/F"
                                               << "collapsed g:/home/ana/F; layout";
        QTest::newRow("left on ignored") << "U L L"
                                         << "I"
                                         << "collapsed I; layout";
        // An auto-repeated Left has no effect, while repeated arrows up and down do move. Holding
        // the key therefore cannot run through both stages and close a section by accident.
        QTest::newRow("repeated left ignored") << "D D Lr"
                                               << "r:0"
                                               << "";
        QTest::newRow("right on row asks") << "D D R"
                                           << "r:0"
                                           << "destination /home/ana/Bureau/a.pdf";
        QTest::newRow("right on ignored") << "U R"
                                          << "i:1"
                                          << "";
        // Two layout changes are expected, for closing and reopening. The section is logged as
        // collapsed once, since the set is empty again at the second.
        QTest::newRow("right expands") << "D L R"
                                       << "g:/home/ana/F"
                                       << "collapsed g:/home/ana/F; layout; layout";
        QTest::newRow("space toggles row") << "D D S"
                                           << "r:0"
                                           << "unchecked 0";
        QTest::newRow("space on header") << "D S"
                                         << "g:/home/ana/F"
                                         << "unchecked 0 1";
        // Walks up over both ignored files and their header, pressing Space on each. None of them
        // has a check state, so nothing is unchecked.
        QTest::newRow("space on ignored") << "U S U S U S"
                                          << "I"
                                          << "";
        QTest::newRow("return validates") << "E"
                                          << ""
                                          << "validate";
        QTest::newRow("escape closes") << "X"
                                       << ""
                                       << "close";
        // With no focus the first file is shown. While the panel is open each Down asks again for
        // the focused line's file: the header and row 0 both give a.pdf, row 1 gives b.pdf. The
        // last press closes it.
        QTest::newRow("quick look")
            << "Y D D D Y"
            << "r:1"
            << "show /home/ana/Bureau/a.pdf; show /home/ana/Bureau/a.pdf; show /home/ana/Bureau/a.pdf; "
               "show /home/ana/Bureau/b.pdf; hide";
        QTest::newRow("escape closes quick look first") << "Y X X"
                                                        << ""
                                                        << "show /home/ana/Bureau/a.pdf; hide; close";
    }
    // Plays a string of keys against a fresh model and handler and compares the final focus with
    // one joined log. The log keeps the order in which signals arrived, so a row also fixes the
    // order of effects.
    void keys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        QFETCH(QString, events);
        PlanPreviewModel model(
            contentOf(proposalOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F"),
                                  moveTo("/home/ana/Bureau/b.pdf", "/home/ana/F"),
                                  FileOperation::trash("/home/ana/Bureau/c.dmg")},
                                 {SkippedFile{"/home/ana/x", SkippedFile::Reason::Kind::missing},
                                  SkippedFile{"/home/ana/y", SkippedFile::Reason::Kind::isFolder}}),
                      {}, true));
        RecordingAnnouncer announcer;
        PlanPreviewKeys handler(model, announcer);
        QStringList log;
        // The owner's Quick Look opens and closes as the keys ask.
        connect(&handler, &PlanPreviewKeys::quickLookRequested, this, [&](const Path& file) {
            // The handler learns that the panel is open only from its owner. Without this call the
            // next press in the quick look row would not be answered by a close request.
            handler.setQuickLookOpen(true);
            log << "show " + file;
        });
        connect(&handler, &PlanPreviewKeys::quickLookCloseRequested, this, [&] {
            handler.setQuickLookOpen(false);
            log << "hide";
        });
        connect(&model, &PlanPreviewModel::validated, this, [&] { log << "validate"; });
        connect(&model, &PlanPreviewModel::closeRequested, this, [&] { log << "close"; });
        connect(&model, &PlanPreviewModel::layoutChanged, this, [&] {
            QStringList sections;
            for (const Item& item : model.collapsed())
                sections << (item.kind == Item::Kind::group ? "g:" + item.groupID : "I");
            // The set of closed sections is logged when it first takes a given value, so later
            // layout changes with the same sections add just the word layout.
            if (!sections.isEmpty() && !log.contains("collapsed " + sections.join(' ')))
                log << "collapsed " + sections.join(' ');
            log << "layout";
        });
        connect(&model, &PlanPreviewModel::destinationChangeRequested, this,
                [&](const Path& file) { log << "destination " + file; });
        const QHash<QChar, int> codes{{'D', Qt::Key_Down},   {'U', Qt::Key_Up},    {'L', Qt::Key_Left},
                                      {'R', Qt::Key_Right},  {'S', Qt::Key_Space}, {'E', Qt::Key_Return},
                                      {'X', Qt::Key_Escape}, {'Y', Qt::Key_Y}};
        for (const QString& key : keys.split(' ', Qt::SkipEmptyParts)) {
            const Qt::KeyboardModifiers modifiers = key[0] == 'Y' ? Qt::ControlModifier : Qt::NoModifier;
            // Each key must be reported as handled even when it changes nothing, as with Space on
            // an ignored line or a repeated Left. Otherwise it could travel on to another widget.
            // Y is sent with Ctrl, its shortcut.
            QVERIFY(handler.handleKey(codes.value(key[0]), modifiers, key.endsWith('r')));
        }
        // Check states send no entry to the log, so they are read once at the end and come last
        // whatever the order of the keys. Sorting makes up for the set's unspecified order.
        const QList<qint64> unchecked = model.unchecked().values();
        if (!unchecked.isEmpty()) {
            QList<qint64> sorted = unchecked;
            std::sort(sorted.begin(), sorted.end());
            QStringList ids;
            for (qint64 id : sorted)
                ids << QString::number(id);
            log << "unchecked " + ids.join(' ');
        }
        QString shown;
        if (const auto f = model.focus()) {
            switch (f->kind) {
            case Item::Kind::group:
                shown = "g:" + f->groupID;
                break;
            case Item::Kind::row:
                shown = "r:" + QString::number(f->id);
                break;
            case Item::Kind::ignored:
                shown = "i:" + QString::number(f->id);
                break;
            case Item::Kind::ignoredGroup:
                shown = "I";
                break;
            }
        }
        QCOMPARE(shown, focus);
        QCOMPARE(log.join("; "), events);
        // Only focus moves speak, once each, and what they say is the focused line.
        const int moves = keys.count('D') + keys.count('U');
        QCOMPARE(announcer.spoken.size(), moves);
        // The last announcement is compared just for sequences whose final key leaves the spoken
        // line in focus. After a plain Left, for example, the focus may have moved on in silence.
        if (moves > 0 && (keys.endsWith('D') || keys.endsWith('U') || keys.endsWith('r')))
            QCOMPARE(announcer.texts().last(), *model.focusAnnouncement());
        // Keys that are not the preview's are left to others.
        QVERIFY(!handler.handleKey(Qt::Key_A, Qt::NoModifier, false));
        // Alt with an arrow is refused although the arrow alone is accepted: the modifiers are
        // part of the match.
        QVERIFY(!handler.handleKey(Qt::Key_Down, Qt::AltModifier, false));
    }

    // Ctrl+Y is found by its place when the layout types no Latin letter there; a Latin letter typed
    // in that place (Z on a German keyboard) is that letter.
    void quickLookKeyInEveryLayout_data()
    {
        // Key is what the layout types and usKey is the key at that place on a US keyboard, or
        // nothing if the place is unknown. The place is consulted when the typed letter is not
        // Latin.
        QTest::addColumn<int>("key");
        QTest::addColumn<std::optional<int>>("usKey");
        QTest::addColumn<bool>("opens");
        QTest::newRow("US") << int(Qt::Key_Y) << std::optional<int>(Qt::Key_Y) << true;
        QTest::newRow("place unknown") << int(Qt::Key_Y) << std::optional<int>() << true;
        QTest::newRow("Russian, Н") << 0x041D << std::optional<int>(Qt::Key_Y) << true;
        QTest::newRow("Greek, Υ") << 0x03A5 << std::optional<int>(Qt::Key_Y) << true;
        // A Cyrillic letter in the place of R: the place is known but is not that of Y, so the
        // shortcut does not fire.
        QTest::newRow("Russian, К") << 0x041A << std::optional<int>(Qt::Key_R) << false;
        QTest::newRow("Russian, place unknown") << 0x041D << std::optional<int>() << false;
        QTest::newRow("German, Z in Y's place") << int(Qt::Key_Z) << std::optional<int>(Qt::Key_Y) << false;
        QTest::newRow("German, Y in Z's place") << int(Qt::Key_Y) << std::optional<int>(Qt::Key_Z) << true;
    }
    // The return value and the request must agree: a key that opens nothing is also left
    // unhandled, so another shortcut may use it.
    void quickLookKeyInEveryLayout()
    {
        QFETCH(int, key);
        QFETCH(std::optional<int>, usKey);
        QFETCH(bool, opens);
        PlanPreviewModel model(contentOf(proposalOf({moveTo("/home/ana/Bureau/a.pdf", "/home/ana/F")})));
        RecordingAnnouncer announcer;
        PlanPreviewKeys handler(model, announcer);
        QStringList shown;
        connect(&handler, &PlanPreviewKeys::quickLookRequested, this,
                [&](const Path& file) { shown << file; });
        QCOMPARE(handler.handleKey(key, Qt::ControlModifier, false, usKey), opens);
        QCOMPARE(shown, opens ? QStringList{"/home/ana/Bureau/a.pdf"} : QStringList{});
        // Without Ctrl the key is not the preview's.
        QVERIFY(!handler.handleKey(key, Qt::NoModifier, false, usKey));
    }

    // Checks the limits of focus movement and that calls which change no section stay silent.
    void moveFocusSteps()
    {
        QList<FileOperation> operations;
        for (int i = 0; i < 5; ++i)
            operations.append(moveTo(QString("/home/ana/Bureau/%1").arg(i), "/home/ana/F"));
        PlanPreviewModel model(contentOf(proposalOf(operations)));
        model.setFocus(Item::row(2));
        // Six lines are visible, the header and five rows. Row 2 is at position 3, so three steps
        // would reach 6; the move stops at 5, which is row 4.
        model.moveFocus(3);
        QCOMPARE(model.focus(), std::optional<Item>(Item::row(4)));
        model.moveFocus(-100);
        QCOMPARE(model.focus(), std::optional<Item>(Item::group("/home/ana/F")));
        // A focus on a hidden row restarts from an end.
        model.setCollapsed(Item::group("/home/ana/F"), true);
        model.setFocus(Item::row(3));
        // With the group closed, row 3 is not among the visible lines and has no position to step
        // from. One line remains, the header, so going up from the end lands there.
        model.moveFocus(-1);
        QCOMPARE(model.focus(), std::optional<Item>(Item::group("/home/ana/F")));
        // Collapsing an already collapsed section changes nothing, not even the layout.
        QSignalSpy layouts(&model, &PlanPreviewModel::layoutChanged);
        model.setCollapsed(Item::group("/home/ana/F"), true);
        // There are no ignored files and their section is already open, so this is a change to the
        // same state, like the line before it.
        model.setCollapsed(Item::ignoredGroup(), false);
        QCOMPARE(layouts.count(), 0);
        // A click on a chevron focuses the header and flips the section.
        model.toggleCollapsed(Item::group("/home/ana/F"));
        QVERIFY(!model.isCollapsed(Item::group("/home/ana/F")));
        QCOMPARE(layouts.count(), 1);
    }

    // Compares the spoken sentence and the file to preview for each kind of line, as both depend
    // on the focus.
    void announcementsAndQuickLookFiles()
    {
        const RowNote likely{Confidence::likely, QString("Comme tes autres factures")};
        PlanPreviewModel model(
            contentOf(proposalOf({moveTo("/home/ana/Bureau/facture.pdf", "/home/ana/Documents/Factures"),
                                  moveTo("/home/ana/Bureau/b.pdf", "/home/ana/Documents/Factures")},
                                 {SkippedFile{"/home/ana/x", SkippedFile::Reason::Kind::missing},
                                  SkippedFile{"/home/ana/y", SkippedFile::Reason::Kind::isFolder}}),
                      {{"/home/ana/Bureau/facture.pdf", likely}}));
        QCOMPARE(model.focusAnnouncement(), std::nullopt);
        // With no focus there is nothing to say, but a file is still offered, the first of the
        // first group, so that the preview can open at once.
        QCOMPARE(model.focusedFile(), std::optional<Path>("/home/ana/Bureau/facture.pdf"));

        model.setFocus(Item::row(0));
        QCOMPARE(model.focusAnnouncement(),
                 std::optional<QString>("facture.pdf, coché, Probable, Comme tes autres factures"));
        model.toggle(Item::row(1));
        // Toggling row 1 has also moved the focus to it. It has no note, so the sentence stops
        // after the check state.
        QCOMPARE(model.focusAnnouncement(), std::optional<QString>("b.pdf, décoché"));
        model.setFocus(Item::group("/home/ana/Documents/Factures"));
        QCOMPARE(model.focusAnnouncement(),
                 std::optional<QString>("Documents / Factures, 2 éléments, ouvert"));
        // A header has no file of its own and stands for the first one in its group. The ignored
        // header below does the same with its first ignored file.
        QCOMPARE(model.focusedFile(), std::optional<Path>("/home/ana/Bureau/facture.pdf"));
        model.setCollapsed(Item::group("/home/ana/Documents/Factures"), true);
        QCOMPARE(model.focusAnnouncement(),
                 std::optional<QString>("Documents / Factures, 2 éléments, replié"));
        model.setFocus(Item::ignoredGroup());
        QCOMPARE(model.focusAnnouncement(), std::optional<QString>("Ignorés, 2 éléments"));
        QCOMPARE(model.focusedFile(), std::optional<Path>("/home/ana/x"));
        model.setFocus(Item::ignored(1));
        QCOMPARE(model.focusAnnouncement(),
                 std::optional<QString>("y, ignoré : " +
                                        Wording::skipReason(SkippedFile::Reason::Kind::isFolder)));
        QCOMPARE(model.focusedFile(), std::optional<Path>("/home/ana/y"));
        // Lines that cannot be found say nothing and show nothing.
        for (const Item& lost : {Item::row(9), Item::group("/nulle/part"), Item::ignored(9)}) {
            // setFocus accepts an item that does not exist, so both lookups must cope with a focus
            // that points nowhere.
            model.setFocus(lost);
            QCOMPARE(model.focusAnnouncement(), std::nullopt);
            QCOMPARE(model.focusedFile(), std::nullopt);
        }

        // Without groups, Quick Look starts on the first ignored file.
        PlanPreviewModel onlyIgnored(
            contentOf(proposalOf({}, {SkippedFile{"/home/ana/x", SkippedFile::Reason::Kind::missing}})));
        QCOMPARE(onlyIgnored.focusedFile(), std::optional<Path>("/home/ana/x"));
    }

    // A name that is not UTF-8 is listed first among the ignored files, shown with U+FFFD for its
    // stray bytes; Quick Look never opens what that shown path names: its twin, spelled with a real
    // U+FFFD, may lie beside it.
    void namesThatAreNotUtf8()
    {
        // The three bytes are the UTF-8 form of U+FFFD, so this is a valid name that merely looks
        // like the damaged one below. The two display alike but are different files.
        const QString twin = QString::fromUtf8("/home/ana/Bureau/caf\xEF\xBF\xBD.txt");
        // In the first raw name the byte E9 is followed by a full stop, which cannot continue a
        // UTF-8 sequence, so one mark replaces it. FF and FE do not occur in UTF-8 and give one
        // mark each.
        const Proposal proposal =
            proposalOf({moveTo("/home/ana/Bureau/ok.txt", "/home/ana/Documents")},
                       {SkippedFile{twin, SkippedFile::Reason::Kind::isFolder}})
                .listingUnreadable({"/home/ana/Bureau/caf\xE9.txt", "/home/ana/Bureau/\xFF\xFE"});
        const PlanPreviewContent content = contentOf(proposal);
        const QString reason = QStringLiteral("Nom illisible (pas de l'UTF-8)");
        // Unreadable names take ids 0 and 1, pushing the ordinary skipped file to 2. Their path is
        // empty because no QString can name them; code using an ignored row's file must allow for
        // that.
        QCOMPARE(content.ignored, (QList<PlanPreviewContent::IgnoredRow>{
                                      {0, QStringLiteral("caf\uFFFD.txt"), reason, Path()},
                                      {1, QStringLiteral("\uFFFD\uFFFD"), reason, Path()},
                                      {2, QStringLiteral("caf\uFFFD.txt"),
                                       Wording::skipReason(SkippedFile::Reason::Kind::isFolder), twin}}));

        PlanPreviewModel model(content);
        model.setFocus(Item::ignored(0));
        QCOMPARE(model.focusAnnouncement(), std::optional<QString>("caf\uFFFD.txt, ignoré : " + reason));
        QCOMPARE(model.focusedFile(), std::nullopt);
        model.setFocus(Item::ignoredGroup());
        // The header stands for the first ignored file and does not skip to the next one that has
        // a path, so nothing is offered although twin is in the list.
        QCOMPARE(model.focusedFile(), std::nullopt);
        model.setFocus(Item::ignored(2));
        QCOMPARE(model.focusedFile(), std::optional<Path>(twin));
        PlanPreviewModel onlyIgnored(contentOf(proposalOf({}).listingUnreadable({"/home/ana/caf\xE9"})));
        QCOMPARE(onlyIgnored.focusedFile(), std::nullopt);
    }
};

// Runs with a QCoreApplication and needs no display, since the model and key handler are tested
// without widgets. The generated moc file must be included after it because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(PlanPreviewTest)
#include "tst_plan_preview.moc"
