#pragma once

#include <cstddef>

namespace quorvane::platform {

// Asks the kernel to back the whole 2 MiB stretches of this buffer with huge pages as they are first
// written (transparent huge pages on request). For buffers of tens of megabytes filled front to back:
// one fault for every 4 KiB page costs more than the work that fills it. Only a hint: nothing
// changes where the kernel has no huge pages or gives them to every buffer already.
void preferHugePages(const void* data, std::size_t bytes);

} // namespace quorvane::platform
