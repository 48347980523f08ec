/*
 * Divides a count into at most four nearly equal ranges, starts a thread for each but the first,
 * works on that one itself, then joins them and reports the first error in range order.
 */
#include "execution/ParallelRanges.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane {

int forEachRange(qsizetype count, qsizetype minimumPerRange,
                 const std::function<void(int range, qsizetype begin, qsizetype end)>& work)
{
    // hardware_concurrency() may return 0, which counts as one thread here.
    const qsizetype available = qsizetype(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    const int ranges =
        int(std::clamp<qsizetype>(count / std::max<qsizetype>(minimumPerRange, 1), 1, available));
    // Neighbouring ranges share a bound, so no item is lost or repeated: 10 items in 4 ranges give
    // 0, 2, 5, 7, 10.
    auto bounds = [&](int range) { return count * range / ranges; };
    if (ranges == 1) {
        work(0, 0, count);
        return 1;
    }
    std::vector<std::exception_ptr> errors(static_cast<size_t>(ranges));
    auto run = [&](int range) {
        try {
            work(range, bounds(range), bounds(range + 1));
        } catch (...) {
            // An exception leaving a thread's function would end the process, so it is kept in the
            // range's own slot.
            errors[size_t(range)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(ranges - 1));
    for (int range = 1; range < ranges; ++range) {
        try {
            threads.emplace_back(run, range);
        } catch (const std::system_error&) {
            run(range); // no thread to be had: this one does the work
        }
    }
    run(0);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
    return ranges;
}

} // namespace quorvane
