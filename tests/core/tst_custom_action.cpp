/*
 * Checks CustomAction on real files, folders and links, then its JSON form and its equality. The
 * tests that touch the disk each build their own TempTree, so they share only the fixed time and
 * the helper that builds an action. Most of them pass a list of paths to propose and compare the
 * resulting Proposal: the plan's scope and operations, and the skipped files with their reasons.
 * Paths, order and reasons are compared exactly, so a change in the order of results fails a test
 * too.
 */
#include "TempTree.h"
#include "core/CustomAction.h"
#include "core/DecodingError.h"
#include "core/PlanValidator.h"

#include <QJsonArray>
#include <QtTest>

using namespace quorvane;
using test::TempTree;
using Kind = SkippedFile::Reason::Kind;

namespace {

// Read once, so every propose call gets the same time. Only the json test sets an age limit, and
// it never calls propose.
const QDateTime now = QDateTime::currentDateTimeUtc();

CustomAction actionTo(const Path& destination, bool creates = false)
{
    return CustomAction{QUuid::createUuid(), "Factures", FileFilter{}, destination, creates};
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the slot it is named after.
class CustomActionTest : public QObject
{
    Q_OBJECT
private slots:
    void reachability_data()
    {
        // Column names and types must match the QFETCH lines in reachability, and each row streams
        // its values in this order.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("creates");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("reachable");
        QTest::newRow("folder") << "Dest" << false << true << true;
        QTest::newRow("missing") << "Missing" << false << false << false;
        // The folder column tells what is on disk now, the reachable column whether files could go
        // there. They differ when the folder is still to be created.
        QTest::newRow("missing, to create") << "Missing" << true << false << true;
        // Creation covers one level: the parent Nowhere is missing, so even an action that creates
        // its destination cannot reach it.
        QTest::newRow("to create in a missing folder") << "Nowhere/Missing" << true << false << false;
        QTest::newRow("a file") << "file.txt" << false << false << false;
        // A link to a folder counts as a folder, and so does a link to a folder as the parent.
        QTest::newRow("link to a folder") << "LinkToDest" << false << true << true;
        QTest::newRow("to create in a linked folder") << "LinkToDest/New" << true << false << true;
        QTest::newRow("dangling link") << "Dangling" << false << false << false;
    }
    void reachability()
    {
        QFETCH(QString, destination);
        QFETCH(bool, creates);
        QFETCH(bool, folder);
        QFETCH(bool, reachable);
        TempTree tree;
        tree.folder("Dest");
        tree.file("file.txt");
        tree.link("LinkToDest", tree.path("Dest"));
        // Nothing named gone is ever made, which leaves this link dangling.
        tree.link("Dangling", tree.path("gone"));
        const CustomAction action = actionTo(tree.path(destination), creates);
        QCOMPARE(action.destinationIsFolder(), folder);
        QCOMPARE(action.destinationIsReachable(), reachable);
    }

    void unreachableDestination()
    {
        TempTree tree;
        const CustomAction action = actionTo(tree.path("Missing"));
        // With no files the proposal is empty even though the destination is missing: there is no
        // file to report it against.
        QCOMPARE(action.propose({}, now), Proposal{});
        const QList<Path> files{tree.file("a.txt"), tree.path("gone")};
        // The destination is judged before the files: gone does not exist either, yet its reason
        // is destinationMissing, not missing.
        QCOMPARE(action.propose(files, now),
                 (Proposal{Plan{},
                           {{files[0], Kind::destinationMissing}, {files[1], Kind::destinationMissing}},
                           0}));
    }

    void moves()
    {
        TempTree tree;
        const Path dest = tree.folder("Dest");
        CustomAction action = actionTo(dest);
        // A reachable destination is in the scope even when there is nothing to move.
        QCOMPARE(action.propose({}, now), (Proposal{Plan{{dest}, {}}, {}, 0}));

        // The match ignores case: Facture-b.pdf passes this lower-case filter.
        action.filter.nameContains = "facture";
        const Path a = tree.file("in/facture-a.pdf");
        const Path b = tree.file("other/Facture-b.pdf");
        // Shares its name with a but lies in another folder, so the two clash only once both are
        // headed for Dest.
        const Path collide = tree.file("other/facture-a.pdf");
        const Path outside = tree.file("in/notes.txt");
        // The name passes the filter, so only its being a folder can get it skipped.
        const Path folder = tree.folder("in/facture-folder");
        const Path inside = tree.file("Dest/facture-c.pdf");
        const Path deeper = tree.file("Dest/sub/facture-d.pdf");
        const Path linkToFolder = tree.link("in/facture-link", tree.path("other"));
        const Proposal proposal = action.propose(
            {a, outside, b, folder, inside, collide, deeper, tree.path("in/gone-facture"), linkToFolder},
            now);
        // The destination comes first, then the parent of each file to be moved, in order of first
        // use and without repeats: collide adds no second "other", and linkToFolder no second
        // "in".
        QCOMPARE(proposal.plan.scope,
                 (QList<Path>{dest, tree.path("in"), tree.path("other"), tree.path("Dest/sub")}));
        // Dest holds no facture-a.pdf on disk; the name is taken by the earlier move in the same
        // plan. As a precedes collide in the input, a keeps its name and collide gets " (2)"
        // before the extension.
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{
                     FileOperation::move(a, dest + "/facture-a.pdf"),
                     FileOperation::move(b, dest + "/Facture-b.pdf"),
                     FileOperation::move(collide, dest + "/facture-a (2).pdf"),
                     // From a subfolder of the destination into the destination itself.
                     FileOperation::move(deeper, dest + "/facture-d.pdf"),
                     // A link to a folder is no folder: it moves as a link.
                     FileOperation::move(linkToFolder, dest + "/facture-link"),
                 }));
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{outside, Kind::outsideFilter},
                                                       {folder, Kind::isFolder},
                                                       {inside, Kind::alreadyInPlace},
                                                       {tree.path("in/gone-facture"), Kind::missing}}));
        QVERIFY(proposal.validated(PlanValidator(tree.path())).skipped == proposal.skipped);
    }

    void destinationToCreate()
    {
        TempTree tree;
        const Path file = tree.file("in/a.txt");
        const CustomAction action = actionTo(tree.path("Parent/New"), true);
        // Made after the action is built, so the test passes only if the disk is consulted later
        // than construction.
        tree.folder("Parent");
        const Proposal proposal = action.propose({file}, now);
        // New does not exist yet, so the scope names its parent, while the move already points
        // inside New.
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("Parent"), tree.path("in")}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::move(file, tree.path("Parent/New/a.txt"))}));
    }

    void linksAndPlaces()
    {
        TempTree tree;
        const Path dest = tree.folder("real/Dest");
        tree.link("alias", tree.path("real"));
        tree.link("other-alias", tree.path("real"));
        tree.link("LinkToDest", dest);
        const Path inDest = tree.file("real/Dest/x.txt");

        // Paths through different links to the same folder: in place.
        const CustomAction throughAlias = actionTo(tree.path("alias/Dest"));
        // Both paths lead to real/Dest, though their text differs. The skipped entry keeps the
        // path as it was given.
        QCOMPARE(throughAlias.propose({tree.path("other-alias/Dest/x.txt")}, now).skipped,
                 (QList<SkippedFile>{{tree.path("other-alias/Dest/x.txt"), Kind::alreadyInPlace}}));

        // A destination that is a link to a folder: a folder, its scope the link, its files in place.
        const CustomAction linked = actionTo(tree.path("LinkToDest"));
        const Path elsewhere = tree.file("y.txt");
        const Proposal proposal = linked.propose({inDest, elsewhere}, now);
        // The link is not resolved in the scope or in the target path. The skipped inDest adds no
        // folder of its own.
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("LinkToDest"), tree.path()}));
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::move(elsewhere, tree.path("LinkToDest/y.txt"))}));
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{inDest, Kind::alreadyInPlace}}));
        QVERIFY(proposal.validated(PlanValidator(tree.path())).plan == proposal.plan);

        // A file reached through a folder that is a link to the destination is in place too: moving
        // it would only rename it within its own folder.
        const CustomAction direct = actionTo(dest);
        QCOMPARE(direct.propose({tree.path("LinkToDest/x.txt")}, now).skipped,
                 (QList<SkippedFile>{{tree.path("LinkToDest/x.txt"), Kind::alreadyInPlace}}));
    }

    void json()
    {
        TempTree tree;
        // The space, the ç and the # all need escaping in a URL; a bare # would start the fragment
        // and cut the path short.
        CustomAction action{QUuid::createUuid(), QString("Re\u00e7us"), FileFilter{},
                            tree.path("Mes re\u00e7us #1"), true};
        action.filter.categories = {FileCategory::documents};
        action.filter.olderThanDays = 7;
        const QJsonObject object = action.toJson();
        QCOMPARE(object.value("id").toString(), action.id.toString(QUuid::WithoutBraces).toUpper());
        // Slashes are left out of the encoding so they remain separators. The ç becomes its two
        // UTF-8 bytes, %C3%A7.
        QCOMPARE(object.value("destination").toString(),
                 "file://" + QString(QUrl::toPercentEncoding(tree.path(), "/")) + "/Mes%20re%C3%A7us%20%231");
        QCOMPARE(object.value("createsDestination"), QJsonValue(true));
        QCOMPARE(CustomAction::fromJson(object), action);

        // The original flag is true, so false here can only be the default for an absent key.
        QJsonObject noFlag = object;
        noFlag.remove("createsDestination");
        QCOMPARE(CustomAction::fromJson(noFlag).createsDestination, false);
        QJsonObject plainPath = object;
        // A plain path without a scheme is accepted too, and its trailing slash is dropped.
        plainPath.insert("destination", tree.path("Dest") + "/");
        QCOMPARE(CustomAction::fromJson(plainPath).destination, tree.path("Dest"));
        QJsonObject lowerCase = object;
        // The id is written in upper case but read in either.
        lowerCase.insert("id", action.id.toString(QUuid::WithoutBraces));
        QCOMPARE(CustomAction::fromJson(lowerCase).id, action.id);
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // undefined: the key is removed
        QTest::addColumn<int>("kind");
        // For a missing key the path names the object that lacks it, so it is empty at the top
        // level. For a bad value it names the key itself.
        QTest::addColumn<QString>("codingPath");
        QTest::newRow("no destination") << "destination" << QJsonValue(QJsonValue::Undefined)
                                        << int(DecodingError::Kind::keyNotFound) << "";
        QTest::newRow("no id") << "id" << QJsonValue(QJsonValue::Undefined)
                               << int(DecodingError::Kind::keyNotFound) << "";
        QTest::newRow("bad id") << "id" << QJsonValue("{not-a-uuid}")
                                << int(DecodingError::Kind::dataCorrupted) << "id";
        QTest::newRow("web address") << "destination" << QJsonValue("https://example.org/x")
                                     << int(DecodingError::Kind::dataCorrupted) << "destination";
        // The byte FF never occurs in valid UTF-8.
        QTest::newRow("not UTF-8") << "destination" << QJsonValue("file:///tmp/%FF")
                                   << int(DecodingError::Kind::dataCorrupted) << "destination";
        // The missing key is inside the filter, so the path is "filter" rather than empty.
        QTest::newRow("filter without origin")
            << "filter" << QJsonValue(QJsonObject{{"categories", QJsonArray{}}, {"nameContains", ""}})
            << int(DecodingError::Kind::keyNotFound) << "filter";
        // An absent flag is allowed, but one of the wrong type is an error, not a false.
        QTest::newRow("flag as text") << "createsDestination" << QJsonValue("true")
                                      << int(DecodingError::Kind::typeMismatch) << "createsDestination";
    }
    void jsonErrors()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(int, kind);
        QFETCH(QString, codingPath);
        // Starts from a valid object, so the one changed key is the only cause of the error.
        QJsonObject object = actionTo("/tmp/Dest").toJson();
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        try {
            CustomAction::fromJson(object);
            // Without this, a decode that throws nothing would pass the test.
            QFAIL("decoded");
        } catch (const DecodingError& error) {
            QCOMPARE(int(error.kind), kind);
            QCOMPARE(error.codingPath, codingPath);
        }
    }

    void equality()
    {
        const CustomAction a{QUuid::createUuid(), QString("Re\u00e7us"), FileFilter{}, "/tmp/D", false};
        CustomAction b = a;
        // The same visible name as in a, spelled as c plus a combining cedilla instead of one ç
        // character. A plain QString comparison would call them different.
        b.name = QString("Rec\u0327us");
        QCOMPARE(a, b);
        // Equal values must hash alike, or lookups in a QHash or QSet would miss them. The seed
        // has to be the same on both sides.
        QCOMPARE(qHash(a, 3), qHash(b, 3));
        b.createsDestination = true;
        QVERIFY(a != b);
        // Undoes the flag change, so the filter is the only difference left.
        b = a;
        b.filter.origin = "x";
        QVERIFY(a != b);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include below is required because
// a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CustomActionTest)
#include "tst_custom_action.moc"
