/*
 * Accepts connections on a Unix socket from the event loop, without blocking it. A notifier on the
 * listening descriptor runs acceptAll(), which takes what the system has queued; take() checks the
 * peer of a new descriptor and wraps it in a QLocalSocket at the back of m_waiting, so the front
 * is the oldest. A connection leaves that list through release(), called by its reader, on its
 * deletion, or by drop() when its time or the room runs out. m_socket is -1 whenever nothing
 * listens, and the other methods go by that.
 */
#include "platform/network/LocalListener.h"

#include <QFile>
#include <QLocalSocket>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvane::platform {

// The limit is at least 1: with 0, take() would find the list full while empty and ask for the
// front of an empty vector.
LocalListener::LocalListener(int maxWaiting, std::chrono::milliseconds requestTime, QObject* parent)
    : QObject(parent)
    , m_maxWaiting(std::max(1, maxWaiting))
    , m_requestTime(requestTime)
{
    m_resume.setSingleShot(true);
    m_resume.setInterval(pauseTime);
    // The listener may have been closed since the pause began, so the notifier comes back only
    // with a live socket. Connections still queued then activate it at once.
    connect(&m_resume, &QTimer::timeout, this, [this] { m_notifier.setEnabled(isListening()); });
    connect(&m_notifier, &QSocketNotifier::activated, this, &LocalListener::acceptAll);
}

LocalListener::~LocalListener()
{
    close();
}

std::error_code LocalListener::listen(const QString& path)
{
    close();
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The name must leave room for its ending zero byte: with the 108 bytes of Linux's sun_path,
    // 107 bytes pass and 108 do not. An empty name gets the same error.
    if (name.isEmpty() || name.size() >= qsizetype(sizeof address.sun_path))
        return std::make_error_code(std::errc::filename_too_long);
    std::copy(name.begin(), name.end(), address.sun_path);
    // Reads errno before closing the descriptor, since close() may overwrite it.
    const auto failed = [](int fd) {
        const std::error_code error(errno, std::system_category());
        if (fd >= 0)
            ::close(fd);
        return error;
    };
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return failed(-1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(fd);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return failed(fd);
    // Nobody can connect before listen(), so the file is never open to others.
    if (::chmod(name.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // The error is taken before unlink(), which could replace errno.
        const std::error_code error = failed(fd);
        ::unlink(name.constData());
        return error;
    }
    m_socket = fd;
    m_path = path;
    m_notifier.setSocket(fd);
    m_notifier.setEnabled(true);
    return {};
}

// Can be called at any time and more than once, as listen() and the destructor do. The notifier
// lets go of the descriptor before it is closed, because the system may give the same number to
// the next file opened.
void LocalListener::close()
{
    m_resume.stop();
    m_notifier.setEnabled(false);
    m_notifier.setSocket(-1);
    if (m_socket < 0)
        return;
    ::close(m_socket);
    m_socket = -1;
    ::unlink(QFile::encodeName(m_path).constData());
    m_path.clear();
}

void LocalListener::release(QLocalSocket* socket)
{
    m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), socket), m_waiting.end());
}

void LocalListener::acceptAll()
{
    // The condition is read again on each turn because a slot run by take() or drop() may close
    // the listener.
    while (m_socket >= 0) {
        const int fd = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            take(fd);
            continue;
        }
        switch (errno) {
        case EAGAIN:
            return;
        case EINTR:
        case ECONNABORTED:
        case EPROTO:
            continue; // that connection went, not the listening socket
        case EMFILE:
        case ENFILE:
            // No descriptor left, which the system says before it looks for a connection: when one
            // is there, the connection that has waited longest makes way for it.
            if (!hasPending())
                return;
            if (!m_waiting.empty()) {
                drop(m_waiting.front(), Drop::crowded);
                continue;
            }
            break;
        case EBADF:
        case EINVAL:
        case ENOTSOCK:
        case EFAULT:
            close();
            emit lost();
            return;
        default:
            break;
        }
        // Nothing to free here (descriptors held elsewhere, or memory short): the connections wait
        // in the system's queue until the pause is over.
        m_notifier.setEnabled(false);
        m_resume.start();
        return;
    }
}

// A poll with a timeout of zero, which answers at once. Without it a full descriptor table would
// cost a waiting connection its place even when nobody new is there.
bool LocalListener::hasPending() const
{
    pollfd listening{m_socket, POLLIN, 0};
    return ::poll(&listening, 1, 0) > 0 && (listening.revents & POLLIN);
}

void LocalListener::take(int fd)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    // The kernel recorded these credentials when the peer connected, so they do not depend on
    // anything the peer sends.
    const bool known = ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (!known || peer.uid != ::geteuid()) {
        ::close(fd);
        emit refused(known ? std::optional<Peer>(Peer{peer.uid, peer.pid}) : std::nullopt);
        return;
    }
    // A peer that holds its connections open without sending must not lock the others out.
    if (m_waiting.size() >= std::size_t(m_maxWaiting))
        drop(m_waiting.front(), Drop::crowded);
    auto* socket = new QLocalSocket(this);
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        return;
    }
    m_waiting.push_back(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { release(socket); });
    // With the socket as its context, the timer goes when the socket is deleted. The search is
    // still needed: a released socket may live on with its reader, and its time no longer counts
    // here.
    QTimer::singleShot(m_requestTime, socket, [this, socket] {
        if (std::find(m_waiting.begin(), m_waiting.end(), socket) != m_waiting.end())
            drop(socket, Drop::timedOut);
    });
    // Comes last, when the socket is listed and timed, so that a slot may release or delete it
    // straight away.
    emit connected(socket);
}

// Leaves the list first, so slots of dropped() see waiting() without it. abort() gives the
// descriptor back at once, which acceptAll() relies on when it tries again, while the object
// itself lives until the event loop can delete it.
void LocalListener::drop(QLocalSocket* socket, Drop reason)
{
    release(socket);
    emit dropped(socket, reason);
    socket->abort();
    socket->deleteLater();
}

} // namespace quorvane::platform
