#include "intelligence/usual/Calibration.h"

#include "intelligence/usual/VectorFunctions.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr int gridSize = 91;

// 0.02, then 0.002 × k + 0.02 for k = 1 … 90, each one product and one sum in double precision.
double gridTemperature(int k)
{
    if (k == 0)
        return Calibration::minimumTemperature;
    const double step = 0.002 * k;
    return step + 0.02;
}

double labelProbability(const Calibration::Sample& sample, double temperature)
{
    return softmax(sample.scores, temperature).at(static_cast<size_t>(sample.label));
}

double meanLoss(const QList<Calibration::Sample>& samples, double temperature)
{
    double sum = 0;
    for (const Calibration::Sample& sample : samples)
        sum += -std::log(std::max(labelProbability(sample, temperature), 1e-12));
    return sum / static_cast<double>(samples.size());
}

} // namespace

Calibration::Calibration(double t, double threshold)
    : temperature(std::isnan(t) ? minimumTemperature : std::max(t, minimumTemperature))
    , nonconformityThreshold(threshold)
{
}

std::optional<Calibration> Calibration::fit(const QList<Sample>& given)
{
    QList<Sample> samples;
    for (const Sample& sample : given)
        if (sample.label >= 0 && static_cast<size_t>(sample.label) < sample.scores.size())
            samples.append(sample);
    if (samples.isEmpty())
        return std::nullopt;

    double best = gridTemperature(0);
    double bestLoss = meanLoss(samples, best);
    for (int k = 1; k < gridSize; ++k) {
        const double temperature = gridTemperature(k);
        const double loss = meanLoss(samples, temperature);
        if (loss < bestLoss) {
            best = temperature;
            bestLoss = loss;
        }
    }

    std::vector<double> nonconformities;
    nonconformities.reserve(static_cast<size_t>(samples.size()));
    for (const Sample& sample : samples)
        nonconformities.push_back(1 - labelProbability(sample, best));
    std::sort(nonconformities.begin(), nonconformities.end());
    const auto n = static_cast<qsizetype>(nonconformities.size());
    const auto q = static_cast<qsizetype>(std::ceil(0.9 * static_cast<double>(n + 1)));
    const double threshold = q <= n ? nonconformities.at(static_cast<size_t>(q - 1)) : 1.0;
    return Calibration(best, threshold);
}

size_t qHash(const Calibration& calibration, size_t seed)
{
    return qHashMulti(seed, calibration.temperature, calibration.nonconformityThreshold);
}

} // namespace quorvane
