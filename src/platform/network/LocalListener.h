#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <optional>
#include <sys/types.h>
#include <system_error>
#include <vector>

class QLocalSocket;

namespace quorvane::platform {

// The listening end of a local socket for servers that take one request on each connection, from
// the processes of this user only. A connection from another user is closed at once (refused());
// the others are handed on (connected()) and watched while they send their request: each has a
// time to send it whole, and at most `maxWaiting` wait at once, the one that has waited longest
// making way for a new one. Running out of descriptors never ends the listening: the connection
// that has waited longest makes way, or, when none waits, taking connections pauses for a moment
// while they wait in the system's queue. Only a listening socket that fails for good is given up
// (lost()), so that a process that can no longer be reached knows it.
class LocalListener final : public QObject
{
    Q_OBJECT
public:
    enum class Drop
    {
        timedOut, // its request did not come whole in time
        crowded,  // it made way for a newer connection
    };

    // A peer that runs as another user.
    struct Peer
    {
        uid_t uid = 0;
        pid_t pid = 0;
        bool operator==(const Peer&) const = default;
    };

    // How long taking connections pauses when the process has no descriptor left for one.
    static constexpr std::chrono::milliseconds pauseTime{100};

    LocalListener(int maxWaiting, std::chrono::milliseconds requestTime, QObject* parent = nullptr);
    ~LocalListener() override;

    // How long a connection has, from its arrival, to send its request whole (for the connections
    // that come after).
    void setRequestTime(std::chrono::milliseconds time) { m_requestTime = time; }

    // Listens at the path, the socket file open to its owner only, after removing the one a process
    // that ended left there: the caller makes sure (by a lock) that nobody else listens there.
    std::error_code listen(const QString& path);
    // Stops listening and removes the socket file; the connections taken stay as they are.
    void close();
    bool isListening() const { return m_socket >= 0; }

    // The connections still sending their request, the one that has waited longest first.
    const std::vector<QLocalSocket*>& waiting() const { return m_waiting; }
    // Ends the watch over a waiting connection: its request is in, or the caller closes it itself.
    void release(QLocalSocket* socket);

signals:
    // A connection from a process of this user, now waiting for its request. It is a child of the
    // listener; the receiver deletes it once it is done with it.
    void connected(QLocalSocket* socket);
    // A waiting connection that the listener closes (then deletes): the last time it is seen.
    void dropped(QLocalSocket* socket, quorvane::platform::LocalListener::Drop reason);
    // A connection closed at once: its peer runs as another user, or cannot be told (none).
    void refused(std::optional<quorvane::platform::LocalListener::Peer> peer);
    // The listening socket failed for good and is closed: no connection will come any more.
    void lost();

private:
    void acceptAll();
    bool hasPending() const;
    void take(int fd);
    void drop(QLocalSocket* socket, Drop reason);

    int m_maxWaiting;
    std::chrono::milliseconds m_requestTime;
    int m_socket = -1;
    QString m_path;
    QSocketNotifier m_notifier{QSocketNotifier::Read};
    QTimer m_resume;
    std::vector<QLocalSocket*> m_waiting;
};

} // namespace quorvane::platform
