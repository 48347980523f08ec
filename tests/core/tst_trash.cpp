/*
 * Checks which files are proposed for the trash, either as extra copies or as installers. The
 * tests build a temporary tree, let DuplicateFinder group equal files, then pass the same file
 * list and the groups to RemoveDuplicates or CleanUp and compare the plan and the skipped files.
 * Faked birth times decide which copy is kept, so the result does not hang on how fast the files
 * were created.
 */
#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/CleanUp.h"
#include "core/RemoveDuplicates.h"
#include "core/TrashProposal.h"

#include <QtTest>

using namespace quorvane;
using test::FakeFileStatusReader;
using test::TempTree;
using Kind = SkippedFile::Reason::Kind;

namespace {
// Answers that the search is not cancelled, so grouping runs to its end.
const DuplicateFinder::IsCancelled never = [] { return false; };
}

class TrashTest : public QObject
{
    Q_OBJECT
private slots:
    void noDuplicates()
    {
        TempTree tree;
        const QList<Path> files{tree.file("a.txt", "1"), tree.folder("dir"), tree.path("gone"),
                                tree.file("b.txt", "22")};
        const auto groups = DuplicateFinder::groups(files, never);
        QVERIFY(groups.isEmpty());
        const Proposal proposal = RemoveDuplicates::propose(files, groups);
        // Compares the whole plan, so the scope has to be empty as well as the operations.
        QCOMPARE(proposal.plan, Plan{});
        // The folder and the missing path are reported with a reason; ordinary files without a
        // copy are passed over in silence.
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{tree.path("dir"), Kind::isFolder},
                                                       {tree.path("gone"), Kind::missing}}));
        QCOMPARE(proposal.overflowCount, 0);
        // Ordinary files alone produce nothing at all, and no files the empty proposal.
        QCOMPARE(CleanUp::propose({files[0], files[3]}, groups), Proposal{});
        QCOMPARE(trashProposal({}, {tree.path("a.txt")}), Proposal{});
    }

    void duplicateCopies()
    {
        TempTree tree;
        FakeFileStatusReader fake;
        // "else" is as long as "same", so equal size alone must not put other.txt in the group.
        const QString keep = tree.file("one/a.txt", "same"), second = tree.file("two/b.txt", "same"),
                      third = tree.file("one/c.txt", "same"), other = tree.file("one/other.txt", "else");
        fake.birthSeconds.insert(keep, 1);
        fake.birthSeconds.insert(second, 2);
        fake.birthSeconds.insert(third, 3);
        const QList<Path> files{third, other, keep, second};
        const auto groups = DuplicateFinder::groups(files, never);
        // The group is sorted by birth time, oldest first, although the input begins with the
        // youngest copy. Its first member is the one that stays.
        QCOMPARE(groups, (QList<DuplicateFinder::Group>{{keep, second, third}}));
        const Proposal proposal = RemoveDuplicates::propose(files, groups);
        // Operations follow the input list, not the group: third comes before second here, while
        // the group has them the other way round.
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::trash(third), FileOperation::trash(second)}));
        // Parent folders are listed in the order of the operations: third lies in "one", second in
        // "two".
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path("one"), tree.path("two")}));
        QVERIFY(proposal.skipped.isEmpty());
    }

    void installers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("installer");
        QTest::newRow("dmg") << "Setup.dmg" << true;
        QTest::newRow("upper case") << "Setup.DMG" << true;
        QTest::newRow("pkg") << "tool.pkg" << true;
        QTest::newRow("mpkg") << "tool.mpkg" << true;
        QTest::newRow("deb") << "paquet_1.0_amd64.deb" << true;
        QTest::newRow("rpm") << "paquet-1.0.x86_64.rpm" << true;
        QTest::newRow("AppImage") << "Outil-x86_64.AppImage" << true;
        QTest::newRow("snap") << "outil_1.0.snap" << true;
        QTest::newRow("flatpak") << "outil.flatpak" << true;
        QTest::newRow("flatpakref") << "outil.flatpakref" << true;
        QTest::newRow("archive") << "outil.tar.gz" << false;
        // Without a dot the name has no suffix, and in ".deb" nothing stands before the dot, so
        // neither counts as an installer.
        QTest::newRow("name only") << "deb" << false;
        QTest::newRow("hidden name") << ".deb" << false;
    }
    void installers()
    {
        QFETCH(QString, name);
        QFETCH(bool, installer);
        TempTree tree;
        // The content must not be empty, because an empty package is left alone whatever its
        // suffix.
        const QString file = tree.file(name, "content");
        // With no groups given, only the installer rule can produce an operation.
        const Proposal proposal = CleanUp::propose({file}, {});
        QCOMPARE(proposal.plan.operations,
                 installer ? QList<FileOperation>{FileOperation::trash(file)} : QList<FileOperation>{});
    }

    void cleanUpTrashesInstallersAndCopies()
    {
        TempTree tree;
        FakeFileStatusReader fake;
        const QString image1 = tree.file("Setup.dmg", "disk image"),
                      image2 = tree.file("copy/Setup.dmg", "disk image");
        const QString text1 = tree.file("notes.txt", "text"), text2 = tree.file("copy/notes.txt", "text");
        const QString emptyPackage = tree.file("Empty.pkg", "");
        // A folder with an installer suffix: being a folder decides, so it is skipped and not
        // trashed.
        const QString bundle = tree.folder("Install.mpkg");
        const QString link = tree.link("x.dmg", image1);
        // The lower number marks the older copy, the one a group keeps. It protects text1, but not
        // image1, which goes as an installer.
        fake.birthSeconds.insert(image1, 1);
        fake.birthSeconds.insert(image2, 2);
        fake.birthSeconds.insert(text1, 1);
        fake.birthSeconds.insert(text2, 2);
        const QList<Path> files{image1, text1, emptyPackage, bundle, link, image2, text2};
        const auto groups = DuplicateFinder::groups(files, never);
        // The two disk images form one group and the two notes the other.
        QCOMPARE(groups.size(), 2);
        const Proposal proposal = CleanUp::propose(files, groups);
        // Both disk images go, the kept one included; the copy that is both a duplicate and an
        // installer goes once; the empty package, the bundle folder and the link stay.
        QCOMPARE(proposal.plan.operations,
                 (QList<FileOperation>{FileOperation::trash(image1), FileOperation::trash(image2),
                                       FileOperation::trash(text2)}));
        // image1 lies in the root of the tree, image2 and text2 in "copy", so each folder appears
        // once.
        QCOMPARE(proposal.plan.scope, (QList<Path>{tree.path(), tree.path("copy")}));
        // The folder is the only refusal reported; the empty package and the link are left out
        // without a reason.
        QCOMPARE(proposal.skipped, (QList<SkippedFile>{{bundle, Kind::isFolder}}));
        // A cancelled search gives no groups: the clean-up keeps only the installers.
        QCOMPARE(CleanUp::propose(files, {}).plan.operations,
                 (QList<FileOperation>{FileOperation::trash(image1), FileOperation::trash(image2)}));
    }
};

QTEST_GUILESS_MAIN(TrashTest)
#include "tst_trash.moc"
