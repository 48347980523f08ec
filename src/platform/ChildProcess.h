#pragma once

#include "platform/Channel.h"
#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <stop_token>
#include <sys/types.h>

namespace quorvane::platform {

// A program started to work for this one over a socket pair (ChannelProcess: its descriptor 3 is one
// end, nothing else of this process reaches it), ready once it greets, ended by this side with SIGKILL
// and reaped. For the child processes that read what this program did not make: each holds itself to
// its limits (OwnMemoryLimit) before it greets, and a stop, a deadline or a broken exchange ends it at
// once, whatever it is doing. The child's side: greet(), then frames over Channel(Channel::childEnd).
class ChildProcess
{
public:
    enum class Start
    {
        ready,
        failed, // it could not be started, or ended before its greeting: failure() says why
        stopped,
        timedOut,
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // `arguments`: argv, its first the name the process goes by; `environment`: its variables, this
    // process's when empty. Waits at most `limit` for the greeting. Anything but ready leaves no process.
    Start start(const QByteArray& program, const QList<QByteArray>& arguments,
                const QList<QByteArray>& environment, std::chrono::milliseconds limit,
                const std::stop_token& stop = {});

    bool isRunning() const { return m_pid >= 0; }
    pid_t pid() const { return m_pid; }
    // This process's end of the exchange (only while it runs).
    Channel channel() const { return Channel(m_socket.get()); }

    // Whether it has gone or is going, killed from outside: its end of the socket closed, or its first
    // thread tells it is ending (a zombie whose other threads may still hold its files, PF_EXITING, or a
    // kill not yet taken).
    bool isGone() const;

    // Kills and reaps it; how it ended (empty when none ran).
    QString end();

    // Why the last start failed, in words for a log.
    QString failure() const { return m_failure; }

    // The child's greeting, sent once it is ready.
    static bool greet();

private:
    pid_t m_pid = -1;
    FileDescriptor m_socket;
    QString m_failure;
};

} // namespace quorvane::platform
