#include "ModelStore.h"

#include "Receiver.h"
#include "platform/FileDescriptor.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <nettle/sha2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace quorvane {

namespace {

bool itemExists(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Writes what the system holds of the item (a file's bytes, a folder's entries) to the disk.
bool synced(const QString& path)
{
    const platform::FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    return fd.isValid() && ::fsync(fd.get()) == 0;
}

constexpr qint64 replyBufferSize = 4 << 20;

// Reads of 1 MiB: nothing of a model file is held in memory beyond one of them.
constexpr size_t digestReadSize = 1 << 20;

} // namespace

const char* ModelStore::Failure::what() const noexcept
{
    switch (reason) {
    case Reason::notEnoughSpace:
        return "not enough space for the model file";
    case Reason::unreachable:
        return "no source delivered the model file";
    case Reason::noConnection:
        return "no source of the model file could be reached";
    case Reason::refused:
        return "the source refused the model file";
    case Reason::corrupted:
        return "the model file's digest is wrong";
    case Reason::inProgress:
        return "the model file is being downloaded elsewhere";
    case Reason::notWritten:
        return "the model file could not be written";
    }
    return "model store failure";
}

ModelStore::ModelStore(QString directory, Configuration configuration, FreeSpace freeSpace)
    : m_directory(std::move(directory))
    , m_configuration(configuration)
    , m_freeSpace(std::move(freeSpace))
{
}

std::optional<qint64> ModelStore::availableSpace(const QString& folder)
{
    struct statvfs volume;
    if (::statvfs(QFile::encodeName(folder).constData(), &volume) != 0)
        return std::nullopt;
    return qint64(volume.f_bavail) * qint64(volume.f_frsize);
}

QString ModelStore::url(const ModelFile& file) const
{
    return m_directory + QLatin1Char('/') + file.name;
}

bool ModelStore::isInstalled(const ModelFile& file) const
{
    return itemExists(url(file));
}

QString ModelStore::partialPath(const ModelFile& file) const
{
    return url(file) + QLatin1Char('.') + file.sha256.left(8) + QStringLiteral(".partial");
}

QString ModelStore::lockPath(const ModelFile& file) const
{
    return url(file) + QStringLiteral(".lock");
}

qint64 ModelStore::fileSize(const QString& path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return 0;
    return status.st_size;
}

qint64 ModelStore::receivedBytes(const ModelFile& file) const
{
    return fileSize(partialPath(file));
}

qint64 ModelStore::missingBytes(const QList<ModelFile>& files) const
{
    qint64 needed = 0;
    for (const ModelFile& file : files) {
        if (!isInstalled(file))
            needed += file.size - receivedBytes(file);
    }
    // A folder that does not exist yet will be made on the volume of its nearest existing ancestor.
    QString folder = QDir::cleanPath(m_directory);
    while (!itemExists(folder) && folder.count(QLatin1Char('/')) >= 2)
        folder = folder.left(folder.lastIndexOf(QLatin1Char('/')));
    const std::optional<qint64> free = m_freeSpace ? m_freeSpace(folder) : std::nullopt;
    if (!free)
        return 0;
    return std::max<qint64>(0, needed - *free);
}

void ModelStore::ensure(const ModelFile& file, const Progress& progress, const Verifying& verifying,
                        std::stop_token stop) const
{
    const QString final = url(file);
    if (itemExists(final))
        return;
    if (const qint64 missing = missingBytes({file}); missing != 0)
        throw Failure::notEnoughSpace(missing);
    if (!QDir().mkpath(m_directory))
        throw Failure(Failure::Reason::notWritten);

    // Held until this function returns or throws, the digest included: the descriptor closes on
    // every way out, which releases the lock.
    const platform::FileDescriptor lock(
        ::open(QFile::encodeName(lockPath(file)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!lock.isValid())
        throw Failure(Failure::Reason::notWritten);
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw Failure(Failure::Reason::inProgress);
        throw Failure(Failure::Reason::notWritten);
    }
    // Another download finished while this one waited for the lock.
    if (itemExists(final))
        return;

    double shown = -1;
    const Progress forward = [&](double fraction) {
        if (fraction > shown) {
            shown = fraction;
            if (progress)
                progress(fraction);
        }
    };

    const QString partial = partialPath(file);
    Attempt last = fileSize(partial) == file.size ? Attempt::complete : Attempt::cut;
    for (const QUrl& source : file.sources) {
        if (last == Attempt::complete)
            break;
        if (stop.stop_requested())
            throw Cancelled();
        last = download(source, file, forward, stop);
    }
    if (stop.stop_requested())
        throw Cancelled();
    switch (last) {
    case Attempt::complete:
        break;
    case Attempt::noConnection:
        throw Failure(Failure::Reason::noConnection);
    case Attempt::refused:
        throw Failure(Failure::Reason::refused);
    case Attempt::cut:
        throw Failure(Failure::Reason::unreachable);
    }

    if (verifying)
        verifying();
    const std::optional<QString> digest = ModelStore::digest(partial, stop);
    // A stop during the check ends it between two reads, the partial file kept whole for the next
    // start.
    if (stop.stop_requested())
        throw Cancelled();
    if (!digest || *digest != file.sha256.toLower()) {
        QFile::remove(partial);
        throw Failure(Failure::Reason::corrupted);
    }
    // On the disk before it takes its final name, and the name on the disk after: a power cut never
    // leaves an incomplete file under the final name.
    if (!synced(partial))
        throw Failure(Failure::Reason::notWritten);
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(final).constData()) != 0)
        throw Failure(Failure::Reason::notWritten);
    synced(m_directory);
}

bool ModelStore::removeIfDamaged(const ModelFile& file) const
{
    const QString final = url(file);
    const std::optional<QString> digest = ModelStore::digest(final);
    if (!digest || *digest == file.sha256.toLower())
        return false;
    return QFile::remove(final);
}

ModelStore::Attempt ModelStore::download(const QUrl& source, const ModelFile& file, const Progress& progress,
                                         const std::stop_token& stop) const
{
    const QString partial = partialPath(file);
    qint64 have = fileSize(partial);
    if (have > file.size) {
        QFile::remove(partial);
        have = 0;
    }

    QNetworkRequest request(source);
    request.setTransferTimeout(int(m_configuration.timeout.count()));
    if (have > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + '-');

    // A network access of its own for each attempt, gone with it: nothing is shared between
    // downloads, and nothing (cookies, cache, connections) outlives one.
    QNetworkAccessManager network;
    Receiver receiver(partial, have, file.size, progress);
    QEventLoop wait;
    receiver.done = [&wait] { wait.quit(); };
    QNetworkReply* reply = network.get(request);
    // The network access stops reading from the socket while this much waits to be written, so a
    // disk slower than the network never piles the file up in memory.
    reply->setReadBufferSize(replyBufferSize);
    receiver.follow(reply);
    {
        // Stopping the calling task stops the transfer, which ends the wait.
        const std::stop_callback onStop(
            stop, [reply] { QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection); });
        if (!receiver.hasEnded())
            wait.exec();
    }
    delete reply;

    if (receiver.couldNotWrite()) {
        if (const qint64 missing = missingBytes({file}); missing != 0)
            throw Failure::notEnoughSpace(missing);
        throw Failure(Failure::Reason::notWritten);
    }
    if (fileSize(partial) == file.size)
        return Attempt::complete;
    switch (receiver.ending()) {
    case Receiver::Ending::noConnection:
        return Attempt::noConnection;
    case Receiver::Ending::refused:
        return Attempt::refused;
    case Receiver::Ending::running:
    case Receiver::Ending::cut:
        break;
    }
    return Attempt::cut;
}

std::optional<QString> ModelStore::digest(const QString& path, const std::stop_token& stop)
{
    const platform::FileDescriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    sha256_ctx context;
    sha256_init(&context);
    std::unique_ptr<char[]> buffer(new char[digestReadSize]);
    for (;;) {
        if (stop.stop_requested())
            return std::nullopt;
        const ssize_t n = ::read(fd.get(), buffer.get(), digestReadSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (n == 0)
            break;
        sha256_update(&context, size_t(n), reinterpret_cast<const uint8_t*>(buffer.get()));
    }
    uint8_t value[SHA256_DIGEST_SIZE];
    sha256_digest(&context, SHA256_DIGEST_SIZE, value);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(value), SHA256_DIGEST_SIZE).toHex());
}

} // namespace quorvane
