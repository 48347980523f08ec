#pragma once

#include <cstddef>

namespace quorvane::platform {

// Asks the kernel to back the whole 2 MiB stretches of this buffer with huge pages as they are first
// written (transparent huge pages on request). For buffers of tens of megabytes filled front to back:
// one fault for every 4 KiB page costs more than the work that fills it. Only a hint: nothing
// changes where the kernel has no huge pages or gives them to every buffer already.
void preferHugePages(const void* data, std::size_t bytes);

// Memory mapped on its own and aligned on 2 MiB, with the hint above: every page of it may be huge,
// its first megabytes too (a buffer from malloc starts anywhere in its first huge page, whose
// stretch is then left to small pages). Throws std::bad_alloc. Untouched pages take no memory.
void* mapHugePageAligned(std::size_t bytes);
// Gives back what mapHugePageAligned(bytes) mapped.
void unmapHugePageAligned(void* data, std::size_t bytes);

} // namespace quorvane::platform
