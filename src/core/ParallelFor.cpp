#include "core/ParallelFor.h"

#include "platform/AllowedProcessors.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane {

int parallelWorkers(int most)
{
    return std::clamp(platform::AllowedProcessors::count(), 1, std::max(most, 1));
}

namespace {

// What the workers of one call share.
class Run
{
public:
    Run(qsizetype count, const ParallelWork& work, std::stop_token stop)
        : m_count(count)
        , m_work(work)
        , m_outerStop(std::move(stop), Stopper{&m_stopping})
    {
    }

    // Takes and runs items until none is left or the run stops; `poll` is asked before each.
    void drain(int worker, const std::function<bool()>& poll)
    {
        for (;;) {
            if (poll && poll())
                m_stopping.request_stop();
            if (m_stopping.stop_requested())
                return;
            const qsizetype index = m_next.fetch_add(1);
            if (index >= m_count)
                return;
            try {
                m_work(index, worker, m_stopping.get_token());
            } catch (...) {
                const std::lock_guard lock(m_mutex);
                if (index < m_failedIndex) {
                    m_failedIndex = index;
                    m_error = std::current_exception();
                }
                m_stopping.request_stop();
            }
        }
    }

    void helperEnded()
    {
        const std::lock_guard lock(m_mutex);
        --m_helpersRunning;
        m_ended.notify_all();
    }
    void helperStarted()
    {
        const std::lock_guard lock(m_mutex);
        ++m_helpersRunning;
    }

    // Waits until every helper has run out of items, asking `poll` every 10 ms.
    void waitForHelpers(const std::function<bool()>& poll)
    {
        std::unique_lock lock(m_mutex);
        while (m_helpersRunning > 0) {
            if (!poll) {
                m_ended.wait(lock, [&] { return m_helpersRunning == 0; });
                break;
            }
            if (m_ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_helpersRunning == 0; }))
                break;
            lock.unlock();
            if (poll())
                m_stopping.request_stop();
            lock.lock();
        }
    }

    // After every worker has ended: the first error, or whether the run went to its end.
    bool finish()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return !m_stopping.stop_requested();
    }

private:
    struct Stopper
    {
        std::stop_source* source;
        void operator()() const { source->request_stop(); }
    };

    const qsizetype m_count;
    const ParallelWork& m_work;
    std::stop_source m_stopping;
    std::stop_callback<Stopper> m_outerStop;
    std::atomic<qsizetype> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_helpersRunning = 0;
    qsizetype m_failedIndex = std::numeric_limits<qsizetype>::max();
    std::exception_ptr m_error;
};

} // namespace

bool parallelFor(qsizetype count, int workers, const ParallelWork& work, std::stop_token stop,
                 const std::function<bool()>& poll)
{
    Run run(count, work, std::move(stop));
    // No more threads than items: each takes one at least.
    const int threads = int(std::clamp<qsizetype>(std::min<qsizetype>(workers, count), 1, 1024));
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(threads - 1));
    for (int worker = 1; worker < threads; ++worker) {
        run.helperStarted();
        try {
            helpers.emplace_back([&run, worker] {
                run.drain(worker, {});
                run.helperEnded();
            });
        } catch (const std::system_error&) {
            run.helperEnded(); // no thread to be had: the others take its share
            break;
        }
    }
    run.drain(0, poll);
    run.waitForHelpers(poll);
    for (std::thread& helper : helpers)
        helper.join();
    return run.finish();
}

int forEachRange(qsizetype count, qsizetype minimumPerRange,
                 const std::function<void(int range, qsizetype begin, qsizetype end)>& work)
{
    const int ranges =
        int(std::clamp<qsizetype>(count / std::max<qsizetype>(minimumPerRange, 1), 1, parallelWorkers(4)));
    auto bounds = [&](qsizetype range) { return count * range / ranges; };
    std::vector<std::exception_ptr> errors(static_cast<size_t>(ranges));
    parallelFor(ranges, ranges, [&](qsizetype range, int, std::stop_token) {
        try {
            work(int(range), bounds(range), bounds(range + 1));
        } catch (...) {
            errors[size_t(range)] = std::current_exception();
        }
    });
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
    return ranges;
}

} // namespace quorvane
