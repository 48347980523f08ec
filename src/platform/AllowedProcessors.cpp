#include "platform/AllowedProcessors.h"

#include <cerrno>
#include <memory>
#include <sched.h>
#include <thread>
#include <vector>

namespace quorvane::platform {

int AllowedProcessors::count()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    const unsigned int processors = std::thread::hardware_concurrency();
    return processors > 0 ? int(processors) : 1;
}

bool AllowedProcessors::holdTo(int most, unsigned group)
{
    if (most < 1)
        return false;
    // The set as large as the kernel's: a machine of more than 1,024 processors takes a larger one.
    for (int size = CPU_SETSIZE; size <= 64 * CPU_SETSIZE; size *= 2) {
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> allowed(CPU_ALLOC(size),
                                                                       [](cpu_set_t* set) { CPU_FREE(set); });
        if (!allowed)
            return false;
        CPU_ZERO_S(bytes, allowed.get());
        if (::sched_getaffinity(0, bytes, allowed.get()) != 0) {
            if (errno == EINVAL)
                continue;
            return false;
        }
        std::vector<int> processors;
        for (int processor = 0; processor < size; ++processor) {
            if (CPU_ISSET_S(processor, bytes, allowed.get()))
                processors.push_back(processor);
        }
        if (processors.size() <= std::size_t(most))
            return !processors.empty();
        const std::size_t first = group % (processors.size() / std::size_t(most)) * std::size_t(most);
        CPU_ZERO_S(bytes, allowed.get());
        for (std::size_t i = first; i < first + std::size_t(most); ++i)
            CPU_SET_S(processors[i], bytes, allowed.get());
        return ::sched_setaffinity(0, bytes, allowed.get()) == 0;
    }
    return false;
}

} // namespace quorvane::platform
