#include "ThreadTime.h"

#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace quorvane::test {

qint64 ThreadTime::currentThread()
{
    return ::gettid();
}

std::optional<std::chrono::nanoseconds> ThreadTime::used(qint64 thread)
{
    // The clock of one thread by its id, as the kernel numbers it (what pthread_getcpuclockid gives
    // for a thread it knows): its scheduler's count, for that thread alone.
    constexpr unsigned perThread = 4;
    constexpr unsigned scheduler = 2;
    const auto clock = clockid_t((~unsigned(thread) << 3) | perThread | scheduler);
    timespec time{};
    if (::clock_gettime(clock, &time) != 0)
        return std::nullopt;
    return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
}

} // namespace quorvane::test
