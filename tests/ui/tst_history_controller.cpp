#include "ExecutionFixtures.h"
#include "OptionalPrinting.h"
#include "execution/images/ImageConverters.h"
#include "ui/mainwindow/HistoryController.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

using Status = HistoryRow::Status;

namespace quorvane {
char* toString(const HistoryRow::Status& status)
{
    return qstrdup(qPrintable(
        QStringLiteral("%1 %2 [%3]").arg(int(status.kind)).arg(status.count).arg(status.names.join(u','))));
}
} // namespace quorvane

namespace {

struct UndoRequest
{
    std::int64_t runID;
    bool restoringModified;
    friend bool operator==(const UndoRequest&, const UndoRequest&) = default;
};

// The application's side of the history, played by the test: the workspace's executor (none once
// `journalGone`), undo requests recorded and accepted unless `refuse`.
struct Application
{
    Workspace& space;
    bool journalGone = false;
    bool isUndoing = false;
    bool refuse = false;
    QList<UndoRequest> undos;

    HistoryServices services()
    {
        HistoryServices services;
        services.executor = [this]() -> std::shared_ptr<Executor> {
            if (journalGone)
                return nullptr;
            return std::shared_ptr<Executor>(std::shared_ptr<void>(), space.executor.get());
        };
        services.isUndoing = [this] { return isUndoing; };
        services.undo = [this](std::int64_t runID, bool restoring) {
            undos.append({runID, restoring});
            return !refuse;
        };
        services.symbolFor = [](const std::optional<QString>& title) {
            return title == QStringLiteral("Par type") ? QStringLiteral("square.grid.2x2")
                                                       : QStringLiteral("tray");
        };
        return services;
    }
};

void reloadAndWait(HistoryController& controller, int timeout = 10000)
{
    QSignalSpy finished(&controller, &HistoryController::reloadFinished);
    controller.reload();
    QVERIFY(!finished.isEmpty() || finished.wait(timeout));
}

const HistoryRow& rowOf(const HistoryController& controller, std::int64_t runID)
{
    for (const HistoryRow& row : controller.rows())
        if (row.id == runID)
            return row;
    qFatal("no row for run %lld", static_cast<long long>(runID));
}

void waitForItems(const HistoryController& controller, std::int64_t runID)
{
    QTRY_VERIFY_WITH_TIMEOUT(rowOf(controller, runID).items.has_value(), 10000);
}

ConversionRegistry imageConversions()
{
    ConversionRegistry registry;
    ImageConverters().registerIn(registry);
    return registry;
}

} // namespace

class TestHistoryController : public QObject
{
    Q_OBJECT

private slots:
    // Real runs of every kind on real files, one undone, one whose file changed since, one whose
    // file went away; the history reads them as the user would see them.
    void realRuns()
    {
        Workspace space(imageConversions());
        Application application{space};
        auto run = [&](const QList<FileOperation>& operations, const QString& title) {
            const ExecutionReport report = space.executor->run(space.plan(operations), title);
            [&] { QCOMPARE(report.succeededCount(), operations.size()); }();
            return report.runID;
        };
        const std::int64_t moves =
            run({FileOperation::move(space.file("work/in/a.txt", "a"), space.path("work/Docs/a.txt")),
                 FileOperation::move(space.file("work/in/b.txt", "b"), space.path("work/Docs/b.txt"))},
                QStringLiteral("Par type"));
        const std::int64_t trash =
            run({FileOperation::trash(space.file("work/in/old.log", "log"))}, QStringLiteral("Nettoyer"));
        const QString png = space.path("work/in/photo.png");
        QCOMPARE(
            QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("32x24"),
                                                          QStringLiteral("gradient:red-blue"), png}),
            0);
        const std::int64_t conversion =
            run({FileOperation::convert(png, space.path("work/in/photo.jpg"))}, QStringLiteral("En JPEG"));
        const std::int64_t undone =
            run({FileOperation::move(space.file("work/in/u.txt", "u"), space.path("work/Docs/u.txt"))},
                QStringLiteral("Par type"));
        QVERIFY(space.executor->undo(undone).conflicts.isEmpty());
        const std::int64_t modified =
            run({FileOperation::move(space.file("work/in/m.txt", "m"), space.path("work/Docs/m.txt"))},
                QStringLiteral("Par type"));
        const std::int64_t blocked =
            run({FileOperation::move(space.file("work/in/g.txt", "g"), space.path("work/Docs/g.txt"))},
                QStringLiteral("Par type"));
        // Saved anew while the other run's file still holds its inode, so that the new file cannot
        // take an inode that a journal step still names.
        QFile saved(space.path("work/Docs/m.txt.saving"));
        QVERIFY(saved.open(QIODevice::NewOnly));
        saved.write("edited since");
        saved.close();
        QVERIFY(::rename(QFile::encodeName(saved.fileName()).constData(),
                         QFile::encodeName(space.path("work/Docs/m.txt")).constData()) == 0);
        QVERIFY(QFile::remove(space.path("work/Docs/g.txt")));

        HistoryController controller(application.services());
        QVERIFY(controller.rows().isEmpty());
        reloadAndWait(controller);
        QVERIFY(!controller.couldNotLoad());
        QList<std::int64_t> order;
        for (const HistoryRow& row : controller.rows())
            order.append(row.id);
        QCOMPARE(order, (QList<std::int64_t>{blocked, modified, undone, conversion, trash, moves}));
        QCOMPARE(rowOf(controller, blocked).status, Status::blocked(1));
        QCOMPARE(rowOf(controller, modified).status, Status::modified({QStringLiteral("m.txt")}));
        QCOMPARE(rowOf(controller, undone).status, Status::undone());
        QCOMPARE(rowOf(controller, conversion).status, Status::undoable());
        QCOMPARE(rowOf(controller, trash).status, Status::undoable());
        QCOMPARE(rowOf(controller, moves).status, Status::undoable());
        QCOMPARE(rowOf(controller, moves).summary, QStringLiteral("2 éléments"));
        QCOMPARE(rowOf(controller, moves).symbol, QStringLiteral("square.grid.2x2"));
        QCOMPARE(rowOf(controller, trash).summary, QStringLiteral("1 à la corbeille"));
        QCOMPARE(rowOf(controller, conversion).summary, QStringLiteral("1 élément"));
        QCOMPARE(rowOf(controller, moves).period, HistoryPeriod::today);
        QCOMPARE(controller.summaries().size(), 6);

        // Files are read when a run is opened: the moves with their new folder, the trashed file
        // without one.
        controller.toggle(moves);
        controller.toggle(trash);
        waitForItems(controller, moves);
        waitForItems(controller, trash);
        const QString in = space.path("work/in");
        QCOMPARE(*rowOf(controller, moves).items,
                 (QList<HistoryRow::Item>{{QStringLiteral("a.txt"), in, space.path("work/Docs")},
                                          {QStringLiteral("b.txt"), in, space.path("work/Docs")}}));
        QCOMPARE(*rowOf(controller, trash).items,
                 (QList<HistoryRow::Item>{{QStringLiteral("old.log"), in, std::nullopt}}));
        QCOMPARE(controller.expanded(), (QSet<std::int64_t>{moves, trash}));
        // Closing keeps the files read.
        controller.toggle(trash);
        QCOMPARE(controller.expanded(), QSet<std::int64_t>{moves});
        QVERIFY(rowOf(controller, trash).items.has_value());

        // Undo requests go to the application, with whether modified files are to come back too.
        controller.undo(moves);
        controller.restoreModified(modified);
        QCOMPARE(application.undos, (QList<UndoRequest>{{moves, false}, {modified, true}}));
        QCOMPARE(rowOf(controller, moves).status, Status::undoing());
        QCOMPARE(rowOf(controller, modified).status, Status::undoing());
        // A refused request changes nothing.
        application.refuse = true;
        controller.undo(conversion);
        QCOMPARE(rowOf(controller, conversion).status, Status::undoable());

        // While the undo runs, reloads keep the rows undoing and drop their checks' results.
        application.isUndoing = true;
        reloadAndWait(controller);
        QCOMPARE(rowOf(controller, moves).status, Status::undoing());
        QCOMPARE(rowOf(controller, modified).status, Status::undoing());

        // The undo ends: the run carries its undo date and shows undone; the open run's files are
        // read again; the other, whose undo did not happen, is checked again.
        QVERIFY(space.executor->undo(moves).conflicts.isEmpty());
        application.isUndoing = false;
        reloadAndWait(controller);
        QCOMPARE(rowOf(controller, moves).status, Status::undone());
        QCOMPARE(rowOf(controller, modified).status, Status::modified({QStringLiteral("m.txt")}));
        QVERIFY(rowOf(controller, moves).items.has_value());

        // The journal gone: the rows stay, the error shows.
        application.journalGone = true;
        reloadAndWait(controller);
        QVERIFY(controller.couldNotLoad());
        QCOMPARE(controller.rows().size(), 6);
    }

    void withoutJournal()
    {
        Workspace space;
        Application application{space};
        application.journalGone = true;
        HistoryController controller(application.services());
        QSignalSpy couldNotLoad(&controller, &HistoryController::couldNotLoadChanged);
        reloadAndWait(controller);
        QVERIFY(controller.couldNotLoad());
        QCOMPARE(couldNotLoad.size(), 1);
        QVERIFY(controller.rows().isEmpty());
        // An opened run stays open without files.
        controller.toggle(1);
        QCOMPARE(controller.expanded(), QSet<std::int64_t>{1});
    }

    // A journal that can no longer be read: the rows shown stay, with the error; files of a run
    // read as an empty list.
    void unreadableJournal()
    {
        Workspace space;
        Application application{space};
        const ExecutionReport report = space.executor->run(
            space.plan({FileOperation::move(space.file("work/in/a.txt"), space.path("work/out/a.txt"))}));
        HistoryController controller(application.services());
        reloadAndWait(controller);
        QCOMPARE(controller.rows().size(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("sqlite3"),
                                   {space.journalPath, QStringLiteral("ALTER TABLE step RENAME TO gone;")}),
                 0);
        reloadAndWait(controller);
        QVERIFY(controller.couldNotLoad());
        QCOMPARE(controller.rows().size(), 1);
        controller.toggle(report.runID);
        waitForItems(controller, report.runID);
        QVERIFY(rowOf(controller, report.runID).items->isEmpty());
    }

    // 250 runs: the newest 200 are listed, newest first.
    void newest200()
    {
        Workspace space;
        Application application{space};
        for (int i = 0; i < 250; ++i) {
            const std::int64_t runID = space.journal->insertRun(QStringLiteral("Run %1").arg(i));
            Step step = makeStep(runID, Step::Kind::move, Step::State::done, space.path("work/in/%1").arg(i),
                                 space.path("work/out/%1").arg(i));
            space.journal->insertStep(step);
        }
        HistoryController controller(application.services());
        reloadAndWait(controller, 120000);
        QCOMPARE(controller.rows().size(), 200);
        QCOMPARE(controller.rows().first().title, QStringLiteral("Run 249"));
        QCOMPARE(controller.rows().last().title, QStringLiteral("Run 50"));
        // The files are gone from the disk: each run is blocked by its one file.
        QCOMPARE(controller.rows().last().status, Status::blocked(1));
    }

    // A second reload before the first has walked its runs stops the first before its next check;
    // the second checks every run.
    void supersededReload()
    {
        Workspace space;
        Application application{space};
        for (int i = 0; i < 20; ++i)
            space.executor->run(space.plan({FileOperation::move(
                space.file(QStringLiteral("work/in/%1").arg(i)), space.path("work/out/%1").arg(i))}));
        HistoryController controller(application.services());
        QSignalSpy finished(&controller, &HistoryController::reloadFinished);
        controller.reload();
        controller.reload();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        for (const HistoryRow& row : controller.rows())
            QCOMPARE(row.status, Status::undoable());
    }

    // The controller may go while its reads run (the tab closed): nothing comes back to it.
    void endsWhileReading()
    {
        Workspace space;
        Application application{space};
        for (int i = 0; i < 20; ++i)
            space.executor->run(space.plan({FileOperation::move(
                space.file(QStringLiteral("work/in/%1").arg(i)), space.path("work/out/%1").arg(i))}));
        auto* controller = new HistoryController(application.services());
        controller->reload();
        controller->toggle(1);
        delete controller;
        QTest::qWait(200);
        QThreadPool::globalInstance()->waitForDone();
    }
};

QTEST_GUILESS_MAIN(TestHistoryController)
#include "tst_history_controller.moc"
