// A journalled run of 1000 moves and of 1000 renames in one folder tree, side by side with a bare
// loop of renameat2 over the same tree.
//
//   bench_executor [benchmark flags]           Google Benchmark, in process
//   bench_executor --lay-out FOLDER            writes the tree below FOLDER (made if missing)
//   bench_executor --journalled KIND FOLDER    one journalled run over that tree, as a whole process
//   bench_executor --bare KIND FOLDER          the same renames by a bare loop of renameat2
// KIND is moves or renames. Each whole-process run takes the files the way the previous run left
// them and puts them back in the next ("in" to "out" and back, "document N" to "renamed N" and
// back), so that runs can follow one another without laying the tree out again. The journalled
// runs keep their journal in FOLDER/journal (or $QUORVANE_BENCH_JOURNAL_DIR), as the application
// keeps one journal across runs.
//
// In process, the tree lives in $QUORVANE_BENCH_DIR (default: the temporary folder), the journal in
// $QUORVANE_BENCH_JOURNAL_DIR (default: the same folder), so that the cost of the journal's disk
// flushes can be told apart by putting the journal on a tmpfs.

#include "core/Plan.h"
#include "execution/Executor.h"
#include "execution/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <memory>
#include <stdio.h>

using namespace quorvane;

namespace {

constexpr int folderCount = 10;
constexpr int filesPerFolder = 100;

enum class Kind
{
    moves,
    renames
};

QString folderFromEnvironment(const char* name, const QString& fallback)
{
    const QString folder = qEnvironmentVariable(name);
    return folder.isEmpty() ? fallback : folder;
}

// 1000 small files in ten folders below root/in, and ten empty folders below root/out.
void layOut(const QString& root)
{
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString in = QStringLiteral("%1/in/%2").arg(root).arg(folder);
        QDir().mkpath(in);
        QDir().mkpath(QStringLiteral("%1/out/%2").arg(root).arg(folder));
        for (int file = 0; file < filesPerFolder; ++file) {
            QFile item(in + QStringLiteral("/document %1.txt").arg(file));
            if (!item.open(QIODevice::NewOnly) || item.write("quorvane") != 8)
                qFatal("cannot lay out the tree");
        }
    }
}

// The 1000 operations of one run over the tree at root: each file from in to out (moves), or from
// "document N" to "renamed N" in its folder (renames); `back` undoes what the other direction did.
Plan planOver(const QString& root, Kind kind, bool back)
{
    Plan plan;
    plan.scope = {root};
    for (int folder = 0; folder < folderCount; ++folder) {
        const QString in = QStringLiteral("%1/in/%2/").arg(root).arg(folder);
        const QString out = QStringLiteral("%1/out/%2/").arg(root).arg(folder);
        for (int file = 0; file < filesPerFolder; ++file) {
            const QString original = in + QStringLiteral("document %1.txt").arg(file);
            const QString target = kind == Kind::moves ? out + QStringLiteral("document %1.txt").arg(file)
                                                       : in + QStringLiteral("renamed %1.txt").arg(file);
            const QString& from = back ? target : original;
            const QString& to = back ? original : target;
            plan.operations.append(kind == Kind::moves ? FileOperation::move(from, to)
                                                       : FileOperation::rename(from, to));
        }
    }
    return plan;
}

// What the bare loop hands the kernel.
QList<std::pair<QByteArray, QByteArray>> kernelNames(const Plan& plan)
{
    QList<std::pair<QByteArray, QByteArray>> names;
    for (const FileOperation& operation : plan.operations)
        names.append({QFile::encodeName(operation.source), QFile::encodeName(operation.destination)});
    return names;
}

bool renameAll(const QList<std::pair<QByteArray, QByteArray>>& names)
{
    for (const auto& [from, to] : names)
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
            return false;
    return true;
}

// A fresh tree in a temporary folder, with its plan and the bare loop's names prepared outside the
// timing.
class Tree
{
public:
    explicit Tree(Kind kind)
        : m_dir(folderFromEnvironment("QUORVANE_BENCH_DIR", QDir::tempPath()) +
                QStringLiteral("/quorvane-bench-XXXXXX"))
    {
        const QString root = QDir(m_dir.path()).canonicalPath();
        layOut(root);
        m_plan = planOver(root, kind, false);
        m_encoded = kernelNames(m_plan);
    }

    const Plan& plan() const { return m_plan; }
    const QList<std::pair<QByteArray, QByteArray>>& encoded() const { return m_encoded; }

private:
    QTemporaryDir m_dir;
    Plan m_plan;
    QList<std::pair<QByteArray, QByteArray>> m_encoded;
};

void journalledRun(benchmark::State& state, Kind kind)
{
    QTemporaryDir journalFolder(folderFromEnvironment("QUORVANE_BENCH_JOURNAL_DIR", QDir::tempPath()) +
                                QStringLiteral("/quorvane-journal-XXXXXX"));
    Executor executor(std::make_shared<Journal>(journalFolder.filePath(QStringLiteral("journal.sqlite"))));
    std::unique_ptr<Tree> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.reset();
        tree = std::make_unique<Tree>(kind);
        state.ResumeTiming();
        const ExecutionReport report = executor.run(tree->plan(), QStringLiteral("bench"));
        if (report.succeededCount() != int(tree->plan().operations.size())) {
            state.SkipWithError("not every operation succeeded");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * folderCount * filesPerFolder);
}

void bareLoop(benchmark::State& state, Kind kind)
{
    std::unique_ptr<Tree> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.reset();
        tree = std::make_unique<Tree>(kind);
        state.ResumeTiming();
        if (!renameAll(tree->encoded())) {
            state.SkipWithError("renameat2 failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * folderCount * filesPerFolder);
}

void BM_JournalledMoves(benchmark::State& state)
{
    journalledRun(state, Kind::moves);
}
void BM_BareRenameat2Moves(benchmark::State& state)
{
    bareLoop(state, Kind::moves);
}
void BM_JournalledRenames(benchmark::State& state)
{
    journalledRun(state, Kind::renames);
}
void BM_BareRenameat2Renames(benchmark::State& state)
{
    bareLoop(state, Kind::renames);
}

BENCHMARK(BM_JournalledMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRenameat2Moves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_JournalledRenames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRenameat2Renames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The whole-process modes; -1 when the arguments name none.
int runWholeProcess(const QStringList& args)
{
    if (args.size() == 2 && args[0] == QLatin1String("--lay-out")) {
        QDir().mkpath(args[1]);
        layOut(QDir(args[1]).canonicalPath());
        return 0;
    }
    if (args.size() != 3 || (args[0] != QLatin1String("--journalled") && args[0] != QLatin1String("--bare")))
        return -1;
    if (args[1] != QLatin1String("moves") && args[1] != QLatin1String("renames"))
        return -1;
    const Kind kind = args[1] == QLatin1String("moves") ? Kind::moves : Kind::renames;
    const QString root = QDir(args[2]).canonicalPath();
    if (root.isEmpty() || !QFileInfo::exists(root + QStringLiteral("/in"))) {
        std::fprintf(stderr, "no tree below %s: lay it out with --lay-out first\n", qPrintable(args[2]));
        return 1;
    }
    const bool back = !QFileInfo::exists(root + QStringLiteral("/in/0/document 0.txt"));
    const Plan plan = planOver(root, kind, back);
    if (args[0] == QLatin1String("--bare")) {
        if (!renameAll(kernelNames(plan))) {
            std::perror("renameat2");
            return 1;
        }
        return 0;
    }
    const QString journalFolder =
        folderFromEnvironment("QUORVANE_BENCH_JOURNAL_DIR", root + QStringLiteral("/journal"));
    try {
        Executor executor(std::make_shared<Journal>(journalFolder + QStringLiteral("/journal.sqlite")));
        const ExecutionReport report = executor.run(plan, QStringLiteral("bench"));
        if (report.succeededCount() != int(plan.operations.size())) {
            std::fprintf(stderr, "%d of %d operations succeeded\n", report.succeededCount(),
                         int(plan.operations.size()));
            return 1;
        }
    } catch (const std::exception& error) {
        // A tree used for both kinds, or left half done by a failed run, is refused here.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--benchmark", 11) != 0) {
        const int status = runWholeProcess(app.arguments().mid(1));
        if (status >= 0)
            return status;
        std::fprintf(stderr,
                     "usage: %s [--lay-out FOLDER | --journalled KIND FOLDER | --bare KIND FOLDER]\n"
                     "  KIND: moves or renames\n",
                     argv[0]);
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
