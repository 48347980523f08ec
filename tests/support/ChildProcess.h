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
    // The children of the process `parent` whose program's name begins with `name`.
    static QList<ChildProcess> childrenNamed(qint64 parent, const QByteArray& name);
    // The same among all the processes that descend from this one (the children of a service it
    // started, say), or from `ancestor` when one is given (a service started detached, which is no
    // descendant of this process).
    static QList<ChildProcess> descendantsNamed(const QByteArray& name, qint64 ancestor = 0);
    // Their process ids, those that have not ended.
    static QList<qint64> runningNamed(const QByteArray& name);
    // The ids of the processes one of whose arguments is `argument`, whoever started them: a process
    // started detached, say, which no longer descends from this one.
    static QList<qint64> withArgument(const QByteArray& argument);
    // The state of a process; 0 when it is gone.
    static char stateOf(qint64 pid);
    // The state of each of its threads; empty when it is gone.
    static QByteArray threadStates(qint64 pid);
    // Whether the process holds `file` open (a path, compared once both are made canonical).
    static bool holdsOpen(qint64 pid, const QString& file);
    // How many of the process's descriptors are open on `file`.
    static int descriptorsOn(qint64 pid, const QString& file);
    // The system call the process's first thread waits in (its number, SYS_poll say); -1 while it
    // runs, or once the process is gone.
    static int waitingSystemCall(qint64 pid);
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
