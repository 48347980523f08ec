#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace quorvane::test {

// A process this one started, as Linux tells it (/proc/PID/stat).
struct ChildProcess
{
    qint64 pid = -1;
    // The state letter: R running, S waiting, T stopped, Z ended, …
    char state = 0;

    // The children of this process whose program's name begins with `name` (the kernel keeps the
    // first 15 characters of it).
    static QList<ChildProcess> named(const QByteArray& name);
    // The same among all the processes that descend from this one (the children of a service it
    // started, say), or from `ancestor` when one is given (a service started detached, which is no
    // descendant of this process).
    static QList<ChildProcess> descendantsNamed(const QByteArray& name, qint64 ancestor = 0);
    // Their process ids, those that have not ended.
    static QList<qint64> runningNamed(const QByteArray& name);
    // The state of a process; 0 when it is gone.
    static char stateOf(qint64 pid);
    // Whether the process holds `file` open (a path, compared once both are made canonical).
    static bool holdsOpen(qint64 pid, const QString& file);
    // Whether one of the process's threads is named `name` (the first 15 characters of it).
    static bool hasThreadNamed(qint64 pid, const QByteArray& name);
    // The processor time the process has used so far, in clock ticks; -1 when it is gone.
    static qint64 processorTicks(qint64 pid);
    // The bytes the process has read so far, from files, pipes and sockets alike (its read calls,
    // whether or not the disk was reached); -1 when it is gone.
    static qint64 bytesRead(qint64 pid);

    friend bool operator==(const ChildProcess&, const ChildProcess&) = default;
};

} // namespace quorvane::test
