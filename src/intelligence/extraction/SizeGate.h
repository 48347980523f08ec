#pragma once

#include "core/Path.h"

namespace quorvane {

// The size gate of the text extraction, before archives and word-processor documents are opened: a
// file of at most 50,000,000 bytes (decimal megabytes). One whose size cannot be read does not pass.
bool isSmallEnoughForExtraction(const Path& file);

} // namespace quorvane
