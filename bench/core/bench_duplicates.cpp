// The duplicate search over a large tree (see make_duplicates_tree.py and README.md).
//
//   bench_duplicates [benchmark flags]   Google Benchmark over $QUORVANE_DUPLICATES_TREE
//                                        (default /tmp/quorvane-dupes-tree)
//   bench_duplicates --groups FOLDER...  one search over every file below the folders, for timing
//                                        as a whole process beside other duplicate finders

#include "core/DuplicateFinder.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fts.h>
#include <map>

using namespace quorvane;

namespace {

QList<Path> filesBelow(char* const* folders)
{
    QList<Path> files;
    FTS* walk = ::fts_open(folders, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
    if (!walk)
        return files;
    while (FTSENT* entry = ::fts_read(walk))
        if (entry->fts_info == FTS_F || entry->fts_info == FTS_NSOK)
            files.append(QFile::decodeName(entry->fts_path));
    ::fts_close(walk);
    return files;
}

const QList<Path>& treeFiles()
{
    static const QList<Path> files = [] {
        QByteArray root = qgetenv("QUORVANE_DUPLICATES_TREE");
        if (root.isEmpty())
            root = "/tmp/quorvane-dupes-tree";
        char* folders[] = {root.data(), nullptr};
        QList<Path> found = filesBelow(folders);
        if (found.isEmpty()) {
            std::fprintf(stderr, "no files below %s: make the tree with make_duplicates_tree.py\n",
                         root.constData());
            std::exit(1);
        }
        return found;
    }();
    return files;
}

const DuplicateFinder::IsCancelled never = [] { return false; };

void report(benchmark::State& state, const QList<DuplicateFinder::Group>& groups)
{
    state.counters["files"] = double(treeFiles().size());
    state.counters["groups"] = double(groups.size());
}

// The search as shipped: first and last blocks compared, several files read at once.
void BM_Groups(benchmark::State& state)
{
    QList<DuplicateFinder::Group> groups;
    for (auto _ : state)
        benchmark::DoNotOptimize(groups = DuplicateFinder::groups(treeFiles(), never));
    report(state, groups);
}
BENCHMARK(BM_Groups)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same shortcuts on the calling thread alone.
void BM_GroupsOneThread(benchmark::State& state)
{
    QList<DuplicateFinder::Group> groups;
    for (auto _ : state)
        benchmark::DoNotOptimize(groups = DuplicateFinder::groups(treeFiles(), never, {1, 4096}));
    report(state, groups);
}
BENCHMARK(BM_GroupsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Without shortcuts: every file of a shared size hashed whole, one after the other.
void BM_WholeFileDigests(benchmark::State& state)
{
    for (auto _ : state) {
        std::map<qint64, QList<Path>> bySize;
        for (const Path& file : treeFiles())
            bySize[QFile(file).size()].append(file);
        qsizetype hashed = 0;
        for (const auto& [size, files] : bySize)
            if (files.size() > 1)
                for (const Path& file : files)
                    hashed += DuplicateFinder::digest(file, never).has_value();
        benchmark::DoNotOptimize(hashed);
    }
}
BENCHMARK(BM_WholeFileDigests)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "--groups") == 0) {
        const QList<Path> files = filesBelow(argv + 2);
        const auto groups = DuplicateFinder::groups(files, never);
        qsizetype copies = 0;
        for (const auto& group : groups)
            copies += group.size() - 1;
        std::printf("%lld files, %lld groups, %lld copies\n", static_cast<long long>(files.size()),
                    static_cast<long long>(groups.size()), static_cast<long long>(copies));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    treeFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
