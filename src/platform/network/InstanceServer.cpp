#include "platform/network/InstanceServer.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// The folders whose lock this process holds.
QMutex claimedMutex;
QSet<QString> claimedFolders;

QString normalized(const QString& folder)
{
    return QDir::cleanPath(folder);
}

bool claimedHere(const QString& folder)
{
    const QMutexLocker locker(&claimedMutex);
    return claimedFolders.contains(normalized(folder));
}

void logDropped(const QString& reason)
{
    qWarning("Instance : connexion abandonnée (%s)", qPrintable(reason));
}

} // namespace

std::variant<InstanceServer::Role, InstanceFolder::Error> InstanceServer::claim(const QString& folder)
{
    if (const auto error = InstanceFolder::prepare(folder))
        return *error;
    const int fd = ::open(QFile::encodeName(InstanceFolder::lockPath(folder)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return InstanceFolder::Error::cannotLock;
    // An open-file lock: bound to this open file rather than to the process, so that it conflicts
    // within the process as well, and can be probed without taking it (InstanceFolder::isClaimed).
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EAGAIN || error == EACCES)
            return Role::secondary;
        return InstanceFolder::Error::cannotLock;
    }
    // The descriptor is kept open on purpose until the process ends: closing it would release the lock.
    const QMutexLocker locker(&claimedMutex);
    claimedFolders.insert(normalized(folder));
    return Role::primary;
}

InstanceServer::InstanceServer(const QString& folder, QObject* parent)
    : QObject(parent)
    , m_folder(folder)
    , m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(maxConnections);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer()
{
    // The sockets go with the server; they must not outlive the map that tracks them.
    delete m_server;
}

std::optional<InstanceServer::ListenError> InstanceServer::listen()
{
    if (!claimedHere(m_folder))
        return ListenError::notClaimed;
    const QString path = InstanceFolder::socketPath(m_folder);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
        qWarning("Instance : l’ancien point de connexion %s ne peut pas être retiré (%s)", qPrintable(path),
                 strerror(errno));
        return ListenError::cannotListen;
    }
    if (!m_server->listen(path)) {
        qWarning("Instance : écoute impossible sur %s (%s)", qPrintable(path),
                 qPrintable(m_server->errorString()));
        return ListenError::cannotListen;
    }
    return std::nullopt;
}

bool InstanceServer::isListening() const
{
    return m_server->isListening();
}

void InstanceServer::close()
{
    // The connections not taken yet go with the listening socket.
    m_server->close();
    for (QLocalSocket* socket : std::vector<QLocalSocket*>(m_arrivals)) {
        forget(socket);
        socket->abort();
        socket->deleteLater();
    }
}

void InstanceServer::accept()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });

        struct ucred peer = {};
        socklen_t size = sizeof peer;
        if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
            logDropped(QStringLiteral("identité du pair illisible"));
            socket->abort();
            continue;
        }
        if (peer.uid != ::geteuid()) {
            logDropped(
                QStringLiteral("pair d’un autre utilisateur, uid %1, pid %2").arg(peer.uid).arg(peer.pid));
            socket->abort();
            continue;
        }
        // A peer that holds its connections open without sending must not lock the others out: the
        // one that has waited longest makes way.
        if (m_reading.size() >= std::size_t(maxConnections))
            drop(m_arrivals.front(),
                 QStringLiteral("trop de connexions ouvertes, la plus ancienne est fermée"));

        m_reading.emplace(socket,
                          InstanceFrames(InstanceRequest::maxFrames, InstanceRequest::maxEncodedSize));
        m_arrivals.push_back(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            if (m_reading.count(socket))
                drop(socket, InstanceFrames::describe(InstanceFrames::Error::truncated));
        });
        QTimer::singleShot(m_requestTimeout, socket, [this, socket] {
            if (m_reading.count(socket))
                drop(socket, QStringLiteral("délai dépassé"));
            else
                socket->abort();
        });
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            read(socket);
    }
}

void InstanceServer::read(QLocalSocket* socket)
{
    const auto found = m_reading.find(socket);
    if (found == m_reading.end())
        return;
    InstanceFrames& frames = found->second;
    frames.feed(socket->readAll());
    if (const auto error = frames.error()) {
        drop(socket, InstanceFrames::describe(*error));
        return;
    }
    if (!frames.isComplete())
        return;
    auto decoded = InstanceRequest::fromFrames(frames.payloads());
    if (const auto* error = std::get_if<InstanceRequestError>(&decoded)) {
        drop(socket, describe(*error));
        return;
    }
    forget(socket);
    // Written before the request is acted on: an instance that ends next still has answered.
    socket->write(InstanceFrames::encode({InstanceRequest::acknowledgement()}));
    socket->flush();
    socket->disconnectFromServer();
    emit requestReceived(std::get<InstanceRequest>(decoded));
}

void InstanceServer::forget(QLocalSocket* socket)
{
    m_reading.erase(socket);
    m_arrivals.erase(std::remove(m_arrivals.begin(), m_arrivals.end(), socket), m_arrivals.end());
}

void InstanceServer::drop(QLocalSocket* socket, const QString& reason)
{
    logDropped(reason);
    forget(socket);
    socket->abort();
    socket->deleteLater();
}

} // namespace quorvane::platform
