/*
 * Keeps at most one returned mapping for the next request. The mutex guards only that slot;
 * mapping and unmapping happen outside it.
 */
#include "execution/images/SparePages.h"

#include <sys/mman.h>
#include <utility>

namespace quorvane {

SparePages::Pages SparePages::take(std::size_t bytes)
{
    Pages unneeded;
    {
        const QMutexLocker lock(&m_mutex);
        // The spare goes out whole, possibly larger than asked and with its old contents.
        if (m_spare.address != nullptr && m_spare.size >= bytes)
            return std::exchange(m_spare, Pages{});
        // Too small a spare is dropped, leaving the slot free for larger pages.
        unneeded = std::exchange(m_spare, Pages{});
    }
    if (unneeded.address != nullptr)
        ::munmap(unneeded.address, unneeded.size);
    void* address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return address == MAP_FAILED ? Pages{} : Pages{address, bytes};
}

void SparePages::giveBack(Pages pages)
{
    {
        const QMutexLocker lock(&m_mutex);
        if (m_spare.address == nullptr) {
            m_spare = pages;
            return;
        }
    }
    ::munmap(pages.address, pages.size);
}

SparePages& SparePages::instance()
{
    // Never destroyed, so pages can still be given back during program exit.
    static SparePages* const pages = new SparePages;
    return *pages;
}

} // namespace quorvane
