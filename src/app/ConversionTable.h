#pragma once

#include "execution/ConversionRegistry.h"

namespace quorvane {

// Every conversion the application can run: images, documents and PDF pages, video and sound,
// workbooks, each family from its own library.
ConversionRegistry allConversions();

} // namespace quorvane
