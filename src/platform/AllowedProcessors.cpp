#include "platform/AllowedProcessors.h"

#include <sched.h>
#include <thread>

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

} // namespace quorvane::platform
