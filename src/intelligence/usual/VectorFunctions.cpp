#include "intelligence/usual/VectorFunctions.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

std::vector<double> softmax(const std::vector<double>& scores, double temperature)
{
    if (scores.empty())
        return {};
    double largest = scores.front();
    for (const double score : scores)
        if (score > largest)
            largest = score;
    std::vector<double> probabilities;
    probabilities.reserve(scores.size());
    double sum = 0;
    for (const double score : scores) {
        probabilities.push_back(std::exp((score - largest) / temperature));
        sum += probabilities.back();
    }
    for (double& probability : probabilities)
        probability /= sum;
    return probabilities;
}

Vector normalised(const Vector& vector)
{
    float sum = 0;
    for (const float component : vector)
        sum += component * component;
    if (!(sum > 0))
        return vector;
    const float length = std::sqrt(sum);
    Vector result(vector.size());
    std::transform(vector.begin(), vector.end(), result.begin(), [length](float c) { return c / length; });
    return result;
}

double dot(const Vector& a, const Vector& b)
{
    const size_t length = std::min(a.size(), b.size());
    float sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum += a[i] * b[i];
    return sum;
}

} // namespace quorvane
