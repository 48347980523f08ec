#include "platform/ChildProcess.h"

#include "platform/ChannelProcess.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>

namespace quorvane::platform {

namespace {

// Whether the process is ended or ending, as its first thread tells in /proc/PID/stat.
bool isEnding(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // pid (comm) state ppid pgrp session tty_nr tpgid flags … (the 31st field: pending signals)
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return true;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    constexpr qulonglong exiting = 0x4; // PF_EXITING
    const QByteArray state = fields.value(0);
    bool flagsRead = false;
    bool pendingRead = false;
    const qulonglong flags = fields.value(6).toULongLong(&flagsRead);
    const qulonglong pending = fields.value(28).toULongLong(&pendingRead);
    return !flagsRead || !pendingRead || state == "Z" || state == "X" || state == "x" ||
           (flags & exiting) != 0 || (pending & (qulonglong(1) << (SIGKILL - 1))) != 0;
}

} // namespace

ChildProcess::~ChildProcess()
{
    end();
}

ChildProcess::Start ChildProcess::start(const QByteArray& program, const QList<QByteArray>& arguments,
                                        const QList<QByteArray>& environment, std::chrono::milliseconds limit,
                                        const std::stop_token& stop)
{
    end();
    m_failure.clear();
    const ChannelProcess started = ChannelProcess::start(program, arguments, environment);
    if (started.pid < 0) {
        m_failure = QString::fromLocal8Bit(program) + QStringLiteral(": ") +
                    QString::fromLocal8Bit(std::strerror(started.error));
        return Start::failed;
    }
    m_pid = started.pid;
    m_socket = FileDescriptor(started.socket);
    QByteArray greeting;
    switch (channel().receive(greeting, 0, nullptr, QDeadlineTimer(limit), stop)) {
    case Channel::Exchange::done:
        return Start::ready;
    case Channel::Exchange::stopped:
        end();
        return Start::stopped;
    case Channel::Exchange::timedOut:
        end();
        m_failure = QStringLiteral("%1 was not ready within %2 ms")
                        .arg(QString::fromLocal8Bit(program))
                        .arg(qint64(limit.count()));
        return Start::timedOut;
    case Channel::Exchange::ended:
        break;
    }
    m_failure = QString::fromLocal8Bit(program) + QStringLiteral(" ") + end() +
                QStringLiteral(" before it was ready");
    return Start::failed;
}

bool ChildProcess::isGone() const
{
    if (m_pid < 0)
        return true;
    pollfd descriptor{m_socket.get(), POLLIN | POLLRDHUP, 0};
    if (::poll(&descriptor, 1, 0) != 0)
        return true;
    // The socket closes only once the last of its threads has ended, after the first.
    return isEnding(m_pid);
}

QString ChildProcess::end()
{
    if (m_pid < 0)
        return {};
    ::kill(m_pid, SIGKILL); // nothing when it has ended already: its status stays its own
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_socket = FileDescriptor();
    m_pid = -1;
    if (WIFSIGNALED(status)) {
        return QStringLiteral("ended on signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    }
    return QStringLiteral("ended with exit code %1").arg(WEXITSTATUS(status));
}

bool ChildProcess::greet()
{
    return Channel(Channel::childEnd).send({}) == Channel::Exchange::done;
}

} // namespace quorvane::platform
