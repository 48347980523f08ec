#include "HeldDecoder.h"

#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <thread>
#include <utility>

namespace quorvane::test {

namespace {

constexpr const char* decoderName = "quorvane-decode-pictures";

// Waits until the process is stopped, or gone; false when it is gone.
bool waitStopped(qint64 pid)
{
    for (;;) {
        const char state = ChildProcess::stateOf(pid);
        if (state == 'T' || state == 't')
            return true;
        if (state == 0 || state == 'Z' || state == 'X')
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

std::optional<HeldDecoder> HeldDecoder::hold(const QString& file, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    do {
        for (const ChildProcess& decoder : ChildProcess::descendantsNamed(decoderName)) {
            if (decoder.state == 'Z' || decoder.state == 'T' || !ChildProcess::holdsOpen(decoder.pid, file))
                continue;
            if (::kill(pid_t(decoder.pid), SIGSTOP) != 0 || !waitStopped(decoder.pid))
                continue;
            // Still holding the file once stopped: its answer is not made.
            if (ChildProcess::holdsOpen(decoder.pid, file))
                return HeldDecoder(decoder.pid);
            ::kill(pid_t(decoder.pid), SIGCONT);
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
            waitStopped(decoder.pid))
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
