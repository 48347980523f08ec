#pragma once

#include "execution/ConversionSteps.h"

namespace quorvane {

// Every conversion the application can run: images, documents and PDF pages, video and sound,
// workbooks.
ConversionSteps allConversionSteps();

} // namespace quorvane
