// The History tab, the start, a run and its undo on a large journal, in the real tab offscreen and the
// real executor.
//
//   bench_history --make JOURNAL RUNS         writes a journal of RUNS runs of one move each (not timed)
//   bench_history --grow JOURNAL RUNS STEPS   30 real runs over files in JOURNAL.files, then the
//                                             journal grown by SQL to RUNS runs and STEPS steps, each
//                                             new run a copy of a real one repeated to its share of
//                                             the steps (not timed)
//   bench_history JOURNAL rows                opens the tab and ends once the rows are laid out
//   bench_history JOURNAL checks              ends once every availability check of the reload is done
//   bench_history JOURNAL start               the journal opened, the newest run's items read, the
//                                             recovery, then the journal closed, as a session does
//   bench_history JOURNAL run                 a run of 11 files and its undo
//   bench_history JOURNAL run-beside-history  the same once the tab shows its rows, while it checks
//                                             them, as when History is open
//
// "rows" and "checks" print the time to the rows shown, and "checks" also the time of the whole
// reload and the longest the main thread went without serving its event loop while the checks ran
// (they run on the thread pool, so it stays short). The other modes print the time of each part.
// The run's files are laid out outside the timing in JOURNAL.files/run, and go back with the undo.
// Every mode keeps its Trash in JOURNAL.files/share (XDG_DATA_HOME), never the user's.

#include "core/FileOperation.h"
#include "core/Plan.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "ui/mainwindow/HistoryController.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/HistoryView.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTimer>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <cstdio>
#include <thread>

using namespace quorvane;

namespace {

constexpr int realRuns = 30;
constexpr int filesPerRun = 11;

QString filesFolder(const QString& journal)
{
    return journal + QStringLiteral(".files");
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The eleven moves of a run from `in` into a folder of `out` that the run creates.
Plan elevenMoves(const QString& root, const QString& in, const QString& out)
{
    Plan plan;
    plan.scope = {root};
    for (int i = 0; i < filesPerRun; ++i) {
        const QString name = QStringLiteral("facture %1.pdf").arg(i);
        plan.operations.append(FileOperation::move(in + u'/' + name, out + u'/' + name));
    }
    return plan;
}

void layOutEleven(const QString& in)
{
    for (int i = 0; i < filesPerRun; ++i)
        writeFile(in + QStringLiteral("/facture %1.pdf").arg(i), "quorvane");
}

// Real runs of eleven moves and one file to the Trash each, some files saved anew since (the undo's
// check then asks the journal for other steps on the same file), then copies of them by SQL.
void grow(const QString& path, int runs, qint64 steps)
{
    const QString root = filesFolder(path);
    {
        auto journal = std::make_shared<Journal>(path);
        Executor executor(journal);
        for (int r = 0; r < realRuns; ++r) {
            const QString in = QStringLiteral("%1/Téléchargements/À trier/%2").arg(root).arg(r);
            layOutEleven(in);
            writeFile(in + QStringLiteral("/vieux.log"), "log");
            const QString out = QStringLiteral("%1/Documents/Factures et reçus/%2").arg(root).arg(r);
            Plan plan = elevenMoves(root, in, out);
            plan.operations.append(FileOperation::trash(in + QStringLiteral("/vieux.log")));
            executor.run(plan, QStringLiteral("Par type"));
            if (r % 10 == 0) {
                const QString saved = out + QStringLiteral("/facture 0.pdf");
                writeFile(saved + QStringLiteral(".new"), "edited since");
                if (::rename(QFile::encodeName(saved + QStringLiteral(".new")).constData(),
                             QFile::encodeName(saved).constData()) != 0)
                    qFatal("cannot save %s anew", qPrintable(saved));
            }
        }
    }

    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Transaction transaction(db);
    const qint64 stepsBefore = db.execAndGet("SELECT count(*) FROM step").getInt64();
    const int newRuns = runs - realRuns;
    // Each new run gets its share of the steps, the first ones one more until the count is reached.
    const qint64 share = std::max<qint64>(0, steps - stepsBefore) / std::max(newRuns, 1);
    const qint64 extra = std::max<qint64>(0, steps - stepsBefore) % std::max(newRuns, 1);
    db.exec("CREATE TEMP TABLE model AS SELECT runId, id - MIN(id) OVER (PARTITION BY runId) AS k,"
            " COUNT(*) OVER (PARTITION BY runId) AS size, kind, source, destination, fileID, state,"
            " sourceSize, sourceModified FROM step");
    db.exec(
        "CREATE TEMP TABLE grown (id INTEGER PRIMARY KEY, model INTEGER NOT NULL, steps INTEGER NOT NULL)");
    // A few a day over the years before now, the newest today.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 spacing = qint64(3) * 365 * 24 * 3600 / std::max(newRuns, 1);
    SQLite::Statement run(db, "INSERT INTO run (startedAt, title) VALUES (?, 'Par type')");
    SQLite::Statement record(db, "INSERT INTO grown (id, model, steps) VALUES (?, ?, ?)");
    for (int i = 0; i < newRuns; ++i) {
        run.bind(1, now.addSecs(-spacing * (newRuns - 1 - i))
                        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                        .toStdString());
        run.exec();
        run.reset();
        record.bind(1, db.getLastInsertRowid());
        record.bind(2, i % realRuns + 1);
        record.bind(3, static_cast<std::int64_t>(share + (i < extra ? 1 : 0)));
        record.exec();
        record.reset();
    }
    SQLite::Statement copies(
        db, "WITH RECURSIVE k(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM k WHERE v + 1 < ?)"
            " INSERT INTO step (runId, kind, source, destination, fileID, state, sourceSize, sourceModified)"
            " SELECT grown.id, model.kind, model.source, model.destination, model.fileID, model.state,"
            " model.sourceSize, model.sourceModified"
            " FROM grown JOIN k ON k.v < grown.steps"
            " JOIN model ON model.runId = grown.model AND model.k = k.v % model.size"
            " ORDER BY grown.id, k.v");
    copies.bind(1, static_cast<std::int64_t>(share + 1));
    copies.exec();
    transaction.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("%lld runs, %lld steps\n", qint64(db.execAndGet("SELECT count(*) FROM run").getInt64()),
                qint64(db.execAndGet("SELECT count(*) FROM step").getInt64()));
}

void make(const QString& path, int runs)
{
    Journal journal(path);
    for (int i = 0; i < runs; ++i) {
        const std::int64_t runID = journal.insertRun(QStringLiteral("Par type"));
        Step step;
        step.runId = runID;
        step.kind = Step::Kind::move;
        step.state = Step::State::done;
        step.source = QStringLiteral("/tmp/absent/in/fichier %1.pdf").arg(i);
        step.destination = QStringLiteral("/tmp/absent/Documents/fichier %1.pdf").arg(i);
        journal.insertStep(step);
    }
    journal.sync();
}

double millisecondsOf(QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// As a session does: the journal opened, the newest run read to offer its undo, the recovery (in the
// background in the application, but runs wait for it), and at the end the journal closed.
void start(const QString& path)
{
    QElapsedTimer clock;
    clock.start();
    auto journal = std::make_shared<Journal>(path);
    const double opened = millisecondsOf(clock);
    clock.restart();
    if (const std::optional<Run> latest = journal->latestRun())
        journal->items(latest->id);
    const double newest = millisecondsOf(clock);
    auto executor = std::make_shared<Executor>(journal);
    clock.restart();
    executor->recoverInterruptedSteps();
    const double recovered = millisecondsOf(clock);
    clock.restart();
    executor.reset();
    journal.reset();
    std::printf("opened: %.1f ms; newest run: %.1f ms; recovery: %.1f ms; closed: %.1f ms\n", opened, newest,
                recovered, millisecondsOf(clock));
}

// A run of eleven files into a new folder and its undo, timed on a thread of its own.
void runAndUndo(const std::shared_ptr<Executor>& executor, const QString& journal)
{
    const QString root = filesFolder(journal) + QStringLiteral("/run");
    QDir(root).removeRecursively();
    layOutEleven(root + QStringLiteral("/in"));
    const Plan plan = elevenMoves(root, root + QStringLiteral("/in"), root + QStringLiteral("/out"));
    QElapsedTimer clock;
    clock.start();
    const ExecutionReport report = executor->run(plan, QStringLiteral("Par type"));
    const double ran = millisecondsOf(clock);
    clock.restart();
    const UndoReport undone = executor->undo(report.runID, false);
    std::printf("run of %d files: %.1f ms; its undo: %.1f ms (%lld conflicts)\n", report.succeededCount(),
                ran, millisecondsOf(clock), qint64(undone.conflicts.size()));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3)
        return 2;
    const QString journalPath = arguments.at(1).startsWith(u'-') ? arguments.at(2) : arguments.at(1);
    qputenv("XDG_DATA_HOME", QFile::encodeName(filesFolder(journalPath) + QStringLiteral("/share")));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--make")) {
        make(arguments.at(2), arguments.at(3).toInt());
        return 0;
    }
    if (arguments.size() == 5 && arguments.at(1) == QLatin1String("--grow")) {
        grow(arguments.at(2), arguments.at(3).toInt(), arguments.at(4).toLongLong());
        return 0;
    }
    if (arguments.size() != 3)
        return 2;
    const QString mode = arguments.at(2);
    if (mode == QLatin1String("start")) {
        start(journalPath);
        return 0;
    }
    auto executor = std::make_shared<Executor>(std::make_shared<Journal>(journalPath));
    if (mode == QLatin1String("run")) {
        runAndUndo(executor, journalPath);
        return 0;
    }
    const bool besideHistory = mode == QLatin1String("run-beside-history");
    const bool waitForChecks = mode == QLatin1String("checks") || besideHistory;

    QElapsedTimer clock;
    clock.start();
    HistoryServices services;
    services.executor = [executor] { return executor; };
    services.isUndoing = [] { return false; };
    services.symbolFor = [](const std::optional<QString>&) { return QStringLiteral("tray"); };
    HistoryTab tab(services);
    tab.resize(752, 640);
    tab.show();

    std::thread runner;

    qint64 rowsShown = -1;
    qint64 longestStall = 0;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    QObject::connect(tab.controller(), &HistoryController::rowsChanged, [&] {
        if (rowsShown >= 0 || tab.controller()->rows().isEmpty())
            return;
        QCoreApplication::processEvents(); // lay the page out
        rowsShown = clock.elapsed();
        std::printf("rows shown: %lld ms (%lld rows)\n", rowsShown, qint64(tab.controller()->rows().size()));
        if (!waitForChecks) {
            QCoreApplication::exit(0);
            return;
        }
        lastTick = clock.elapsed();
        ticker.start();
        // While the tab checks its rows, as a person tidies with History open.
        if (besideHistory)
            runner = std::thread([&] { runAndUndo(executor, journalPath); });
    });
    QObject::connect(tab.controller(), &HistoryController::reloadFinished, [&] {
        if (!waitForChecks)
            return;
        const qint64 done = clock.elapsed();
        QMap<int, int> statuses;
        for (const HistoryRow& row : tab.controller()->rows())
            ++statuses[int(row.status.kind)];
        using Kind = HistoryRow::Status::Kind;
        std::printf("checks done: %lld ms; longest main-thread stall meanwhile: %lld ms; rows undoable %d, "
                    "modified %d, blocked %d, undone %d, unknown %d\n",
                    done, longestStall, statuses.value(int(Kind::undoable)),
                    statuses.value(int(Kind::modified)), statuses.value(int(Kind::blocked)),
                    statuses.value(int(Kind::undone)), statuses.value(int(Kind::checking)));
        QCoreApplication::exit(0);
    });
    const int status = application.exec();
    if (runner.joinable())
        runner.join();
    return status;
}
