#include "platform/HugePages.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace quorvane::platform {

namespace {

constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;

std::uintptr_t roundUp(std::uintptr_t value)
{
    return (value + hugePage - 1) & ~(hugePage - 1);
}

} // namespace

void preferHugePages(const void* data, std::size_t bytes)
{
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = roundUp(start);
    const std::uintptr_t end = (start + bytes) & ~(hugePage - 1);
    if (data == nullptr || end <= first)
        return;
    // The answer does not matter: a kernel without the feature leaves the pages as they are.
    ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void* mapHugePageAligned(std::size_t bytes)
{
    const std::size_t length = roundUp(bytes);
    if (length < bytes || length + hugePage < length)
        throw std::bad_alloc();
    // Mapped one huge page longer, then cut to the aligned stretch.
    void* mapped =
        ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = roundUp(start);
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::uintptr_t tail = start + hugePage - aligned; tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + length), tail);
    preferHugePages(reinterpret_cast<void*>(aligned), length);
    return reinterpret_cast<void*>(aligned);
}

void unmapHugePageAligned(void* data, std::size_t bytes)
{
    if (data != nullptr)
        ::munmap(data, roundUp(bytes));
}

} // namespace quorvane::platform
