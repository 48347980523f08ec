/*
 * Reaches the assistant service through a Unix stream socket and starts its program when no one
 * answers. connect() prepares the folder and makes one attempt; if nobody was there it launches
 * the program detached and keeps trying until a connection, a harder error, the time limit or a
 * stop request. connector() wraps this into the function that an AssistantClient calls for each
 * exchange. No state is kept between calls, so every connection begins with a fresh attempt.
 */
#include "intelligence/assistant/AssistantEndpoint.h"

#include "platform/network/InstanceFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

namespace quorvane {

namespace {

using Clock = std::chrono::steady_clock;

enum class Attempt
{
    connected,
    nobody,  // no socket, or no one listening on it
    refused, // anything else: give up
};

Attempt tryConnect(const QByteArray& path, platform::FileDescriptor& socket)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The path must leave room for a terminating zero, which the zeroed address supplies: with the
    // 108 bytes of Linux, 107 bytes fit and 108 are refused.
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return Attempt::refused;
    std::copy(path.begin(), path.end(), address.sun_path);
    socket = platform::FileDescriptor(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.isValid())
        return Attempt::refused;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Attempt::connected;
    // Saved first, because closing the socket on the next line may change errno.
    const int error = errno;
    socket = platform::FileDescriptor();
    return error == ENOENT || error == ECONNREFUSED || error == EAGAIN ? Attempt::nobody : Attempt::refused;
}

} // namespace

QString AssistantEndpoint::defaultFolder()
{
    return platform::InstanceFolder::defaultPath();
}

QString AssistantEndpoint::socketPath(const QString& folder)
{
    return folder + QStringLiteral("/assistant.sock");
}

QString AssistantEndpoint::lockPath(const QString& folder)
{
    return folder + QStringLiteral("/assistant.lock");
}

QString AssistantEndpoint::program()
{
    const QString chosen = qEnvironmentVariable("QUORVANE_ASSISTANT");
    if (!chosen.isEmpty())
        return chosen;
    if (!QCoreApplication::instance())
        return {};
    const QString folder = QCoreApplication::applicationDirPath();
    if (!QDir::isAbsolutePath(folder))
        return {};
    const QString beside = folder + QStringLiteral("/quorvane-assistant");
    for (const QString& candidate : {beside, folder + QStringLiteral("/" QUORVANE_ASSISTANT_FROM_BIN)}) {
        if (QFileInfo(candidate).isExecutable())
            return QDir::cleanPath(candidate);
    }
    // Missing: starting it fails, and the assistant is unavailable.
    return beside;
}

platform::FileDescriptor AssistantEndpoint::connect(const QString& folder, const QString& program,
                                                    const std::stop_token& stop,
                                                    std::chrono::milliseconds startLimit)
{
    if (platform::InstanceFolder::prepare(folder))
        return {};
    const QByteArray path = QFile::encodeName(socketPath(folder));
    platform::FileDescriptor socket;
    Attempt attempt = tryConnect(path, socket);
    // Only `nobody` leads to a start. After `refused` the descriptor is invalid, so returning it
    // tells the caller that there is no connection.
    if (attempt != Attempt::nobody)
        return socket;
    if (!QProcess::startDetached(program, {QStringLiteral("--folder"), folder}))
        return {};
    const Clock::time_point deadline = Clock::now() + startLimit;
    // With the default limit of 10 seconds and sleeps of 20 ms, this makes at most about 500
    // attempts. A failed attempt leaves the descriptor invalid, so every way out of the loop can
    // return it.
    while (attempt == Attempt::nobody && !stop.stop_requested() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        attempt = tryConnect(path, socket);
    }
    return socket;
}

bool AssistantEndpoint::listens(const QString& folder)
{
    platform::FileDescriptor socket;
    return tryConnect(QFile::encodeName(socketPath(folder)), socket) == Attempt::connected;
}

AssistantClient::Connect AssistantEndpoint::connector(const QString& folder, const QString& program)
{
    // Folder and program are captured by value, so the function can outlive the arguments; the
    // start limit is the default one.
    return [folder, program](std::stop_token stop) { return connect(folder, program, stop); };
}

} // namespace quorvane
