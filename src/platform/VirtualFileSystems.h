#pragma once

#include <QString>

namespace quorvane::platform {

// The file systems whose entries are the kernel's view of itself (proc, sysfs, devtmpfs, cgroup
// and the like): no one's files to tidy, whatever their path. Found by the file system's type,
// never by the path's text.
class VirtualFileSystems
{
public:
    // Whether the file system that holds `path` (followed if it is a link) is one of them. False
    // when the path cannot be read.
    static bool holds(const QString& path);
};

} // namespace quorvane::platform
