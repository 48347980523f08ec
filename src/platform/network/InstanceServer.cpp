#include "platform/network/InstanceServer.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QMutex>
#include <QSet>
#include <QTimer>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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

// A sender that closes without confirming its request.
QString gaveUp()
{
    return QStringLiteral("demande non confirmée, son expéditeur y a renoncé");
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
    const QByteArray lockPath = QFile::encodeName(InstanceFolder::lockPath(folder));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == EACCES) {
        // Made read-only by a mask that took the owner's write bit (by an earlier start): the folder
        // is ours, so the file's mode is put right and it is opened again.
        const int readable = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (readable >= 0) {
            ::fchmod(readable, 0600);
            ::close(readable);
            fd = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        }
    }
    if (fd < 0)
        return InstanceFolder::Error::cannotLock;
    // Whatever the mask, every later start must be able to open it for writing, as locking needs.
    ::fchmod(fd, 0600);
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
    , m_listener(new LocalListener(maxConnections, defaultRequestTimeout, this))
{
    connect(m_listener, &LocalListener::connected, this, &InstanceServer::accept);
    connect(m_listener, &LocalListener::dropped, this,
            [this](QLocalSocket* socket, LocalListener::Drop reason) {
                m_reading.erase(socket);
                logDropped(reason == LocalListener::Drop::timedOut
                               ? QStringLiteral("délai dépassé")
                               : QStringLiteral("trop de connexions ouvertes, la plus ancienne est fermée"));
            });
    connect(m_listener, &LocalListener::refused, this, [](std::optional<LocalListener::Peer> peer) {
        logDropped(
            peer ? QStringLiteral("pair d’un autre utilisateur, uid %1, pid %2").arg(peer->uid).arg(peer->pid)
                 : QStringLiteral("identité du pair illisible"));
    });
    connect(m_listener, &LocalListener::lost, this,
            [] { qWarning("Instance : le point de connexion est perdu, plus aucune demande ne viendra"); });
}

// The listener and its sockets go with QObject's destructor, once no signal reaches this server (nor
// touches the map that tracks them).
InstanceServer::~InstanceServer() = default;

void InstanceServer::setRequestTimeout(std::chrono::milliseconds timeout)
{
    m_requestTimeout = timeout;
    m_listener->setRequestTime(timeout);
}

std::optional<InstanceServer::ListenError> InstanceServer::listen()
{
    if (!claimedHere(m_folder))
        return ListenError::notClaimed;
    const QString path = InstanceFolder::socketPath(m_folder);
    if (const std::error_code error = m_listener->listen(path)) {
        qWarning("Instance : écoute impossible sur %s (%s)", qPrintable(path), error.message().c_str());
        return ListenError::cannotListen;
    }
    return std::nullopt;
}

bool InstanceServer::isListening() const
{
    return m_listener->isListening();
}

void InstanceServer::close()
{
    // The connections not taken yet go with the listening socket, their requests unread.
    m_listener->close();
    for (QLocalSocket* socket : std::vector<QLocalSocket*>(m_listener->waiting())) {
        forget(socket);
        socket->abort();
        socket->deleteLater();
    }
    // Those waiting for their confirmation go too, the confirmation unread if it came: their senders
    // learn that nobody carried the request out.
    std::vector<QLocalSocket*> held;
    for (const auto& entry : m_held)
        held.push_back(entry.first);
    m_held.clear();
    for (QLocalSocket* socket : held) {
        socket->abort();
        socket->deleteLater();
    }
}

void InstanceServer::accept(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        m_reading.erase(socket);
        m_held.erase(socket);
    });
    m_reading.emplace(socket, InstanceFrames(InstanceRequest::maxFrames, InstanceRequest::maxEncodedSize));
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        read(socket);
        readConfirmation(socket);
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
        // What came before the close is read first.
        read(socket);
        if (m_reading.count(socket))
            drop(socket, InstanceFrames::describe(InstanceFrames::Error::truncated));
        else
            giveUp(socket, gaveUp());
    });
    // Bytes may have come with the connection.
    if (socket->bytesAvailable() > 0)
        read(socket);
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
    // Nothing is done with the request before its sender, still waiting, confirms it: a sender that
    // gave up has said that the request was not answered.
    m_held.emplace(socket, Held{std::get<InstanceRequest>(std::move(decoded)), InstanceFrames(1, 64)});
    if (socket->state() != QLocalSocket::ConnectedState) {
        giveUp(socket, gaveUp());
        return;
    }
    socket->write(InstanceFrames::encode({InstanceRequest::receipt()}));
    socket->flush();
    QTimer::singleShot(m_confirmationTimeout, socket, [this, socket] {
        // A confirmation that came meanwhile (this process was held up, say) is read first.
        if (m_held.count(socket) && socket->state() == QLocalSocket::ConnectedState)
            socket->waitForReadyRead(0);
        giveUp(socket, QStringLiteral("demande non confirmée à temps"));
    });
}

void InstanceServer::readConfirmation(QLocalSocket* socket)
{
    const auto found = m_held.find(socket);
    if (found == m_held.end())
        return;
    InstanceFrames& frames = found->second.confirmation;
    frames.feed(socket->readAll());
    if (const auto error = frames.error()) {
        drop(socket, InstanceFrames::describe(*error));
        return;
    }
    if (!frames.isComplete())
        return;
    if (frames.payloads() != QList<QByteArray>{InstanceRequest::confirmation()}) {
        drop(socket, QStringLiteral("réponse inconnue au lieu de la confirmation"));
        return;
    }
    const InstanceRequest request = std::move(found->second.request);
    m_held.erase(found);
    // The close tells the sender that its confirmation was read.
    socket->disconnectFromServer();
    // A peer that does not close its end is not waited for.
    QTimer::singleShot(m_requestTimeout, socket, &QLocalSocket::abort);
    emit requestReceived(request);
}

void InstanceServer::giveUp(QLocalSocket* socket, const QString& reason)
{
    if (!m_held.count(socket))
        return;
    readConfirmation(socket);
    if (m_held.count(socket))
        drop(socket, reason);
}

void InstanceServer::forget(QLocalSocket* socket)
{
    m_reading.erase(socket);
    m_listener->release(socket);
}

void InstanceServer::drop(QLocalSocket* socket, const QString& reason)
{
    logDropped(reason);
    forget(socket);
    m_held.erase(socket);
    socket->abort();
    socket->deleteLater();
}

} // namespace quorvane::platform
