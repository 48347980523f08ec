#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quorvane::test {

// A process's memory as Linux counts it (/proc/PID/status), for the tests that bound what a piece of
// work costs.
struct ProcessMemory
{
    // A field of the process's status in bytes (VmHWM: the peak resident memory; VmRSS: what it
    // holds now); -1 when it cannot be read.
    static qint64 of(qint64 pid, const QByteArray& field = "VmHWM");
    // A field of the process's status as it is written (Threads: the threads it runs); -1 when it
    // cannot be read.
    static qint64 number(qint64 pid, const QByteArray& field);
    // Starts the process's peak memory (VmHWM) again from what it holds now.
    static bool resetPeak(qint64 pid);
    // The bytes of the memory files (memfd_create) the process holds open, which no field of its
    // status counts unless it maps them; -1 when they cannot be read.
    static qint64 memoryFiles(qint64 pid);
};

} // namespace quorvane::test
