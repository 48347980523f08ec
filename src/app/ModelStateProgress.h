#pragma once

#include "intelligence/controller/ModelState.h"
#include "ui/foundation/ModelProgress.h"

namespace quorvane {

// A model's install state as the windows show it: case for case, the fraction of a download and the
// problem of a failure (with its missing bytes) kept.
ModelProgress modelProgress(const ModelState& state);

} // namespace quorvane
