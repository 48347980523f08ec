#include "intelligence/usual/DecisionEngine.h"

#include "intelligence/usual/VectorFunctions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>

namespace quorvane {

namespace {

// How many of a destination's best example similarities make its examples similarity.
constexpr size_t bestExamples = 3;

} // namespace

DecisionEngine::DecisionEngine(const std::vector<Vector>& destinations, const QList<Example>& examples,
                               const Calibration& calibration)
    : m_calibration(calibration)
    , m_dimensions(destinations.empty() ? 0 : destinations.front().size())
{
    if (destinations.size() >= 2) {
        Vector centre(m_dimensions, 0.0f);
        for (const Vector& destination : destinations) {
            const Vector unit = normalised(destination);
            for (size_t k = 0; k < m_dimensions; ++k)
                centre[k] += unit[k];
        }
        const auto count = static_cast<float>(destinations.size());
        for (float& component : centre)
            component /= count;
        m_centre = std::move(centre);
    }
    m_destinations.reserve(destinations.size());
    for (const Vector& destination : destinations)
        m_destinations.push_back(prepare(destination, m_centre));
    for (const Example& example : examples) {
        if (!accepts(example))
            continue;
        m_examples.append(Example{prepare(example.vector, m_centre), example.destination});
        m_exampleDestinations.push_back(example.destination);
    }
    m_packedDestinations = PackedVectors(m_destinations.size(), m_dimensions,
                                         [this](size_t i) -> const Vector& { return m_destinations[i]; });
    m_packedExamples =
        PackedVectors(size_t(m_examples.size()), m_dimensions,
                      [this](size_t i) -> const Vector& { return m_examples.at(qsizetype(i)).vector; });
}

bool DecisionEngine::accepts(const Example& example) const
{
    return example.vector.size() == m_dimensions && example.destination >= 0 &&
           static_cast<size_t>(example.destination) < m_destinations.size();
}

Vector DecisionEngine::prepare(const Vector& vector, const std::optional<Vector>& centre)
{
    const Vector unit = normalised(vector);
    const bool unusable = std::any_of(unit.begin(), unit.end(), [](float c) { return !std::isfinite(c); }) ||
                          std::all_of(unit.begin(), unit.end(), [](float c) { return c == 0; });
    if (unusable)
        return Vector(vector.size(), 0.0f);
    if (!centre)
        return unit;
    Vector difference(std::min(unit.size(), centre->size()));
    for (size_t k = 0; k < difference.size(); ++k)
        difference[k] = unit[k] - (*centre)[k];
    return normalised(difference);
}

std::vector<DecisionEngine::Similarity> DecisionEngine::similarities(const Vector& vector) const
{
    const std::vector<Vector> one{vector};
    std::vector<std::vector<Similarity>> result(1);
    fillSimilarities(one, 0, 1, result);
    return result.front();
}

std::vector<std::vector<DecisionEngine::Similarity>>
DecisionEngine::similarities(const std::vector<Vector>& vectors) const
{
    std::vector<std::vector<Similarity>> result(vectors.size());
    fillSimilarities(vectors, 0, vectors.size(), result);
    return result;
}

void DecisionEngine::fillSimilarities(const std::vector<Vector>& vectors, size_t begin, size_t end,
                                      std::vector<std::vector<Similarity>>& result) const
{
    // A few vectors at a time, so that the buffers stay small and warm from one chunk to the next.
    constexpr size_t chunk = 16;
    const size_t destinationStride = m_packedDestinations.paddedSize();
    const size_t exampleStride = m_packedExamples.paddedSize();
    std::vector<float> descriptions(chunk * destinationStride);
    std::vector<float> examples(chunk * exampleStride);
    std::vector<size_t> positions;
    std::vector<Vector> prepared;
    std::vector<const float*> starts;
    constexpr double none = -std::numeric_limits<double>::infinity();
    std::vector<std::array<double, bestExamples>> best(m_destinations.size());
    std::vector<size_t> counts(m_destinations.size());

    for (size_t from = begin; from < end; from += chunk) {
        positions.clear();
        prepared.clear();
        starts.clear();
        for (size_t v = from; v < std::min(from + chunk, end); ++v)
            if (vectors[v].size() == m_dimensions) {
                positions.push_back(v);
                prepared.push_back(prepare(vectors[v], m_centre));
                starts.push_back(prepared.back().data());
            }
        m_packedDestinations.dots(starts.data(), starts.size(), descriptions.data(), destinationStride);
        m_packedExamples.dots(starts.data(), starts.size(), examples.data(), exampleStride);

        for (size_t p = 0; p < prepared.size(); ++p) {
            // Each destination's best example similarities, highest first.
            std::fill(best.begin(), best.end(), std::array<double, bestExamples>{none, none, none});
            std::fill(counts.begin(), counts.end(), 0);
            const float* exampleRow = examples.data() + p * exampleStride;
            for (size_t i = 0; i < m_exampleDestinations.size(); ++i) {
                const auto destination = static_cast<size_t>(m_exampleDestinations[i]);
                double similarity = exampleRow[i];
                ++counts[destination];
                for (double& kept : best[destination])
                    if (similarity > kept)
                        std::swap(similarity, kept);
            }
            const float* descriptionRow = descriptions.data() + p * destinationStride;
            std::vector<Similarity>& row = result[positions[p]];
            row.resize(m_destinations.size());
            for (size_t i = 0; i < row.size(); ++i) {
                row[i].description = descriptionRow[i];
                const size_t taken = std::min(counts[i], bestExamples);
                if (taken == 0)
                    continue;
                double sum = 0;
                for (size_t j = 0; j < taken; ++j)
                    sum += best[i][j];
                row[i].examples = sum / static_cast<double>(taken);
            }
        }
    }
}

std::vector<double> DecisionEngine::scores(const std::vector<Similarity>& similarities)
{
    std::vector<double> result;
    result.reserve(similarities.size());
    for (const Similarity& similarity : similarities) {
        if (!similarity.examples) {
            result.push_back(similarity.description);
            continue;
        }
        const double description = 0.5 * similarity.description;
        const double examples = 0.5 * *similarity.examples;
        result.push_back(description + examples);
    }
    return result;
}

std::vector<double> DecisionEngine::scores(const Vector& vector) const
{
    return scores(similarities(vector));
}

std::vector<double> DecisionEngine::probabilities(const Vector& vector) const
{
    return softmax(scores(vector), m_calibration.temperature);
}

bool DecisionEngine::prefersExamples(const std::vector<Similarity>& similarities, int destination)
{
    if (destination < 0 || static_cast<size_t>(destination) >= similarities.size())
        return false;
    const Similarity& similarity = similarities[static_cast<size_t>(destination)];
    return similarity.examples && similarity.description < *similarity.examples;
}

bool DecisionEngine::prefersExamples(const Vector& vector, int destination) const
{
    return prefersExamples(similarities(vector), destination);
}

std::optional<Decision> DecisionEngine::decide(const std::vector<double>& scores) const
{
    if (scores.empty())
        return std::nullopt;
    const std::vector<double> probabilities = softmax(scores, m_calibration.temperature);
    std::vector<int> order(probabilities.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return probabilities[static_cast<size_t>(a)] > probabilities[static_cast<size_t>(b)];
    });
    Decision decision;
    decision.destination = order.front();
    decision.probability = probabilities[static_cast<size_t>(decision.destination)];
    decision.candidates.append(decision.destination);
    for (size_t i = 1; i < order.size(); ++i)
        if (1 - probabilities[static_cast<size_t>(order[i])] <= m_calibration.nonconformityThreshold)
            decision.candidates.append(order[i]);
    decision.level =
        m_destinations.size() < 2 ? ConfidenceLevel::toCheck : confidenceLevel(decision.probability);
    return decision;
}

std::optional<Decision> DecisionEngine::decide(const Vector& vector) const
{
    return decide(scores(vector));
}

void DecisionEngine::calibrate(const QList<Example>& examples)
{
    QList<Calibration::Sample> samples;
    for (const Example& example : examples)
        if (accepts(example))
            samples.append(Calibration::Sample{scores(example.vector), example.destination});
    if (const auto fitted = Calibration::fit(samples))
        m_calibration = *fitted;
}

} // namespace quorvane
