/*
 * Lends a decoder process to each request and keeps it afterwards for the next one. A request
 * takes an idle process of its allowance or a new one, starts it if need be, asks it with no lock
 * held, then gives it back. All threads share one store, whose mutex guards the idle processes,
 * their idle time and the record of the last failed start. A thread begun with the first process
 * kept ends those whose time has run out.
 */
#include "execution/images/DecoderProcesses.h"

#include "execution/images/DecoderProcess.h"

#include <QFile>
#include <QLoggingCategory>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(decoderLog, "quorvane.decoder")

using Clock = std::chrono::steady_clock;

// The idle processes kept for each allowance: one for the pictures read one after the other (a run,
// Quick Look), one more for a reader beside them; a burst of readers in parallel starts the others
// anew.
constexpr std::size_t keptIdle = 2;

class IdleProcesses
{
public:
    // The flag is set under the mutex so that endIdle() cannot miss it between its test and its
    // wait. The join comes after the lock is released, since endIdle() needs the mutex to return;
    // the processes still idle go with m_idle afterwards.
    ~IdleProcesses()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_closing = true;
        }
        m_changed.notify_all();
        if (m_ender.joinable())
            m_ender.join();
    }

    std::unique_ptr<DecoderProcess> take(qint64 allowance)
    {
        // Declared before the lock, so destroyed after it: the processes dropped here end once the
        // mutex is free.
        std::vector<std::unique_ptr<DecoderProcess>> gone;
        const std::lock_guard lock(m_mutex);
        auto& idle = m_idle[allowance];
        // The one given back last is taken first, which lets the others reach their time. Each is
        // checked again, as a process can die while idle.
        while (!idle.empty()) {
            Idle kept = std::move(idle.back());
            idle.pop_back();
            if (kept.process->isReusable())
                return std::move(kept.process);
            gone.push_back(std::move(kept.process));
        }
        // Not started yet: the caller sees that it is not reusable and starts it outside the lock.
        return std::make_unique<DecoderProcess>(allowance);
    }

    // A process not kept ends when the caller's pointer goes, outside the lock.
    void giveBack(std::unique_ptr<DecoderProcess>& process)
    {
        if (!process->isReusable())
            return;
        {
            const std::lock_guard lock(m_mutex);
            auto& idle = m_idle[process->allowance()];
            if (idle.size() >= keptIdle || m_closing)
                return;
            idle.push_back(Idle{std::move(process), Clock::now() + m_idleTime});
            if (!m_ender.joinable())
                m_ender = std::thread([this] { endIdle(); });
        }
        // The thread may be waiting without a deadline, or for a later one than this process has.
        m_changed.notify_all();
    }

    void setIdleTime(std::chrono::milliseconds time)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_idleTime = time;
            // Deadlines are only brought forward: with 20 s left, a new time of 5 s leaves 5 s,
            // one of 60 s leaves the 20 s.
            for (auto& [allowance, idle] : m_idle) {
                for (Idle& kept : idle)
                    kept.until = std::min(kept.until, Clock::now() + time);
            }
        }
        m_changed.notify_all();
    }

    // A start of the program (`program`, the file as it is now) that failed: the requests within
    // retryAfter are refused at once, unless the program is replaced meanwhile.
    void startFailed(const QString& why, const QString& program)
    {
        const std::lock_guard lock(m_mutex);
        // Starts under way in parallel can fail together: after a failure at 0 s, one at 3 s is
        // not logged again, but moves the end of the refusals from 10 s to 13 s.
        const bool fresh = !m_failedUntil || *m_failedUntil < Clock::now() || m_failedProgram != program;
        m_failedUntil = Clock::now() + DecoderProcesses::retryAfter;
        m_failedProgram = program;
        if (fresh)
            qCWarning(decoderLog, "The picture decoder could not be started: %ls", qUtf16Printable(why));
    }

    bool startFailedLately(const QString& program)
    {
        const std::lock_guard lock(m_mutex);
        return m_failedUntil && Clock::now() < *m_failedUntil && m_failedProgram == program;
    }

    void startSucceeded()
    {
        const std::lock_guard lock(m_mutex);
        m_failedUntil.reset();
    }

private:
    struct Idle
    {
        std::unique_ptr<DecoderProcess> process;
        Clock::time_point until;
    };

    // Ends each process once idle for its time: an idle decoder holds memory the desktop could use.
    void endIdle()
    {
        std::unique_lock lock(m_mutex);
        while (!m_closing) {
            std::vector<std::unique_ptr<DecoderProcess>> ending;
            std::optional<Clock::time_point> next;
            const auto now = Clock::now();
            for (auto& [allowance, idle] : m_idle) {
                for (auto kept = idle.begin(); kept != idle.end();) {
                    if (kept->until <= now) {
                        ending.push_back(std::move(kept->process));
                        kept = idle.erase(kept);
                        continue;
                    }
                    // The earliest deadline left, over all allowances.
                    next = next ? std::min(*next, kept->until) : kept->until;
                    ++kept;
                }
            }
            if (!ending.empty()) {
                lock.unlock();
                ending.clear(); // killed and reaped outside the lock
                lock.lock();
                // The lists may have changed while the lock was released, so they are gone through
                // again before any wait.
                continue;
            }
            if (next)
                m_changed.wait_until(lock, *next);
            else
                m_changed.wait(lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<qint64, std::vector<Idle>> m_idle;
    std::chrono::milliseconds m_idleTime = DecoderProcesses::idleTime;
    // Empty until a start fails, and again once one succeeds.
    std::optional<Clock::time_point> m_failedUntil;
    QString m_failedProgram;
    bool m_closing = false;
    std::thread m_ender;
};

// The decoder's program as it is now: its path, and which file stands there.
QString programNow()
{
    const QString path = DecoderProcess::program();
    struct stat status
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return path;
    // The inode and the modification time change when the program is replaced at the same path, so
    // an earlier failure no longer counts against it.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(path)
        .arg(status.st_ino)
        .arg(status.st_mtim.tv_sec)
        .arg(status.st_mtim.tv_nsec);
}

IdleProcesses& idleProcesses()
{
    static IdleProcesses processes;
    return processes;
}

} // namespace

PictureAnswer DecoderProcesses::ask(int file, const PictureRequest& request, qint64 allowance,
                                    const std::stop_token& stop)
{
    IdleProcesses& processes = idleProcesses();
    std::unique_ptr<DecoderProcess> process = processes.take(allowance);
    const bool started = process->isReusable();
    // Read before the start, so that a failure is recorded against the file that stood there
    // beforehand, not one installed meanwhile.
    const QString program = started ? QString() : programNow();
    if (!started && processes.startFailedLately(program)) {
        PictureAnswer answer;
        answer.failure = PictureAnswer::Failure::noDecoder;
        return answer;
    }
    if (!started) {
        if (!process->start(stop)) {
            PictureAnswer answer;
            answer.failure = PictureAnswer::Failure::stopped;
            // A start given up by the caller says nothing about the program: it is not recorded,
            // and other requests may still try.
            if (!stop.stop_requested()) {
                processes.startFailed(process->startFailure(), program);
                answer.failure = PictureAnswer::Failure::noDecoder;
            }
            return answer;
        }
        processes.startSucceeded();
    }
    PictureAnswer answer = process->ask(file, request, stop);
    // A process that ask() ended is not kept and goes with this pointer on return.
    processes.giveBack(process);
    return answer;
}

void DecoderProcesses::setIdleTime(std::chrono::milliseconds time)
{
    idleProcesses().setIdleTime(time);
}

} // namespace quorvane
