/*
 * Checks RuleAction, the single value that stands for any of the sorting, cleaning and converting
 * actions. Its identity comes first: the order of the kinds, equality and hashing. Then its
 * proposals are compared with those of the builder called directly on the same files, and a plan
 * made earlier is refreshed after files have changed on disk. The slots work on a TempTree, and
 * two of them set file dates through a FakeFileStatusReader so that the result does not hang on
 * when the files were written. The last slot covers folderContents, which lists a folder's entries
 * as paths.
 */
#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/CleanUp.h"
#include "core/FolderContents.h"
#include "core/PDFToImages.h"
#include "core/RemoveDuplicates.h"
#include "core/RuleAction.h"
#include "core/SortByDate.h"
#include "core/SortByType.h"
#include "core/ToSort.h"

#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::TempTree;

namespace {

// Answers the cancellation test with no, for the calls in which a search for duplicates must run
// to its end.
const DuplicateFinder::IsCancelled never = [] { return false; };

// Two sheets in every workbook.
const ConvertSpreadsheets::SheetNames sheets = [](const Path&) { return QStringList{"Janvier", "Février"}; };

// A 16 × 16 PNG picture.
QByteArray pngBytes()
{
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAFElEQVR42mNoIBEwjGoY1TB8NQ"
                                  "AAJYSAELxv8c8AAAAASUVORK5CYII=");
}

} // namespace

class RuleActionTest : public QObject
{
    Q_OBJECT
private slots:
    void casesAndHashing()
    {
        const CustomAction custom{QUuid::createUuid(), "Factures", FileFilter{}, "/tmp/Factures", false};
        // One action of each kind, in the order of the kinds: the index in this list is compared
        // with kind() below, and the same position goes into the hash.
        const QList<RuleAction> all{
            RuleAction::byType(),
            RuleAction::byDate(),
            RuleAction::toSort(),
            RuleAction::duplicates(),
            RuleAction::cleanUp(),
            RuleAction::custom(custom),
            RuleAction::convert(ConvertImages::Kind::toPNG),
            RuleAction::convertDocument(ConvertDocuments::Format::odt),
            RuleAction::pdfToImages(),
            RuleAction::convertVideo(ConvertVideos::Kind::reduce),
            RuleAction::spreadsheetToCSV(),
        };
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(int(all[i].kind()), i);
            // Positions 3 and 4 are duplicates and cleanUp, the two actions whose trash operations
            // depend on what other files contain at the time of the run.
            QCOMPARE(all[i].replansBeforeRun(), i == 3 || i == 4);
            for (int j = 0; j < all.size(); ++j)
                QCOMPARE(all[i] == all[j], i == j);
        }
        // The hasher is fed the case's position, then the payload.
        QtPrivate::QHashCombine combine;
        QCOMPARE(qHash(RuleAction::toSort(), 5), combine(size_t(5), 2));
        // The two fives differ in meaning: size_t(5) is the seed given to qHash, the other is the
        // position of the custom kind in the list above.
        QCOMPARE(qHash(RuleAction::custom(custom), 5), combine(combine(size_t(5), 5), custom));
        // A document format enters the hash as its text, "rtf", whereas the video kind below
        // enters as a number, 3 for audio.
        QCOMPARE(qHash(RuleAction::convertDocument(ConvertDocuments::Format::rtf), 5),
                 combine(combine(size_t(5), 7), QStringLiteral("rtf")));
        QCOMPARE(qHash(RuleAction::convertVideo(ConvertVideos::Kind::audio), 5),
                 combine(combine(size_t(5), 9), 3));
        // If two kinds compared equal with the same hash, the set would merge them and come out
        // smaller than the list.
        QSet<RuleAction> keyed(all.cbegin(), all.cend());
        QCOMPARE(keyed.size(), all.size());

        // Payloads take part in equality, every field of a custom action too.
        QVERIFY(RuleAction::convert(ConvertImages::Kind::toPNG) !=
                RuleAction::convert(ConvertImages::Kind::toJPEG));
        // Only the name differs, the identifier stays the same, so equality cannot rest on the
        // identifier alone.
        CustomAction renamed = custom;
        renamed.name = "Autres";
        QVERIFY(RuleAction::custom(custom) != RuleAction::custom(renamed));
        QCOMPARE(RuleAction::custom(custom), RuleAction::custom(CustomAction(custom)));
        QCOMPARE(RuleAction::custom(custom).customAction()->name, QString("Factures"));
        // The accessor returns a pointer, null for an action of another kind, so callers must test
        // it before they read a field.
        QCOMPARE(RuleAction::byType().customAction(), nullptr);
        QCOMPARE(RuleAction::convertVideo(ConvertVideos::Kind::reduce).videoKind(),
                 ConvertVideos::Kind::reduce);
    }

    // Every case reaches its own builder with the files as given.
    void dispatch_data()
    {
        QTest::addColumn<int>("index");
        // The number of rows has to match the list of cases in dispatch: one row too many would
        // index past its end, one too few would leave the last case untested.
        for (int i = 0; i < 12; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void dispatch()
    {
        QFETCH(int, index);
        TempTree tree;
        // A mixed set, so that an action finds something it can handle next to files it must skip.
        // The two .docx files have the same content and form a pair of duplicates; the last path
        // is not created.
        const QList<Path> files{tree.file("photo.png", pngBytes()),
                                tree.file("Rapport.docx", "doc"),
                                tree.file("copie.docx", "doc"),
                                tree.file("film.mov", "mov"),
                                tree.file("Facture.pdf", "%PDF-1.4\n%%EOF\n"),
                                tree.file("Budget.xlsx", "xlsx"),
                                tree.file("Setup.dmg", "image"),
                                tree.folder("Dossier"),
                                tree.path("absent.txt")};
        FileFilter filter;
        filter.nameContains = "rapport";
        const CustomAction custom{QUuid::createUuid(), "Rapports", filter, tree.path("Rapports"), true};
        // The groups are computed once and passed to the two builders that need them, whereas
        // RuleAction has to search for them itself with the cancellation test it receives.
        const auto groups = DuplicateFinder::groups(files, never);
        const QList<QPair<RuleAction, Proposal>> cases{
            {RuleAction::byType(), SortByType{}.propose(files)},
            {RuleAction::byDate(), SortByDate().propose(files)},
            {RuleAction::toSort(), ToSort::propose(files)},
            {RuleAction::duplicates(), RemoveDuplicates::propose(files, groups)},
            {RuleAction::cleanUp(), CleanUp::propose(files, groups)},
            {RuleAction::custom(custom), custom.propose(files, QDateTime::currentDateTimeUtc())},
            {RuleAction::convert(ConvertImages::Kind::toJPEG),
             ConvertImages{ConvertImages::Kind::toJPEG}.propose(files)},
            {RuleAction::convert(ConvertImages::Kind::reduce),
             ConvertImages{ConvertImages::Kind::reduce}.propose(files)},
            {RuleAction::convertDocument(ConvertDocuments::Format::odt),
             ConvertDocuments{ConvertDocuments::Format::odt}.propose(files)},
            {RuleAction::pdfToImages(), PDFToImages{}.propose(files)},
            {RuleAction::convertVideo(ConvertVideos::Kind::reduce),
             ConvertVideos{ConvertVideos::Kind::reduce}.propose(files)},
            {RuleAction::spreadsheetToCSV(), ConvertSpreadsheets{}.propose(files, sheets)},
        };
        const auto& [action, expected] = cases.at(index);
        // The three arguments are the same for every kind; an action uses those it needs, such as
        // the sheet names for spreadsheets.
        const Proposal proposal = action.propose(files, never, sheets);
        // Compares the whole proposal, skipped files and their reasons included, and not just the
        // operations.
        QCOMPARE(proposal, expected);
        // Guards the comparison above: two empty proposals would be equal as well and prove
        // nothing.
        QVERIFY(!proposal.skipped.isEmpty());
        // No files: the builder's proposal for no files, without any operation.
        QVERIFY(action.propose({}, never, sheets).plan.operations.isEmpty());
    }

    void duplicatesUseTheCancellationTest()
    {
        TempTree tree;
        const QList<Path> files{tree.file("a.txt", "same"), tree.file("b.txt", "same")};
        // Two files with the same content give one trash operation, since one of the pair is kept.
        QCOMPARE(RuleAction::duplicates().propose(files, never, sheets).plan.operations.size(), 1);
        QVERIFY(RuleAction::duplicates()
                    .propose(
                        files, [] { return true; }, sheets)
                    .plan.operations.isEmpty());
        // The other builders never ask.
        bool asked = false;
        // The lambda sets the flag and returns it, so a single question would leave a trace that
        // the check below sees.
        RuleAction::byType().propose(
            files, [&] { return asked = true; }, sheets);
        QVERIFY(!asked);
    }

    // A file added after the rule was made and first used is old enough once the clock has passed
    // its date: the time is read at each proposal, not kept from an earlier one.
    void customReadsTheTimeAtEachCall()
    {
        TempTree tree;
        // The fake is not passed to the action, yet the dates put into it decide both proposals
        // below.
        FakeFileStatusReader fake;
        const Path file = tree.file("arrivé.txt");
        FileFilter filter;
        // An age of 0 days still sets a condition: the date added must not lie in the future.
        filter.olderThanDays = 0;
        const RuleAction action =
            RuleAction::custom({QUuid::createUuid(), "Vieux", filter, tree.folder("Dest"), false});
        // A date of tomorrow keeps the file out of the filter now, and would keep it out later too
        // if the action held on to an earlier time.
        fake.datesAdded.insert(file, QDateTime::currentDateTimeUtc().addDays(1));
        QCOMPARE(action.propose({file}, never, sheets).skipped,
                 (QList<SkippedFile>{{file, SkippedFile::Reason::Kind::outsideFilter}}));
        const QDateTime added = QDateTime::currentDateTimeUtc().addMSecs(1);
        fake.datesAdded.insert(file, added);
        // Waits until the clock is strictly past the date, which is 1 ms ahead when it is set.
        // Proposing right away could still find the file too recent and make the test fail now and
        // then.
        while (QDateTime::currentDateTimeUtc() <= added)
            QThread::msleep(1);
        QCOMPARE(action.propose({file}, never, sheets).plan.operations.size(), 1);
    }

    void refreshedPlans()
    {
        TempTree tree;
        FakeFileStatusReader fake;
        const Path keep = tree.file("a.txt", "same"), copy = tree.file("b.txt", "same"),
                   other = tree.file("c.txt", "other"), otherCopy = tree.file("d.txt", "other"),
                   image = tree.file("Setup.dmg", "image");
        // Equal birth times for the five files, so that the choice of which copy is kept cannot
        // depend on the moment each was written.
        for (const Path& file : {keep, copy, other, otherCopy, image})
            fake.birthSeconds.insert(file, 1);
        const QList<Path> files{keep, copy, other, otherCopy, image};
        const RuleAction duplicates = RuleAction::duplicates();
        const Plan plan = duplicates.propose(files, never, sheets).plan;
        // The first file of each pair is kept, "a.txt" and "c.txt". The disk image has no twin and
        // is no matter for this action.
        QCOMPARE(plan.operations,
                 (QList<FileOperation>{FileOperation::trash(copy), FileOperation::trash(otherCopy)}));

        // Nothing changed: the same plan.
        QCOMPARE(duplicates.refreshedPlan(plan, files, never), plan);
        // One copy changed since the preview: its trash is dropped, the scope stays.
        tree.file("d.txt", "changed");
        // "d.txt" no longer matches "c.txt", so a refresh must not trash what is now the sole copy
        // of its content. The list of files is the one from the preview; the contents are read
        // again.
        QCOMPARE(duplicates.refreshedPlan(plan, files, never),
                 (Plan{plan.scope, {FileOperation::trash(copy)}}));
        // The kept file deleted: the pair is gone and so is the last trash.
        QVERIFY(QFile::remove(keep));
        // With "a.txt" gone, "b.txt" is the last file with that content and trashing it would lose
        // the data. The result is a plan with its scope and no operations, not an absent plan.
        QCOMPARE(duplicates.refreshedPlan(plan, files, never), (Plan{plan.scope, {}}));

        // Operations with a destination stay even when the fresh plan lacks them; a cancelled
        // search keeps no trash.
        const Plan mixed{{tree.path()},
                         {FileOperation::move(other, tree.path("D/c.txt")), FileOperation::trash(image),
                          FileOperation::trash(copy)}};
        // Cleaning up proposes the disk image for the trash by itself, so that operation is
        // confirmed by the fresh plan, while the trash of "b.txt" is not.
        QCOMPARE(RuleAction::cleanUp().refreshedPlan(mixed, files, never),
                 (Plan{mixed.scope,
                       {FileOperation::move(other, tree.path("D/c.txt")), FileOperation::trash(image)}}));
        // The trash of the disk image goes as well: a cancelled search confirms nothing, and a
        // trash that is not confirmed is dropped.
        QCOMPARE(duplicates.refreshedPlan(mixed, files, [] { return true; }),
                 (Plan{mixed.scope, {FileOperation::move(other, tree.path("D/c.txt"))}}));

        // The other actions hand the plan back untouched, without reading the disk.
        const Plan imaginary{
            {"/nowhere"},
            {FileOperation::trash("/nowhere/x"), FileOperation::move("/nowhere/y", "/nowhere/z")}};
        for (const RuleAction& action :
             {RuleAction::byType(), RuleAction::byDate(), RuleAction::toSort(), RuleAction::pdfToImages(),
              RuleAction::spreadsheetToCSV(), RuleAction::convert(ConvertImages::Kind::toPNG)})
            QCOMPARE(action.refreshedPlan(imaginary, {"/nowhere/x"}, never), imaginary);
    }

    void folderListing()
    {
        TempTree tree;
        const QString folder = tree.folder("Dossier");
        // The names are created out of order and mix upper and lower case, numbers of one and two
        // digits and an accent, to show that the order of the result comes from the sorting.
        for (const char* name :
             {"photo 10.jpg", "photo 2.jpg", "Zèbre.txt", "abc.txt", "Abd.txt", ".cache", ".hidden-file"})
            tree.file(QString("Dossier/") + QString::fromUtf8(name));
        tree.file("Dossier/sous-dossier/inner.txt");
        // The target of this link is not created: a dangling link is still an entry of the folder
        // and must be listed.
        tree.link("Dossier/lien", tree.path("elsewhere"));
        // Names that are not UTF-8 are no paths: they are kept apart as bytes, sorted as the others by
        // what they show, a hidden one left out.
        const QByteArray garbled = tree.rawFile("Dossier", "bad-\xff 10.txt");
        const QByteArray latin = tree.rawFile("Dossier", "Caf\xe9.txt");
        const QByteArray second = tree.rawFile("Dossier", "bad-\xff 9.txt");
        tree.rawFile("Dossier", ".cach\xe9");

        const auto inFolder = [&](const QStringList& names) {
            QList<Path> paths;
            for (const QString& name : names)
                paths.append(folder + "/" + name);
            return paths;
        };
        // "Abd" follows "abc" because case is ignored, and "photo 2" comes before "photo 10"
        // because digits compare as numbers. The subfolder is listed but not what it contains.
        const QList<Path> readable = inFolder({"abc.txt", "Abd.txt", "lien", "photo 2.jpg", "photo 10.jpg",
                                               "sous-dossier", QString("Z\u00e8bre.txt")});
        QCOMPARE(folderContents(folder), readable);
        // The list starts with an entry so that the comparison below fails if the function appends
        // to it instead of replacing what it holds.
        QList<QByteArray> unreadable{"left from an earlier listing"};
        QCOMPARE(folderContents(folder, &unreadable), readable);
        // The number 9 comes before 10 here too, and "Caf" after "bad" without regard to case.
        QCOMPARE(unreadable, (QList<QByteArray>{second, garbled, latin}));
        // The byte that cannot be decoded is shown as U+FFFD, so the result serves for display and
        // no longer leads back to the file.
        QCOMPARE(displayedPath(latin), folder + "/Caf\uFFFD.txt");
        // Through a link to the folder, the entries keep the path given.
        const QString alias = tree.link("alias", folder);
        QCOMPARE(folderContents(alias).first(), alias + "/abc.txt");

        // A file, a missing path, an empty folder and a null path give the same empty list, so a
        // caller cannot tell them apart by the result.
        QCOMPARE(folderContents(tree.path("Dossier/abc.txt")), QList<Path>{});
        QCOMPARE(folderContents(tree.path("missing")), QList<Path>{});
        QCOMPARE(folderContents(tree.folder("empty")), QList<Path>{});
        // A QDir built from an empty path would stand for the current directory; here nothing may
        // be listed.
        QCOMPARE(folderContents(QString()), QList<Path>{});
        // The early return for a missing folder must clear the list too, or the names from the
        // previous call would pass for this one's.
        QCOMPARE(folderContents(tree.path("missing"), &unreadable), QList<Path>{});
        QCOMPARE(unreadable, QList<QByteArray>{});
    }
};

QTEST_GUILESS_MAIN(RuleActionTest)
#include "tst_rule_action.moc"
