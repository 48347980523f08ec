#pragma once

// Small pieces shared by the conversion steps: the stop check they are handed, the reason for a
// source that cannot be read, and the file-system calls that never replace an existing item (the
// exclusive rename itself is platform::exclusiveRename).

#include "core/Path.h"
#include "execution/FailureReason.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QList>
#include <functional>

namespace quorvane {

// The executor's stop check: answers true once the user asked the run to stop.
using StopCheck = std::function<bool()>;

// sourceMissing when nothing stands at the source path any more, else other(code).
FailureReason unreadableSourceReason(const Path& source, int code);

// The source of a conversion step, opened the one way this program opens what it reads
// (platform::RegularFile): a named pipe, a socket or a device put at the source's name fails at
// once instead of holding the step up. A library that takes only a path is handed the result's
// procPath(), so that it reads this very file. Throws FileFailure with unreadableSourceReason.
platform::RegularFile openSource(const Path& source, int code);

// Removes a file, or a folder with everything in it. Errors are ignored.
void removeItemQuietly(const Path& path);

// Creates a new file at the path holding exactly the bytes; fails rather than overwrite. On a
// failure after creating the file, the partial file is removed. Returns 0 or the errno.
int writeNewFile(const Path& path, const QByteArray& bytes);
// The same with the bytes of the pieces one after the other.
int writeNewFile(const Path& path, const QList<QByteArray>& pieces);
// The same with the bytes that produce hands to the writer it is given, one piece after the other,
// as it makes them (pieces after a failed write are dropped).
int writeNewFile(const Path& path,
                 const std::function<void(const std::function<void(const QByteArray&)>&)>& produce);

} // namespace quorvane
