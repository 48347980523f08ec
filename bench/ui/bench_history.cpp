// Opening the History tab on a large journal, in the real tab offscreen.
//
//   bench_history --make JOURNAL RUNS   writes a journal of RUNS runs of one move each (not timed)
//   bench_history JOURNAL rows          opens the tab and ends once the rows are laid out
//   bench_history JOURNAL checks        ends once every availability check of the reload is done
//
// Both print the time to the rows shown, and "checks" also the time of the whole reload and the
// longest the main thread went without serving its event loop while the checks ran (they run on
// the thread pool, so it stays short). The read itself can be timed beside the sqlite3 shell
// running the journal's summaries query on the same file.

#include "execution/Executor.h"
#include "execution/Journal.h"
#include "ui/mainwindow/HistoryController.h"
#include "ui/mainwindow/HistoryTab.h"
#include "ui/mainwindow/HistoryView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--make")) {
        Journal journal(arguments.at(2));
        const int runs = arguments.at(3).toInt();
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
        return 0;
    }
    if (arguments.size() != 3)
        return 2;
    const bool waitForChecks = arguments.at(2) == QLatin1String("checks");
    auto executor = std::make_shared<Executor>(std::make_shared<Journal>(arguments.at(1)));

    QElapsedTimer clock;
    clock.start();
    HistoryServices services;
    services.executor = [executor] { return executor; };
    services.isUndoing = [] { return false; };
    services.symbolFor = [](const std::optional<QString>&) { return QStringLiteral("tray"); };
    HistoryTab tab(services);
    tab.resize(752, 640);
    tab.show();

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
    });
    QObject::connect(tab.controller(), &HistoryController::reloadFinished, [&] {
        if (!waitForChecks)
            return;
        std::printf("checks done: %lld ms; longest main-thread stall meanwhile: %lld ms\n", clock.elapsed(),
                    longestStall);
        QCoreApplication::exit(0);
    });
    return application.exec();
}
