// The main road for 1000 files as one process: plan "Par catégorie" over a folder, run the plan,
// undo it; through the application's coordinator (preview model, run on its worker thread, progress
// and result toasts, undo) or by the executor alone, to tell what the shell adds.
//
//   bench_road --lay-out FOLDER     writes 1000 files of ten kinds in FOLDER/in (made if missing)
//   bench_road --shell FOLDER       plan, run and undo through the coordinator (offscreen panels)
//   bench_road --executor FOLDER    the same plan, run and undo by the executor alone
//   bench_road --idle FOLDER        the coordinator started over the journal, and nothing else
// Both keep their journal in FOLDER/journal and leave the folder as they found it, so that runs
// follow one another without laying the folder out again.

#include "app/Coordinator.h"
#include "core/RuleAction.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <cstdio>
#include <cstring>

using namespace quorvane;

namespace {

constexpr int fileCount = 1000;

void layOut(const QString& folder)
{
    static const char* const extensions[] = {"pdf", "jpg", "png", "docx", "txt",
                                             "mp3", "mp4", "zip", "deb",  "csv"};
    QDir().mkpath(folder + "/in");
    for (int i = 0; i < fileCount; ++i) {
        QFile file(QStringLiteral("%1/in/fichier %2.%3").arg(folder).arg(i).arg(extensions[i % 10]));
        if (!file.open(QIODevice::NewOnly) || file.write(QByteArray::number(i)) <= 0)
            qFatal("cannot lay out the folder");
    }
}

QList<Path> filesIn(const QString& folder)
{
    QList<Path> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files.append(folder + '/' + name);
    return files;
}

Proposal plan(const QString& folder)
{
    const QList<Path> files = filesIn(folder + "/in");
    if (files.size() != fileCount)
        qFatal("the folder is not as laid out");
    return RuleAction::byType().propose(
        files, [] { return false; }, &XLSXReader::sheetNames);
}

int byExecutor(const QString& folder)
{
    const Proposal proposal = plan(folder);
    Executor executor(std::make_shared<Journal>(folder + "/journal/journal.sqlite"));
    const ExecutionReport report = executor.run(proposal.plan, QStringLiteral("Par catégorie"));
    if (report.succeededCount() != fileCount)
        qFatal("the run did not move every file");
    if (!executor.undo(report.runID).conflicts.isEmpty())
        qFatal("the undo left conflicts");
    return 0;
}

int byShell(const QString& folder)
{
    ShellBackends backends;
    backends.journalPath = folder + "/journal/journal.sqlite";
    Coordinator coordinator(backends);
    coordinator.start();
    const Proposal proposal = plan(folder);
    const PlanPreviewContent content(QStringLiteral("Par catégorie"), std::nullopt, proposal, fileCount,
                                     EmptyMessage{}, {}, false);
    coordinator.setPreview(new PlanPreviewModel(content, &coordinator));
    coordinator.setPreviewAction(RuleAction::byType());
    coordinator.startRun();
    if (!coordinator.run())
        qFatal("the run did not start");
    // The end of the run shows its toast and offers the undo; the end of the undo its own toast.
    QObject::connect(&coordinator, &Coordinator::runChanged, &coordinator, [&coordinator] {
        if (coordinator.run())
            return;
        QTimer::singleShot(0, &coordinator, [&coordinator] {
            if (!coordinator.undoableRun())
                qFatal("the run offered no undo");
            coordinator.undoLastRun();
        });
    });
    QObject::connect(&coordinator, &Coordinator::isUndoingChanged, &coordinator, [&coordinator] {
        if (!coordinator.isUndoing())
            QCoreApplication::quit();
    });
    QApplication::exec();
    if (filesIn(folder + "/in").size() != fileCount)
        qFatal("the undo did not put every file back");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: bench_road --lay-out|--shell|--executor|--idle FOLDER\n", stderr);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[2]);
    if (std::strcmp(argv[1], "--lay-out") == 0) {
        layOut(folder);
        return 0;
    }
    if (std::strcmp(argv[1], "--executor") == 0) {
        QCoreApplication application(argc, argv);
        return byExecutor(folder);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (std::strcmp(argv[1], "--idle") == 0) {
        ShellBackends backends;
        backends.journalPath = folder + "/journal/journal.sqlite";
        Coordinator(backends).start();
        return 0;
    }
    return byShell(folder);
}
