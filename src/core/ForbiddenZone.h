#pragma once

#include <QHashFunctions>

namespace quorvane {

// Places a plan may not touch.
enum class ForbiddenZone
{
    appBundle,
    gitRepository,
    package,
    systemFiles, // a virtual file system (proc, sysfs, devtmpfs, cgroup and the like)
    specialFile  // a device node, a FIFO or a socket, or a link to one
};

} // namespace quorvane
