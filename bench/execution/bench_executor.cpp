// A journalled run of 1000 moves and of 1000 renames in one folder tree, side by side with a bare
// loop of renameat2 over the same tree.
//
// The tree lives in $QUORVANE_BENCH_DIR (default: the temporary folder), the journal in
// $QUORVANE_BENCH_JOURNAL_DIR (default: the same folder), so that the cost of the journal's disk
// flushes can be told apart by putting the journal on a tmpfs.

#include "core/Plan.h"
#include "execution/Executor.h"
#include "execution/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <memory>
#include <stdio.h>

using namespace quorvane;

namespace {

constexpr int folderCount = 10;
constexpr int filesPerFolder = 100;

QString folderFromEnvironment(const char* name)
{
    const QString folder = qEnvironmentVariable(name);
    return folder.isEmpty() ? QDir::tempPath() : folder;
}

// 1000 small files in ten folders below "in", and ten empty folders below "out".
class Tree
{
public:
    enum class Kind
    {
        moves,
        renames
    };

    explicit Tree(Kind kind)
        : m_dir(folderFromEnvironment("QUORVANE_BENCH_DIR") + QStringLiteral("/quorvane-bench-XXXXXX"))
    {
        const QString root = QDir(m_dir.path()).canonicalPath();
        m_plan.scope = {root};
        for (int folder = 0; folder < folderCount; ++folder) {
            const QString in = QStringLiteral("%1/in/%2").arg(root).arg(folder);
            const QString out = QStringLiteral("%1/out/%2").arg(root).arg(folder);
            QDir().mkpath(in);
            QDir().mkpath(out);
            for (int file = 0; file < filesPerFolder; ++file) {
                const QString name = QStringLiteral("document %1.txt").arg(file);
                QFile item(in + QLatin1Char('/') + name);
                if (!item.open(QIODevice::NewOnly) || item.write("quorvane") != 8)
                    qFatal("cannot lay out the tree");
                m_plan.operations.append(
                    kind == Kind::moves
                        ? FileOperation::move(item.fileName(), out + QLatin1Char('/') + name)
                        : FileOperation::rename(item.fileName(),
                                                in + QStringLiteral("/renamed %1.txt").arg(file)));
            }
        }
        // What the bare loop hands the kernel, prepared outside the timing.
        for (const FileOperation& operation : m_plan.operations)
            m_encoded.append({QFile::encodeName(operation.source), QFile::encodeName(operation.destination)});
    }

    const Plan& plan() const { return m_plan; }
    const QList<std::pair<QByteArray, QByteArray>>& encoded() const { return m_encoded; }

private:
    QTemporaryDir m_dir;
    Plan m_plan;
    QList<std::pair<QByteArray, QByteArray>> m_encoded;
};

void journalledRun(benchmark::State& state, Tree::Kind kind)
{
    QTemporaryDir journalFolder(folderFromEnvironment("QUORVANE_BENCH_JOURNAL_DIR") +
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

void bareLoop(benchmark::State& state, Tree::Kind kind)
{
    std::unique_ptr<Tree> tree;
    for (auto _ : state) {
        state.PauseTiming();
        tree.reset();
        tree = std::make_unique<Tree>(kind);
        state.ResumeTiming();
        for (const auto& [from, to] : tree->encoded()) {
            if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
                state.SkipWithError("renameat2 failed");
                break;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * folderCount * filesPerFolder);
}

void BM_JournalledMoves(benchmark::State& state)
{
    journalledRun(state, Tree::Kind::moves);
}
void BM_BareRenameat2Moves(benchmark::State& state)
{
    bareLoop(state, Tree::Kind::moves);
}
void BM_JournalledRenames(benchmark::State& state)
{
    journalledRun(state, Tree::Kind::renames);
}
void BM_BareRenameat2Renames(benchmark::State& state)
{
    bareLoop(state, Tree::Kind::renames);
}

} // namespace

BENCHMARK(BM_JournalledMoves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRenameat2Moves)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_JournalledRenames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_BareRenameat2Renames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
