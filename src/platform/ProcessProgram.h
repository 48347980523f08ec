#pragma once

#include <QString>

namespace quorvane::platform {

// The file name of the program that the process `pid` runs, as /proc/<pid>/exe names it: "dolphin"
// for /usr/bin/dolphin, and still "dolphin" once an upgrade has replaced that file. Empty when the
// process is gone or its program cannot be read (another user's process).
QString processProgram(quint32 pid);

} // namespace quorvane::platform
