// Deciding the usual folder of 1,000 files among 20 folders, with every vector given: what the usual
// sorting does once the embedding service has answered (similarities, scores, decision, ranking).
//
//   bench_usual_decisions                   Google Benchmark cases: 0 and 30 examples per folder, and
//                                           building the engine
//   bench_usual_decisions --decide N        one whole run with N examples per folder, timed inside
//                                           and summed up on one line (for comparisons)
//   bench_usual_decisions --write N FILE    writes the same vectors as raw float32 for another program
//   bench_usual_decisions --decide N FILE   the whole run on the vectors --write laid out, as the
//                                           other program reads them

#include "intelligence/usual/DecisionEngine.h"
#include "intelligence/usual/VectorFunctions.h"

#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>

using namespace quorvane;

namespace {

constexpr size_t dimensions = 768; // the embedding model's
constexpr int destinationCount = 20;
constexpr int fileCount = 1000;

// Each folder has a topic direction; its description, its examples and the files that belong to it
// are that direction plus noise of the same strength, so the right folder is known.
struct Vectors
{
    std::vector<Vector> descriptions;
    QList<DecisionEngine::Example> examples;
    std::vector<Vector> files;
    std::vector<int> truth;
};

Vectors makeVectors(int examplesPerDestination)
{
    std::mt19937 random(31);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    const auto noisy = [&](const Vector& topic) {
        Vector vector(dimensions);
        for (size_t k = 0; k < dimensions; ++k)
            vector[k] = topic[k] + normal(random);
        return vector;
    };
    std::vector<Vector> topics(destinationCount, Vector(dimensions));
    for (Vector& topic : topics)
        for (float& component : topic)
            component = normal(random);
    Vectors vectors;
    for (int d = 0; d < destinationCount; ++d) {
        vectors.descriptions.push_back(noisy(topics[size_t(d)]));
        for (int e = 0; e < examplesPerDestination; ++e)
            vectors.examples.append(DecisionEngine::Example{noisy(topics[size_t(d)]), d});
    }
    std::uniform_int_distribution<int> pick(0, destinationCount - 1);
    for (int f = 0; f < fileCount; ++f) {
        vectors.truth.push_back(pick(random));
        vectors.files.push_back(noisy(topics[size_t(vectors.truth.back())]));
    }
    return vectors;
}

struct Outcome
{
    int right = 0;
    long rankingSum = 0;
};

// As the usual sorting does it: the similarities of all files in one call, then per file the scores,
// the decision, the probabilities and the ranking of every folder.
Outcome decideAll(const DecisionEngine& engine, const Vectors& vectors)
{
    Outcome outcome;
    std::vector<int> order(destinationCount);
    const auto allSimilarities = engine.similarities(vectors.files);
    for (size_t f = 0; f < vectors.files.size(); ++f) {
        const auto& similarities = allSimilarities[f];
        const std::vector<double> scores = DecisionEngine::scores(similarities);
        const auto decision = engine.decide(scores);
        const std::vector<double> probabilities = softmax(scores, engine.calibration().temperature);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return probabilities[size_t(a)] > probabilities[size_t(b)]; });
        outcome.right += decision && decision->destination == vectors.truth[f];
        outcome.rankingSum += order[1];
    }
    return outcome;
}

void BM_Decide(benchmark::State& state)
{
    const Vectors vectors = makeVectors(int(state.range(0)));
    const DecisionEngine engine(vectors.descriptions, vectors.examples);
    for (auto _ : state)
        benchmark::DoNotOptimize(decideAll(engine, vectors));
    state.SetItemsProcessed(state.iterations() * fileCount);
}
BENCHMARK(BM_Decide)->ArgName("examplesPerFolder")->Arg(0)->Arg(30)->Unit(benchmark::kMillisecond);

void BM_BuildEngine(benchmark::State& state)
{
    const Vectors vectors = makeVectors(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecisionEngine(vectors.descriptions, vectors.examples));
}
BENCHMARK(BM_BuildEngine)->Unit(benchmark::kMillisecond);

// What writeVectors wrote; none when the file is short.
std::optional<Vectors> readVectors(int examplesPerDestination, const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto read = [&file] {
        Vector vector(dimensions);
        const auto bytes = qint64(dimensions * sizeof(float));
        return file.read(reinterpret_cast<char*>(vector.data()), bytes) == bytes ? vector : Vector();
    };
    Vectors vectors;
    for (int d = 0; d < destinationCount; ++d)
        vectors.descriptions.push_back(read());
    for (int d = 0; d < destinationCount; ++d)
        for (int e = 0; e < examplesPerDestination; ++e)
            vectors.examples.append(DecisionEngine::Example{read(), d});
    for (int f = 0; f < fileCount; ++f)
        vectors.files.push_back(read());
    vectors.truth.resize(fileCount);
    const auto truthBytes = qint64(fileCount * sizeof(int));
    if (file.read(reinterpret_cast<char*>(vectors.truth.data()), truthBytes) != truthBytes)
        return std::nullopt;
    return vectors;
}

int decideOnce(int examplesPerDestination, const char* path)
{
    const std::optional<Vectors> given =
        path ? readVectors(examplesPerDestination, path) : makeVectors(examplesPerDestination);
    if (!given)
        return 1;
    const Vectors& vectors = *given;
    const auto start = std::chrono::steady_clock::now();
    const DecisionEngine engine(vectors.descriptions, vectors.examples);
    const auto built = std::chrono::steady_clock::now();
    const Outcome outcome = decideAll(engine, vectors);
    const auto end = std::chrono::steady_clock::now();
    const auto ms = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    std::printf("examples per folder %d: engine built in %.2f ms, %d files decided in %.2f ms, %d right, "
                "checksum %ld\n",
                examplesPerDestination, ms(start, built), fileCount, ms(built, end), outcome.right,
                outcome.rankingSum);
    return 0;
}

// Descriptions, then examples (destination by destination), then files, each as 768 float32; then the
// files' true folders as int32.
int writeVectors(int examplesPerDestination, const char* path)
{
    const Vectors vectors = makeVectors(examplesPerDestination);
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    const auto write = [&](const Vector& vector) {
        file.write(reinterpret_cast<const char*>(vector.data()), qint64(vector.size() * sizeof(float)));
    };
    for (const Vector& vector : vectors.descriptions)
        write(vector);
    for (const auto& example : vectors.examples)
        write(example.vector);
    for (const Vector& vector : vectors.files)
        write(vector);
    file.write(reinterpret_cast<const char*>(vectors.truth.data()),
               qint64(vectors.truth.size() * sizeof(int)));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--decide") == 0)
        return decideOnce(std::atoi(argv[2]), argc == 4 ? argv[3] : nullptr);
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0)
        return writeVectors(std::atoi(argv[2]), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
