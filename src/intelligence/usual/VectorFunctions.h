#pragma once

#include "intelligence/usual/Vector.h"

#include <vector>

namespace quorvane {

// Probabilities from scores at a temperature: exp((s − max) ÷ temperature) for each score s, divided
// by their sum, in double precision. The temperature is not checked; an empty list gives an empty list.
std::vector<double> softmax(const std::vector<double>& scores, double temperature);

// The vector scaled to unit length: each component divided by the square root of the sum of squares
// (summed in single precision). A vector whose sum of squares is not above 0 (all zeros, or not a
// number) is returned unchanged, and so is an empty one.
Vector normalised(const Vector& vector);

// The dot product over the shorter length: the products added in component order in single
// precision, the sum then widened.
double dot(const Vector& a, const Vector& b);

} // namespace quorvane
