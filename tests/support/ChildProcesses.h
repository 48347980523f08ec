#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace quorvane::test {

// The processes this one started, for the tests that watch what a child program does.
struct ChildProcesses
{
    // The children still running (not ended) whose command name starts with `name` (the kernel keeps
    // the first 15 characters of a program's name).
    static QList<qint64> named(const QByteArray& name);
};

} // namespace quorvane::test
