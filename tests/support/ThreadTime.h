#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>

namespace quorvane::test {

// The processor time a thread of this process has used, read from any of its threads: how far a
// piece of work has gone, whatever the machine's load (a thread waiting for a processor uses none).
struct ThreadTime
{
    // The calling thread's id (gettid).
    static qint64 currentThread();
    // The processor time the thread has used so far; none once it has ended.
    static std::optional<std::chrono::nanoseconds> used(qint64 thread);
};

} // namespace quorvane::test
