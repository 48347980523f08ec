/*
 * Checks that a plan of file operations is refused for the right reasons before anything is
 * carried out. One temporary tree, built once, serves the whole class; tests build plans against
 * it and compare the list of violations, each made of the operation's index and a reason, or no
 * index when the plan as a whole is at fault. Plans are only validated, never run, so the same
 * files can be named again in test after test. Special files, kernel file systems and links are
 * real, while locks and packages come from a fake reader.
 */
#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/Paths.h"
#include "core/PlanValidator.h"

#include <QtTest>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace quorvane;
using test::TempTree;
using Kind = Violation::Reason::Kind;

namespace {
// Builds the expected list for a single refused operation. A bare Kind may be passed too, since it
// converts to a Reason.
QList<Violation> one(int index, Violation::Reason reason)
{
    return {Violation{index, reason}};
}
} // namespace

class ValidatorTest : public QObject
{
    Q_OBJECT

    TempTree tree;
    // home goes to each validator and s, the folder "home/scope", is the default scope. Both are
    // set in initTestCase and stay the same afterwards.
    QString home, s;

    // An empty scope argument is replaced by s, so a plan with no scope at all cannot be tested
    // through this helper; wholePlan builds its own validator for that.
    QList<Violation> validate(const QList<FileOperation>& operations, QList<Path> scope = {}) const
    {
        if (scope.isEmpty())
            scope = {s};
        return PlanValidator(home).validate(Plan{scope, operations});
    }

private slots:
    // Qt calls this once before the tests and their _data methods, which already need s to build
    // their paths.
    void initTestCase()
    {
        home = tree.folder("home");
        s = tree.folder("home/scope");
        tree.file("home/scope/a.txt");
        tree.file("home/scope/b.txt");
        tree.file("home/scope/Folder/inner.txt");
        tree.file("home/scope/Tool.APP/Contents/x");
        // The .git entry is what makes repo a repository; the tests then use the source file
        // beside it.
        tree.file("home/scope/repo/.git/HEAD");
        tree.file("home/scope/repo/src/main.c");
        tree.file("home/scope/Doc.pages/index.xml");
        tree.file("home/scope/plain.file");
        // This link stores the bare text "a.txt", which is resolved from the folder the link is
        // in; the next one stores a full path and works from anywhere.
        tree.link("home/scope/rel-link", "a.txt");
        tree.link("home/scope/abs-link", tree.path("home/scope/a.txt"));
        tree.file("home/outside.txt");
        // Lies inside the scope by name but leads to home, its parent, so paths that go through it
        // end up outside.
        tree.link("home/scope/escape", tree.path("home"));
        tree.link("home/scope/repo-link", tree.path("home/scope/repo"));
        tree.folder("home/.git"); // a repository at home never makes a zone
    }

    // Device nodes, FIFOs, sockets and links to them are no one's documents, and the kernel's own
    // file systems are no place to tidy, whatever their path: found by what they are.
    void systemFilesAndPlaces()
    {
        const QString place = tree.folder("home/scope/special");
        // The last operation moves an ordinary file to the same place. It has to pass, which shows
        // that the three refusals come from the sources and not from the destination folder.
        const QList<FileOperation> special{
            FileOperation::move(tree.special(TempTree::Special::namedPipe, "home/scope/special/fifo"),
                                place + "/Autres/fifo"),
            FileOperation::move(tree.special(TempTree::Special::socket, "home/scope/special/socket"),
                                place + "/Autres/socket"),
            FileOperation::move(tree.special(TempTree::Special::device, "home/scope/special/zero"),
                                place + "/Autres/zero"),
            FileOperation::move(s + "/a.txt", place + "/Autres/a.txt")};
        const Violation::Reason specialFile = Violation::Reason::forbidden(ForbiddenZone::specialFile);
        QCOMPARE(validate(special), (QList<Violation>{{0, specialFile}, {1, specialFile}, {2, specialFile}}));
        // Making a device node takes root rights, so this part runs only for that user.
        if (::geteuid() == 0) {
            const QString node = tree.path("home/scope/special/null");
            QCOMPARE(::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
            QCOMPARE(validate({FileOperation::move(node, place + "/Autres/null")}), one(0, specialFile));
        }

        const Violation::Reason system = Violation::Reason::forbidden(ForbiddenZone::systemFiles);
        // The scope is /proc/self itself, so both paths lie inside it and the refusal cannot be
        // for leaving the scope.
        QCOMPARE(validate({FileOperation::move("/proc/self/status", "/proc/self/Autres/status"),
                           FileOperation::move("/proc/self/environ", "/proc/self/Autres/environ")},
                          {"/proc/self"}),
                 (QList<Violation>{{0, system}, {1, system}}));
        // Trashing has no destination, so the source alone is enough for the refusal.
        QCOMPARE(validate({FileOperation::trash("/sys/kernel/mm")}, {"/sys/kernel"}), one(0, system));
        // A destination below a missing folder of such a place is found by the nearest folder that exists.
        QCOMPARE(validate({FileOperation::move(s + "/b.txt", "/proc/self/Autres/b.txt")}, {s, "/proc/self"}),
                 one(0, system));
    }

    void wholePlan()
    {
        QList<FileOperation> many;
        // 1001 is one more than a plan may hold. The answer is a single violation without an
        // index, not one for each operation.
        for (int i = 0; i < 1001; ++i)
            many.append(FileOperation::trash(s + "/a.txt"));
        QCOMPARE(validate(many), (QList<Violation>{{std::nullopt, Kind::tooManyOperations}}));
        // 1000 operations are still accepted as a plan, so now each is judged on its own.
        many.removeLast();
        const auto thousand = validate(many);
        QCOMPARE(thousand.size(), 1000); // checked one by one: every one is a duplicate source
        QCOMPARE(thousand.first().reason, Violation::Reason(Kind::duplicateSource));

        // The reason concerns the plan and not an operation, hence no index. The same answer is
        // expected for an empty scope, a missing folder and a plain file.
        const QList<Violation> invalid{{std::nullopt, Kind::invalidScope}};
        QCOMPARE(PlanValidator(home).validate(Plan{{}, {}}), invalid);
        QCOMPARE(validate({}, {s + "/nothing"}), invalid);
        QCOMPARE(validate({}, {s + "/a.txt"}), invalid);
        // One unusable folder spoils the whole scope, even beside a good one.
        QCOMPARE(validate({}, {s, s + "/nothing"}), invalid);
        // A plan with a valid scope and no operations has no violation.
        QVERIFY(validate({}).isEmpty());
    }

    void reasons_data()
    {
        QTest::addColumn<QList<FileOperation>>("operations");
        QTest::addColumn<QList<Violation>>("expected");
        const QString s = this->s;
        // The folder New does not exist yet; a missing destination folder is no violation.
        QTest::newRow("fine move") << QList<FileOperation>{FileOperation::move(s + "/a.txt",
                                                                               s + "/New/a.txt")}
                                   << QList<Violation>{};
        // The scope covers what is inside the folder, not the folder itself.
        QTest::newRow("source is scope")
            << QList<FileOperation>{FileOperation::trash(s)} << one(0, Kind::outsideScope);
        // The source is inside the scope and the destination directly in home, so one end outside
        // is enough for a refusal.
        QTest::newRow("destination in sibling")
            << QList<FileOperation>{FileOperation::move(s + "/a.txt", home + "/a.txt")}
            << one(0, Kind::outsideScope);
        // Paths are judged where they really lead.
        QTest::newRow("link out of the scope")
            << QList<FileOperation>{FileOperation::trash(s + "/escape/outside.txt"),
                                    FileOperation::move(s + "/a.txt", s + "/escape/a.txt")}
            << QList<Violation>{{0, Kind::outsideScope}, {1, Kind::outsideScope}};
        QTest::newRow("missing source")
            << QList<FileOperation>{FileOperation::trash(s + "/gone")} << one(0, Kind::sourceMissing);
        // Both operations are reported, not only the second, since neither can claim the file over
        // the other.
        QTest::newRow("duplicate sources")
            << QList<FileOperation>{FileOperation::trash(s + "/a.txt"),
                                    FileOperation::move(s + "/a.txt", s + "/c")}
            << QList<Violation>{{0, Kind::duplicateSource}, {1, Kind::duplicateSource}};
        // Operation 1 takes its source from the folder being moved and operation 2 puts a file
        // into it; both are refused. The move of the folder itself, operation 0, is not.
        QTest::newRow("inside another source")
            << QList<FileOperation>{FileOperation::move(s + "/Folder", s + "/F2"),
                                    FileOperation::trash(s + "/Folder/inner.txt"),
                                    FileOperation::move(s + "/a.txt", s + "/Folder/a.txt")}
            << QList<Violation>{{1, Kind::insideAnotherSource}, {2, Kind::insideAnotherSource}};
        // The suffix is matched without regard to case, and a bundle is closed both ways: nothing
        // may be taken out of it or put into it.
        QTest::newRow("app bundle any case")
            << QList<FileOperation>{FileOperation::trash(s + "/Tool.APP/Contents/x"),
                                    FileOperation::move(s + "/a.txt", s + "/Tool.APP/a.txt")}
            << QList<Violation>{{0, Violation::Reason::forbidden(ForbiddenZone::appBundle)},
                                {1, Violation::Reason::forbidden(ForbiddenZone::appBundle)}};
        // One folder's answers are never taken for another's whose path is as long.
        QTest::newRow("zones of folders with paths of one length")
            << QList<FileOperation>{FileOperation::trash(s + "/repo/src/main.c"),
                                    FileOperation::move(s + "/a.txt", s + "/Tool.APP/a.txt")}
            << QList<Violation>{{0, Violation::Reason::forbidden(ForbiddenZone::gitRepository)},
                                {1, Violation::Reason::forbidden(ForbiddenZone::appBundle)}};
        QTest::newRow("app bundle itself") << QList<FileOperation>{FileOperation::trash(s + "/Tool.APP")}
                                           << one(0, Violation::Reason::forbidden(ForbiddenZone::appBundle));
        QTest::newRow("git repository") << QList<FileOperation>{FileOperation::trash(s + "/repo/src/main.c")}
                                        << one(0, Violation::Reason::forbidden(ForbiddenZone::gitRepository));
        // The repository's top folder belongs to the zone too, so it cannot go as a whole.
        QTest::newRow("git repository itself")
            << QList<FileOperation>{FileOperation::trash(s + "/repo")}
            << one(0, Violation::Reason::forbidden(ForbiddenZone::gitRepository));
        // A link leads where its target lies: into the repository.
        QTest::newRow("link to a git repository")
            << QList<FileOperation>{FileOperation::trash(s + "/repo-link")}
            << one(0, Violation::Reason::forbidden(ForbiddenZone::gitRepository));
        // A rename or a conversion has to stay in the source's folder; only a move may change it.
        QTest::newRow("rename leaves folder")
            << QList<FileOperation>{FileOperation::rename(s + "/a.txt", s + "/Folder/a2.txt"),
                                    FileOperation::convert(s + "/b.txt", s + "/Folder/b.pdf")}
            << QList<Violation>{{0, Kind::renameLeavesDirectory}, {1, Kind::renameLeavesDirectory}};
        QTest::newRow("destination exists")
            << QList<FileOperation>{FileOperation::rename(s + "/a.txt", s + "/b.txt")}
            << one(0, Kind::destinationExists);
        // é is U+00E9 in one name and E with U+0301 in the other, in a different case. Within a
        // plan such names clash on any file system, and X does not exist, so no file on disk plays
        // a part.
        QTest::newRow("duplicate destinations by case and normalization")
            << QList<FileOperation>{FileOperation::move(s + "/a.txt", s + "/X/Caf\u00e9"),
                                    FileOperation::move(s + "/b.txt", s + "/X/CAFE\u0301")}
            << QList<Violation>{{0, Kind::duplicateDestination}, {1, Kind::duplicateDestination}};
        // Neither "deeper" nor anything below it exists, so the check has to climb to plain.file,
        // which is there but is no folder.
        QTest::newRow("parent is a file")
            << QList<FileOperation>{FileOperation::move(s + "/a.txt", s + "/plain.file/deeper/a.txt")}
            << one(0, Kind::destinationParentIsNotDirectory);
        // Moved to Folder, the link's text "a.txt" would point to Folder/a.txt instead of the file
        // beside it now.
        QTest::newRow("relative link to another folder")
            << QList<FileOperation>{FileOperation::move(s + "/rel-link", s + "/Folder/rel-link")}
            << one(0, Kind::relativeLinkWouldBreak);
        QTest::newRow("relative link within folder, absolute anywhere")
            << QList<FileOperation>{FileOperation::move(s + "/rel-link", s + "/rel-link2"),
                                    FileOperation::move(s + "/abs-link", s + "/Folder/abs-link")}
            << QList<Violation>{};
        QTest::newRow("trash never checks destinations")
            << QList<FileOperation>{FileOperation::trash(s + "/b.txt")} << QList<Violation>{};
    }
    void reasons()
    {
        QFETCH(QList<FileOperation>, operations);
        QFETCH(QList<Violation>, expected);
        QCOMPARE(validate(operations), expected);
    }

    // Names are stored byte for byte: a composed name may sit beside its decomposed twin and look
    // the same. An equivalent name already in the destination's folder counts as taken; the file's
    // own entry does not.
    void equivalentNames_data()
    {
        QTest::addColumn<QList<FileOperation>>("operations");
        QTest::addColumn<QList<Violation>>("expected");
        // Built here and not in initTestCase, because only these rows need it; the names must be
        // in place before the probe for case folding below.
        const QString n = tree.folder("home/scope/Names");
        tree.file("home/scope/Names/Cafe\u0301.txt");  // decomposed
        tree.file("home/scope/Names/Th\u00e9.txt");    // composed
        tree.file("home/scope/Names/E\u0301te\u0301"); // decomposed, renamed to its composed form
        // Only this spelling is created. Finding "note.txt" therefore means that the file system
        // folds case.
        tree.file("home/scope/Names/Note.txt");
        tree.file("home/scope/Names/a.txt");
        // Letter case counts for the kernel, unless the file system folds it.
        const bool foldsCase = fileStat(n + "/note.txt").has_value();
        const auto taken = one(0, Kind::destinationExists);
        const auto rename = [n](const QString& from, const QString& to) {
            return QList<FileOperation>{FileOperation::rename(n + "/" + from, n + "/" + to)};
        };
        // A lookup of the exact bytes would not find the stored name, so the entries of the folder
        // have to be compared by equivalence.
        QTest::newRow("composed onto decomposed") << rename("a.txt", "Caf\u00e9.txt") << taken;
        QTest::newRow("decomposed onto composed") << rename("a.txt", "The\u0301.txt") << taken;
        QTest::newRow("moved into a folder holding it")
            << QList<FileOperation>{FileOperation::move(s + "/a.txt", n + "/Caf\u00e9.txt")} << taken;
        // The wanted name differs from the stored one in both case and composition, so it counts
        // as taken only where the file system folds case.
        QTest::newRow("letter case differs")
            << rename("a.txt", "CAF\u00c9.txt") << (foldsCase ? taken : QList<Violation>{});
        QTest::newRow("case only, no accent")
            << rename("a.txt", "note.txt") << (foldsCase ? taken : QList<Violation>{});
        // The only equivalent entry is the source itself, so changing its spelling from decomposed
        // to composed is allowed.
        QTest::newRow("its own name composed")
            << rename("E\u0301te\u0301", "\u00c9t\u00e9") << QList<Violation>{};
        QTest::newRow("unrelated name") << rename("a.txt", "Cr\u00e8me.txt") << QList<Violation>{};
    }
    void equivalentNames()
    {
        QFETCH(QList<FileOperation>, operations);
        QFETCH(QList<Violation>, expected);
        QCOMPARE(validate(operations), expected);
    }

    // Here the scope itself is a link into another tree. Scope and paths are both followed to
    // their real place, so the photo and its destination count as inside, unlike a path that
    // leaves an ordinary scope through a link.
    void throughScopeLink()
    {
        TempTree other;
        other.file("disk/photo.jpg");
        const QString link = tree.link("home/external", other.path("disk"));
        QVERIFY(validate({FileOperation::move(link + "/photo.jpg", link + "/Images/photo.jpg")}, {link})
                    .isEmpty());
    }

    void fakedStatus()
    {
        // The validator is not given the fake, yet its answers count, so it has to exist while the
        // plans are checked.
        test::FakeFileStatusReader fake;
        fake.locked.insert(s + "/a.txt");
        // This file is locked and also inside a repository, so its result shows which reason wins.
        fake.locked.insert(s + "/repo/src/main.c");
        // On disk Doc.pages is an ordinary folder; only the fake makes it a package.
        fake.packages.insert(s + "/Doc.pages");
        QCOMPARE(validate({FileOperation::trash(s + "/a.txt")}), one(0, Kind::sourceLocked));
        // The zone test comes first.
        QCOMPARE(validate({FileOperation::trash(s + "/repo/src/main.c")}),
                 one(0, Violation::Reason::forbidden(ForbiddenZone::gitRepository)));
        // A package moves as a whole; nothing inside it is touched.
        QVERIFY(validate({FileOperation::move(s + "/Doc.pages", s + "/Old/Doc.pages")}).isEmpty());
        // The package may be moved as one item, but a file inside it may not be taken by itself.
        QCOMPARE(validate({FileOperation::trash(s + "/Doc.pages/index.xml")}),
                 one(0, Violation::Reason::forbidden(ForbiddenZone::package)));
    }
};

QTEST_GUILESS_MAIN(ValidatorTest)
#include "tst_validator.moc"
