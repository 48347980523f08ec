#include "platform/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace quorvane::platform {

void preferHugePages(const void* data, std::size_t bytes)
{
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (start + hugePage - 1) & ~(hugePage - 1);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    if (data == nullptr || end <= first)
        return;
    // The answer does not matter: a kernel without the feature leaves the pages as they are.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

} // namespace quorvane::platform
