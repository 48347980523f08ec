#include "HeldProcess.h"

#include "ChildProcess.h"
#include "HoldGuardian.h"

#include <algorithm>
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
    if (ended(before) || stopped(before))
        return std::nullopt;
    // Known to the guardian before it is stopped, so that no way this process ends leaves it so.
    HoldGuardian::held(pid);
    if (::kill(pid_t(pid), SIGSTOP) != 0) {
        HoldGuardian::released(pid);
        return std::nullopt;
    }
    HeldProcess held(pid);
    // The signal stops each thread once it is next scheduled, a moment apart: until every thread's
    // state says so, some may still be at work.
    for (;;) {
        const QByteArray threads = ChildProcess::threadStates(pid);
        if (ended(ChildProcess::stateOf(pid)) || threads.isEmpty())
            return std::nullopt;
        if (std::all_of(threads.cbegin(), threads.cend(), stopped))
            return held;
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
    if (!m_held)
        return;
    if (!isGone())
        ::kill(pid_t(m_pid), SIGCONT);
    HoldGuardian::released(m_pid);
    m_held = false;
}

} // namespace quorvane::test
