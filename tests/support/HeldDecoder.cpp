#include "HeldDecoder.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <QHash>
#include <algorithm>
#include <csignal>
#include <thread>
#include <unistd.h>
#include <utility>

namespace quorvane::test {

namespace {

constexpr const char* decoderName = "quorvane-decode-pictures";

// Waits until every thread of the process is stopped (each stops on its own, a moment apart); false
// when the process is gone, or not stopped by the deadline.
bool waitStopped(qint64 pid, const QDeadlineTimer& deadline)
{
    for (;;) {
        const QByteArray states = ChildProcess::threadStates(pid);
        const char state = ChildProcess::stateOf(pid);
        if (states.isEmpty() || state == 0 || state == 'Z' || state == 'X')
            return false;
        if (std::all_of(states.cbegin(), states.cend(), [](char thread) { return thread == 'T'; }))
            return true;
        if (deadline.hasExpired())
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

std::optional<HeldDecoder> HeldDecoder::hold(const QString& file, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    const qint64 ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const qint64 workTicks = std::max<qint64>(1, (qint64(work.count()) * ticksPerSecond + 999) / 1000);
    // The processor time of each decoder when it was first seen holding the file.
    QHash<qint64, qint64> seenAt;
    do {
        for (const ChildProcess& decoder : ChildProcess::descendantsNamed(decoderName)) {
            if (decoder.state == 'Z' || decoder.state == 'T' || !ChildProcess::holdsOpen(decoder.pid, file)) {
                seenAt.remove(decoder.pid);
                continue;
            }
            const qint64 ticks = ChildProcess::processorTicks(decoder.pid);
            const qint64 since = seenAt.value(decoder.pid, -1);
            if (since < 0)
                seenAt.insert(decoder.pid, ticks);
            if (since < 0 || ticks - since < workTicks)
                continue;
            if (::kill(pid_t(decoder.pid), SIGSTOP) != 0)
                continue;
            // Still holding the file once stopped: its answer is not made.
            if (waitStopped(decoder.pid, deadline) && ChildProcess::holdsOpen(decoder.pid, file))
                return HeldDecoder(decoder.pid);
            ::kill(pid_t(decoder.pid), SIGCONT);
            seenAt.remove(decoder.pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (!deadline.hasExpired());
    return std::nullopt;
}

std::vector<HeldDecoder> HeldDecoder::holdIdle()
{
    std::vector<HeldDecoder> held;
    for (const ChildProcess& decoder : ChildProcess::descendantsNamed(decoderName)) {
        if (decoder.state != 'Z' && decoder.state != 'T' && ::kill(pid_t(decoder.pid), SIGSTOP) == 0 &&
            waitStopped(decoder.pid, QDeadlineTimer(std::chrono::seconds(10))))
            held.push_back(HeldDecoder(decoder.pid));
    }
    return held;
}

HeldDecoder::HeldDecoder(HeldDecoder&& other) noexcept
    : m_pid(other.m_pid)
    , m_held(std::exchange(other.m_held, false))
{
}

HeldDecoder::~HeldDecoder()
{
    release();
}

bool HeldDecoder::isGone() const
{
    const char state = ChildProcess::stateOf(m_pid);
    return state == 0 || state == 'Z' || state == 'X';
}

void HeldDecoder::release()
{
    if (m_held && !isGone())
        ::kill(pid_t(m_pid), SIGCONT);
    m_held = false;
}

} // namespace quorvane::test
