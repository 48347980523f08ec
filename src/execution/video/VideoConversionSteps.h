#pragma once

#include "execution/ConversionSteps.h"

namespace quorvane {

// Gives the executor's table its video step: convertVideoFile through FFmpeg's libraries.
void installVideoConversions(ConversionSteps& steps);

} // namespace quorvane
