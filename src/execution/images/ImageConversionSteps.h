#pragma once

#include "execution/ConversionSteps.h"

namespace quorvane {

// Gives the executor's table its image step: convertImageFile through Qt's image formats, libheif
// and exiv2.
void installImageConversions(ConversionSteps& steps);

} // namespace quorvane
