#pragma once

// Small pieces shared by the conversion steps: the stop check they are handed, the reason for a
// source that cannot be read, and the file-system calls that never replace an existing item (the
// exclusive rename itself is platform::exclusiveRename).

#include "core/Path.h"
#include "execution/FailureReason.h"

#include <QByteArray>
#include <functional>

namespace quorvane {

// The executor's stop check: answers true once the user asked the run to stop.
using StopCheck = std::function<bool()>;

// sourceMissing when nothing stands at the source path any more, else other(code).
FailureReason unreadableSourceReason(const Path& source, int code);

// Removes a file, or a folder with everything in it. Errors are ignored.
void removeItemQuietly(const Path& path);

// Creates a new file at the path holding exactly the bytes; fails rather than overwrite. On a
// failure after creating the file, the partial file is removed. Returns 0 or the errno.
int writeNewFile(const Path& path, const QByteArray& bytes);

} // namespace quorvane
