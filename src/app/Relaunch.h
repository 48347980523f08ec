#pragma once

#include <QString>

namespace quorvane {

// Starting the application again once this process has ended (after a change of interface
// language): a detached shell polls every 0.1 s until the process `pid` is gone, so that the
// single-instance lock and socket are free, then becomes `program` through exec. The caller then
// asks the application to quit, which waits for a tidy or an undo under way.
class Relaunch
{
public:
    Relaunch() = delete;

    // The shell's script: the program comes as $0 and the process id as $1, both quoted, so a path
    // with spaces stays one argument.
    static const QString script;

    // Whether the waiting shell started.
    static bool start(const QString& program, qint64 pid);
};

} // namespace quorvane
