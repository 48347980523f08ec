#include "TempTree.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"
#include "core/Proposal.h"
#include "core/ProposalBuilder.h"

#include <QtTest>

using namespace quorvane;
using test::TempTree;

class ProposalTest : public QObject
{
    Q_OBJECT
private slots:
    // The statuses read ahead answer the files asked in the listed order; a file asked out of that
    // order, or not listed, is read on its own.
    void builderStatuses()
    {
        TempTree tree;
        const QString a = tree.file("a", "1");
        const QString b = tree.file("b", "22");
        const QString folder = tree.folder("f");
        const QString other = tree.file("o", "333");
        ProposalBuilder builder({a, b, folder, a});
        QCOMPARE(builder.admit(b)->size, 2);
        QCOMPARE(builder.admit(a)->size, 1);
        QCOMPARE(builder.admit(b)->size, 2);
        QVERIFY(!builder.admit(folder));
        QCOMPARE(builder.admit(a)->size, 1);
        QCOMPARE(builder.admit(other)->size, 3);
        QVERIFY(!builder.admit(tree.path("missing")));
        QCOMPARE(builder.finish().skipped,
                 (QList<SkippedFile>{{folder, SkippedFile::Reason::Kind::isFolder},
                                     {tree.path("missing"), SkippedFile::Reason::Kind::missing}}));
    }

    void capAndOverflow()
    {
        TempTree tree;
        QList<FileOperation> operations;
        for (int i = 0; i < 1005; ++i)
            operations.append(FileOperation::trash(tree.file(QString("f%1").arg(i))));
        Proposal proposal{Plan{{tree.path()}, operations}, {}, 0};
        const Proposal capped = proposal.validated(PlanValidator(tree.path()));
        QCOMPARE(capped.plan.operations.size(), 1000);
        QCOMPARE(capped.overflowCount, 5);
        proposal.plan.operations.resize(1002);
        proposal.overflowCount = 3;
        QCOMPARE(proposal.validated(PlanValidator(tree.path())).overflowCount, 5);
    }

    void refusedBecomeSkipped()
    {
        TempTree tree;
        const QString d = tree.path();
        QList<FileOperation> operations;
        for (int i = 0; i < 7; ++i)
            operations.append(
                FileOperation::move(tree.file(QString("f%1").arg(i)), d + QString("/D/f%1").arg(i)));
        operations[2] = FileOperation::trash(d + "/gone");
        operations[5] = FileOperation::rename(d + "/f5", d + "/f6");
        const SkippedFile builderSkip{d + "/dir", SkippedFile::Reason::Kind::isFolder};
        const Proposal proposal{Plan{{d}, operations}, {builderSkip}, 0};
        const Proposal validated = proposal.validated(PlanValidator(d));
        QCOMPARE(validated.plan.operations, (QList<FileOperation>{operations[0], operations[1], operations[3],
                                                                  operations[4], operations[6]}));
        QCOMPARE(
            validated.skipped,
            (QList<SkippedFile>{
                builderSkip,
                {d + "/gone", SkippedFile::Reason::refusedFor(Violation::Reason::Kind::sourceMissing)},
                {d + "/f5", SkippedFile::Reason::refusedFor(Violation::Reason::Kind::destinationExists)}}));
        // refused(sourceMissing) is not missing, and reasons carried differ.
        QVERIFY(validated.skipped[1].reason != SkippedFile::Reason(SkippedFile::Reason::Kind::missing));
        QVERIFY(validated.skipped[1].reason != validated.skipped[2].reason);
    }

    void emptyAndRefused()
    {
        const Proposal empty{Plan{{"/nowhere/at/all"}, {}}, {}, 0};
        QCOMPARE(empty.validated(PlanValidator("/")), empty);
        const Proposal lost{Plan{{"/nowhere/at/all"}, {FileOperation::trash("/nowhere/at/all/x")}}, {}, 0};
        try {
            lost.validated(PlanValidator("/"));
            QFAIL("accepted");
        } catch (const PlanRefused& refused) {
            QCOMPARE(refused.reason, Violation::Reason(Violation::Reason::Kind::invalidScope));
        }
    }

    void offline()
    {
        const Proposal proposal{Plan{{"/s"},
                                     {FileOperation::trash("/s/a"), FileOperation::move("/s/b", "/s/c"),
                                      FileOperation::trash("/s/d")}},
                                {},
                                2};
        QCOMPARE(proposal.skippingOffline([](const FileOperation&) { return false; }), proposal);
        const Proposal all = proposal.skippingOffline([](const FileOperation&) { return true; });
        QVERIFY(all.plan.operations.isEmpty());
        QCOMPARE(all.plan.scope, proposal.plan.scope);
        QCOMPARE(all.overflowCount, 2);
        QCOMPARE(all.skipped.size(), 3);
        QCOMPARE(all.skipped[1], (SkippedFile{"/s/b", SkippedFile::Reason::Kind::offline}));
    }

    void volumes()
    {
        TempTree tree;
        const QString a = tree.file("a");
        QVERIFY(!crossesVolumes(FileOperation::trash(a)));
        QVERIFY(!crossesVolumes(FileOperation::move(tree.path("gone"), "/proc/x")));
        QVERIFY(!crossesVolumes(FileOperation::move(a, tree.path("new/deeper/a"))));
        // Nothing exists above the destination but the root: no folder to compare with.
        QVERIFY(!crossesVolumes(FileOperation::move(a, "/quorvane-nowhere/deeper/a")));
        // /proc is its own file system everywhere.
        QVERIFY(crossesVolumes(FileOperation::move(a, "/proc/self/new/a")));
    }
};

QTEST_GUILESS_MAIN(ProposalTest)
#include "tst_proposal.moc"
