#pragma once

#include <QByteArray>
#include <QList>
#include <sys/types.h>

namespace quorvane::platform {

// A child process started to work for this one over a socket pair: its descriptor 3 is one end, this
// process keeps the other. Nothing else of this process reaches it: its standard input is /dev/null,
// every other descriptor is closed, no signal is blocked. Started with posix_spawn, not fork(), since
// the caller may run many threads.
struct ChannelProcess
{
    // The child's end of the exchange.
    static constexpr int channel = 3;

    pid_t pid = -1;
    int socket = -1; // this process's end, close-on-exec
    int error = 0;   // the errno of what failed, when pid is -1

    // `arguments`: argv, its first the name the process goes by. `environment`: its variables, this
    // process's when empty.
    static ChannelProcess start(const QByteArray& program, const QList<QByteArray>& arguments,
                                const QList<QByteArray>& environment = {});
};

} // namespace quorvane::platform
