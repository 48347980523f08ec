#pragma once

#include "platform/HugePages.h"

#include <cstddef>
#include <memory>
#include <new>

namespace quorvane::platform {

// An allocator for containers that grow to tens of megabytes, filled front to back and reserved
// ahead: blocks of 1 MiB and more are mapped aligned on huge pages (mapHugePageAligned), smaller ones
// come from operator new as usual.
template <class T>
struct HugePageAllocator
{
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count)
    {
        if (count > std::size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            return std::allocator<T>().allocate(count);
        return static_cast<T*>(mapHugePageAligned(bytes));
    }
    void deallocate(T* data, std::size_t count) noexcept
    {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < mappedFrom)
            std::allocator<T>().deallocate(data, count);
        else
            unmapHugePageAligned(data, bytes);
    }

    template <class U>
    friend bool operator==(const HugePageAllocator&, const HugePageAllocator<U>&) noexcept
    {
        return true;
    }

private:
    static constexpr std::size_t mappedFrom = std::size_t(1) << 20;
};

} // namespace quorvane::platform
