#include "platform/network/InstanceFolder.h"

#include "platform/network/InstanceHandOver.h"

#include <QFile>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

std::optional<InstanceFolder::Error> checkStatus(const struct stat& status)
{
    if (!S_ISDIR(status.st_mode))
        return InstanceFolder::Error::notAFolder;
    if (status.st_uid != ::geteuid())
        return InstanceFolder::Error::wrongOwner;
    if ((status.st_mode & 07777) != 0700)
        return InstanceFolder::Error::wrongMode;
    return std::nullopt;
}

} // namespace

QString InstanceFolder::defaultPath()
{
    QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!base.startsWith(QLatin1Char('/')))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QStringLiteral("/quorvane");
}

QString InstanceFolder::lockPath(const QString& folder)
{
    return folder + QStringLiteral("/instance.lock");
}

QString InstanceFolder::socketPath(const QString& folder)
{
    return folder + QStringLiteral("/instance.sock");
}

std::optional<InstanceFolder::Error> InstanceFolder::prepare(const QString& folder)
{
    const QByteArray path = encoded(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return Error::cannotCreate;
    // The folder is opened without following a link, then checked and set through that one
    // descriptor: what is set is what was checked, even if the path is swapped meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat status;
        if (::lstat(path.constData(), &status) == 0)
            return checkStatus(status);
        return Error::cannotCreate;
    }
    struct stat status;
    std::optional<Error> error;
    if (::fstat(fd, &status) != 0) {
        error = Error::cannotCreate;
    } else if (S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 07777) != 0700) {
        // Ours but open to others (the mask of the process, or a mode left by hand): closed, then
        // read again.
        if (::fchmod(fd, 0700) != 0 || ::fstat(fd, &status) != 0)
            error = Error::wrongMode;
    }
    ::close(fd);
    if (error)
        return error;
    return checkStatus(status);
}

std::optional<InstanceFolder::Error> InstanceFolder::check(const QString& folder)
{
    struct stat status;
    if (::lstat(encoded(folder).constData(), &status) != 0)
        return std::nullopt;
    return checkStatus(status);
}

bool InstanceFolder::isClaimed(const QString& folder)
{
    return InstanceHandOver::isLocked(encoded(lockPath(folder)).toStdString());
}

QString InstanceFolder::describe(Error error)
{
    switch (error) {
    case Error::cannotCreate:
        return QStringLiteral("le dossier ne peut pas être créé");
    case Error::notAFolder:
        return QStringLiteral("ce n’est pas un dossier");
    case Error::wrongOwner:
        return QStringLiteral("le dossier appartient à un autre utilisateur");
    case Error::wrongMode:
        return QStringLiteral("le dossier n’a pas le mode 0700");
    case Error::cannotLock:
        return QStringLiteral("le verrou ne peut pas être pris");
    }
    return {};
}

} // namespace quorvane::platform
