#pragma once

#include <QString>

namespace quorvane::platform {

// Why the frames a peer sent are not a request the running instance takes.
enum class InstanceRequestError
{
    unknownVersion,  // the first frame is not the protocol line of a version this build speaks
    missingCommand,  // no frame after the protocol line
    unknownCommand,  // the command word is none of those known
    unexpectedPaths, // paths after a command that takes none
    noPaths,         // an opening request without any path
    tooManyPaths,    // more paths than a request may carry
    pathNotClean,    // a path that is not UTF-8 has an empty, "." or ".." part or ends with "/"
    pathHasNul,      // a path holds a NUL byte
    pathNotAbsolute, // a path does not start at the root
    pathTooLong,     // a path longer than the system lets a program open
};

// The reason in a log line, in French.
QString describe(InstanceRequestError error);

} // namespace quorvane::platform
