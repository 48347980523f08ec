#pragma once

#include <QByteArray>
#include <QList>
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
    // Their process ids, those that have not ended.
    static QList<qint64> runningNamed(const QByteArray& name);
    // The state of a process; 0 when it is gone.
    static char stateOf(qint64 pid);

    friend bool operator==(const ChildProcess&, const ChildProcess&) = default;
};

} // namespace quorvane::test
