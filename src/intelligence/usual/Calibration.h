#pragma once

#include <QHashFunctions>
#include <QList>
#include <optional>
#include <vector>

namespace quorvane {

// The two numbers fitted from the user's own examples that turn destination scores into trusted
// probabilities: the softmax temperature, and the split-conformal nonconformity threshold (the largest
// 1 − probability with which a destination still counts as a plausible candidate).
struct Calibration
{
    static constexpr double minimumTemperature = 0.02;

    double temperature = 0.05;
    double nonconformityThreshold = 1.0;

    // Temperature 0.05 and threshold 1.0: every destination is a candidate until a fit says otherwise.
    Calibration() = default;
    // Stores max(temperature, minimumTemperature) (minimumTemperature for a temperature that is not a
    // number) and the threshold as given.
    Calibration(double temperature, double nonconformityThreshold);

    // One labelled example: a score per destination and the index of the right one.
    struct Sample
    {
        std::vector<double> scores;
        int label = 0;

        friend bool operator==(const Sample&, const Sample&) = default;
    };

    // The temperature of the 91-point grid (0.02 to just under 0.2, by 0.002) with the lowest mean
    // negative log-likelihood of the labels (the lowest temperature on a tie), and the conformal
    // threshold at that temperature: the ceil(0.9 × (n + 1))-th smallest nonconformity, 1.0 when that
    // rank is beyond n. Samples without scores or whose label indexes none are left out; none when no
    // sample is left.
    static std::optional<Calibration> fit(const QList<Sample>& samples);

    friend bool operator==(const Calibration&, const Calibration&) = default;
};

size_t qHash(const Calibration& calibration, size_t seed = 0);

} // namespace quorvane
