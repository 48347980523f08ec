#pragma once

#include <QtGlobal>

namespace quorvane::test {

// The last resort of the processes a test holds (HeldProcess): a process of its own, started with the
// first hold, that lets go (SIGCONT) every process still held once this one has gone, however it went
// (QtTest's watchdog, a sanitizer's report, a kill: nothing that unwinds the test's stack and lets its
// holds go), so that no held process is left stopped for good. It learns of each hold and each release over a
// socket, and of this process's end by that socket's end.
class HoldGuardian
{
public:
    // Tells it that the process is held; false when no guardian could be started.
    static bool held(qint64 pid);
    // Tells it that the process was let go.
    static void released(qint64 pid);
};

} // namespace quorvane::test
