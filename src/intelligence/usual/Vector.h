#pragma once

#include <vector>

namespace quorvane {

// An embedding vector, as the embedding model gives it: 32-bit floats of one common length.
using Vector = std::vector<float>;

} // namespace quorvane
