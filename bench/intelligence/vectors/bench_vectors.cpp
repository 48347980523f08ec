// The vector cache answering a whole folder listing from what it holds, and the re-ranking of search
// results by their vectors (see README.md).
//
//   bench_vectors                          Google Benchmark cases: 10,000 cached vectors looked up,
//                                          and rank over 1,000 vectors
//   bench_vectors --prepare FOLDER         writes 10,000 small files into FOLDER and caches a vector
//                                          of 768 floats for each in FOLDER/../vecteurs.sqlite
//   bench_vectors --lookup FOLDER [N]      one whole run: lists FOLDER and looks every file up, then
//                                          prints the count, a checksum and the time taken inside;
//                                          N times over in the same process when N is given
//   bench_vectors --allocate               allocates and fills as many vectors, to tell what holding
//                                          them costs on this machine from what the cache adds
//   bench_vectors --write-rank FILE        writes the query and 1,000 vectors as raw float32
//   bench_vectors --rank FILE              ranks the vectors --write-rank laid out and prints a
//                                          checksum of the order and the time taken inside

#include "intelligence/assistant/SearchRanking.h"
#include "intelligence/vectors/VectorCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>

using namespace quorvane;

namespace {

constexpr int dimensions = 768; // the embedding model's
constexpr int fileCount = 10'000;
constexpr int rankCount = 1'000;
const QString model = QString(64, u'e') + QStringLiteral("/2");

QList<float> randomVector(std::mt19937& generator)
{
    std::normal_distribution<float> normal;
    QList<float> vector(dimensions);
    for (float& component : vector)
        component = normal(generator);
    return vector;
}

QString cachePath(const QString& folder)
{
    return QFileInfo(folder).absolutePath() + QStringLiteral("/vecteurs.sqlite");
}

// The folder's regular files by name, from the entries' types alone (no status read per file).
QList<Path> listing(const QString& folder)
{
    QStringList names;
    if (DIR* directory = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent* entry = ::readdir(directory))
            if (entry->d_type == DT_REG)
                names.append(QFile::decodeName(entry->d_name));
        ::closedir(directory);
    }
    names.sort();
    QList<Path> files;
    for (const QString& name : names)
        files.append(folder + u'/' + name);
    return files;
}

VectorCache::Embed refusing()
{
    return [](const QList<Path>& missing) -> FileVectors {
        std::fprintf(stderr, "%lld files not cached\n", static_cast<long long>(missing.size()));
        std::exit(1);
    };
}

void prepare(const QString& folder)
{
    QDir().mkpath(folder);
    QList<Path> files;
    for (int i = 0; i < fileCount; ++i) {
        const QString path = folder + QStringLiteral("/document-%1.txt").arg(i, 5, 10, QChar(u'0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::exit(1);
        file.write(QByteArray::number(i));
        files.append(path);
    }
    VectorCache cache(cachePath(folder));
    cache.vectors(files, model, [](const QList<Path>& missing) {
        std::mt19937 generator(7);
        FileVectors answer;
        for (qsizetype i = 0; i < missing.size(); ++i)
            answer.vectors.append(randomVector(generator));
        return answer;
    });
}

double checksum(const VectorMatrix& vectors)
{
    double sum = 0;
    for (size_t row = 0; row < vectors.size(); ++row)
        sum += vectors[row].empty() ? 0 : double(vectors[row].front()) + double(vectors[row].back());
    return sum;
}

int lookup(const QString& folder, int rounds)
{
    VectorCache cache(cachePath(folder));
    for (int round = 0; round < rounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        const QList<Path> files = listing(folder);
        const auto listed = std::chrono::steady_clock::now();
        const VectorMatrix vectors = cache.vectors(files, model, refusing());
        const auto end = std::chrono::steady_clock::now();
        using Milliseconds = std::chrono::duration<double, std::milli>;
        std::printf("%zu vectors, checksum %.4f, %.1f ms (listing %.1f ms, lookups %.1f ms)\n",
                    vectors.size(), checksum(vectors), Milliseconds(end - start).count(),
                    Milliseconds(listed - start).count(), Milliseconds(end - listed).count());
    }
    return 0;
}

// What merely holding that many vectors costs on this machine: as many new ones, filled, in one
// block as the cache answers them (then, for comparison, one allocation per vector).
int allocateOnce()
{
    using Milliseconds = std::chrono::duration<double, std::milli>;
    const auto start = std::chrono::steady_clock::now();
    VectorMatrix matrix(fileCount, size_t(fileCount) * dimensions);
    for (size_t row = 0; row < matrix.size(); ++row)
        std::fill_n(matrix.fill(row, dimensions), dimensions, 1.0f);
    const auto filled = std::chrono::steady_clock::now();
    std::vector<Vector> vectors(fileCount);
    for (Vector& vector : vectors)
        vector.assign(dimensions, 1.0f);
    const auto end = std::chrono::steady_clock::now();
    std::printf("%zu vectors allocated: in one block %.1f ms, one by one %.1f ms (checksum %.1f)\n",
                matrix.size(), Milliseconds(filled - start).count(), Milliseconds(end - filled).count(),
                checksum(matrix) + double(vectors.back().back()));
    return 0;
}

struct Ranking
{
    QList<Path> files;
    QList<QList<float>> vectors;
    QList<float> query;
};

Ranking rankingInput()
{
    std::mt19937 generator(11);
    Ranking input;
    input.query = randomVector(generator);
    for (int i = 0; i < rankCount; ++i) {
        input.files.append(QStringLiteral("/dossier/resultat-%1.pdf").arg(i));
        input.vectors.append(randomVector(generator));
    }
    return input;
}

int writeRanking(const char* path)
{
    const Ranking input = rankingInput();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(reinterpret_cast<const char*>(input.query.constData()), dimensions * 4);
    for (const QList<float>& vector : input.vectors)
        file.write(reinterpret_cast<const char*>(vector.constData()), dimensions * 4);
    return 0;
}

// Reads what writeRanking laid out, ranks it, and prints the order's checksum: the sum of position ×
// original index, which another program's order must match.
int rankOnce(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray bytes = file.readAll();
    const auto* floats = reinterpret_cast<const float*>(bytes.constData());
    Ranking input;
    input.query = QList<float>(floats, floats + dimensions);
    for (int i = 0; i < rankCount; ++i) {
        const float* row = floats + dimensions * (i + 1);
        input.vectors.append(QList<float>(row, row + dimensions));
        input.files.append(QString::number(i));
    }
    const auto start = std::chrono::steady_clock::now();
    const QList<Path> ranked = SearchRanking::rank(input.files, input.vectors, input.query);
    const double milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    long long sum = 0;
    for (qsizetype position = 0; position < ranked.size(); ++position)
        sum += position * ranked.at(position).toLongLong();
    std::printf("%lld ranked, checksum %lld, %.3f ms\n", static_cast<long long>(ranked.size()), sum,
                milliseconds);
    return 0;
}

void BM_CachedListing(benchmark::State& state)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/Documents");
    prepare(folder);
    VectorCache cache(cachePath(folder));
    for (auto _ : state) {
        const VectorMatrix vectors = cache.vectors(listing(folder), model, refusing());
        benchmark::DoNotOptimize(vectors[0].data());
    }
    state.counters["files"] = fileCount;
}
BENCHMARK(BM_CachedListing)->Unit(benchmark::kMillisecond);

void BM_Rank(benchmark::State& state)
{
    const Ranking input = rankingInput();
    for (auto _ : state) {
        const QList<Path> ranked = SearchRanking::rank(input.files, input.vectors, input.query);
        benchmark::DoNotOptimize(ranked.constData());
    }
    state.counters["vectors"] = rankCount;
}
BENCHMARK(BM_Rank)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--prepare") == 0)
        return prepare(QString::fromLocal8Bit(argv[2])), 0;
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--lookup") == 0)
        return lookup(QString::fromLocal8Bit(argv[2]), argc == 4 ? std::max(1, std::atoi(argv[3])) : 1);
    if (argc == 2 && std::strcmp(argv[1], "--allocate") == 0)
        return allocateOnce();
    if (argc == 3 && std::strcmp(argv[1], "--write-rank") == 0)
        return writeRanking(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--rank") == 0)
        return rankOnce(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
