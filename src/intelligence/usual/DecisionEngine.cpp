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

std::vector<float> dotsWith(const PackedVectors& packed, const Vector& vector)
{
    const size_t lanes = PackedVectors::lanes;
    std::vector<float> results((packed.size() + lanes - 1) / lanes * lanes);
    packed.dots(vector.data(), results.data());
    results.resize(packed.size());
    return results;
}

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
    std::vector<Vector> exampleVectors;
    for (const Example& example : examples) {
        if (!accepts(example))
            continue;
        m_examples.append(Example{prepare(example.vector, m_centre), example.destination});
        exampleVectors.push_back(m_examples.constLast().vector);
        m_exampleDestinations.push_back(example.destination);
    }
    m_packedDestinations = PackedVectors(m_destinations, m_dimensions);
    m_packedExamples = PackedVectors(exampleVectors, m_dimensions);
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
    if (vector.size() != m_dimensions)
        return {};
    const Vector prepared = prepare(vector, m_centre);
    const std::vector<float> descriptions = dotsWith(m_packedDestinations, prepared);
    const std::vector<float> examples = dotsWith(m_packedExamples, prepared);

    // Each destination's best example similarities, highest first.
    constexpr double none = -std::numeric_limits<double>::infinity();
    std::vector<std::array<double, bestExamples>> best(m_destinations.size(), {none, none, none});
    std::vector<size_t> counts(m_destinations.size(), 0);
    for (size_t i = 0; i < examples.size(); ++i) {
        const auto destination = static_cast<size_t>(m_exampleDestinations[i]);
        std::array<double, bestExamples>& top = best[destination];
        double similarity = examples[i];
        ++counts[destination];
        for (double& kept : top)
            if (similarity > kept)
                std::swap(similarity, kept);
    }

    std::vector<Similarity> result(m_destinations.size());
    for (size_t i = 0; i < result.size(); ++i) {
        result[i].description = descriptions[i];
        const size_t taken = std::min(counts[i], bestExamples);
        if (taken == 0)
            continue;
        double sum = 0;
        for (size_t j = 0; j < taken; ++j)
            sum += best[i][j];
        result[i].examples = sum / static_cast<double>(taken);
    }
    return result;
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
