#pragma once

#include <QtGlobal>
#include <optional>

namespace quorvane::test {

// A process held where it is: stopped (SIGSTOP) until it is let go (SIGCONT), at the latest when
// this ends, or, should this whole process end first without unwinding (QtTest's watchdog, say), when
// the guardian of the holds sees it gone (HoldGuardian). Held, it does nothing at all: whatever work
// it had under way is still under way when it is let go, whatever the machine's speed.
class HeldProcess
{
public:
    // Stops the process and waits until it is stopped; none when it is gone or already stopped (by
    // someone else, whose hold this one would end), or when it ends meanwhile.
    static std::optional<HeldProcess> hold(qint64 pid);

    HeldProcess(HeldProcess&& other) noexcept;
    // Lets its own process go on, and takes the other's.
    HeldProcess& operator=(HeldProcess&& other) noexcept;
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    // Lets the process go on, if it still lives.
    ~HeldProcess();

    qint64 pid() const { return m_pid; }
    // Whether the process has ended (reaped, or a zombie its parent has not reaped yet).
    bool isGone() const;
    // Lets it go on, once.
    void release();

private:
    explicit HeldProcess(qint64 pid)
        : m_pid(pid)
    {
    }

    qint64 m_pid = -1;
    bool m_held = true;
};

} // namespace quorvane::test
