#include "HeldProcess.h"

#include "ChildProcess.h"

#include <csignal>
#include <thread>
#include <utility>

namespace quorvane::test {

namespace {

bool ended(char state)
{
    return state == 0 || state == 'Z' || state == 'X';
}

bool stopped(char state)
{
    return state == 'T' || state == 't';
}

} // namespace

std::optional<HeldProcess> HeldProcess::hold(qint64 pid)
{
    const char before = ChildProcess::stateOf(pid);
    if (ended(before) || stopped(before) || ::kill(pid_t(pid), SIGSTOP) != 0)
        return std::nullopt;
    HeldProcess held(pid);
    // The signal is delivered once the process is next scheduled: until its state says so, it may
    // still be at work.
    for (;;) {
        const char state = ChildProcess::stateOf(pid);
        if (stopped(state))
            return held;
        if (ended(state))
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

HeldProcess::HeldProcess(HeldProcess&& other) noexcept
    : m_pid(other.m_pid)
    , m_held(std::exchange(other.m_held, false))
{
}

HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept
{
    if (this != &other) {
        release();
        m_pid = other.m_pid;
        m_held = std::exchange(other.m_held, false);
    }
    return *this;
}

HeldProcess::~HeldProcess()
{
    release();
}

bool HeldProcess::isGone() const
{
    return ended(ChildProcess::stateOf(m_pid));
}

void HeldProcess::release()
{
    if (m_held && !isGone())
        ::kill(pid_t(m_pid), SIGCONT);
    m_held = false;
}

} // namespace quorvane::test
