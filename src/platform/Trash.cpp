#include "platform/Trash.h"

#include "platform/FileDescriptor.h"
#include "platform/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

std::atomic<const Trash*> installedTrash{nullptr};

const FreedesktopTrash& freedesktopTrash()
{
    static const FreedesktopTrash trash;
    return trash;
}

std::error_code errnoCode(int value)
{
    return {value, std::generic_category()};
}

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

std::optional<struct stat> statusOf(const QString& path, bool followLink, std::error_code* error = nullptr)
{
    const QByteArray name = encoded(path);
    struct stat st
    {
    };
    if ((followLink ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0) {
        if (error)
            *error = errnoCode(errno);
        return std::nullopt;
    }
    return st;
}

// The path cleaned when it is an absolute one of a direct entry of a Trash's "files" folder.
std::optional<QString> trashEntry(const QString& path)
{
    const QString item = QDir::cleanPath(path);
    if (!path.startsWith(QLatin1Char('/')) || nameOf(parentOf(item)) != QLatin1String("files"))
        return std::nullopt;
    return item;
}

// mkdir(2) with mode 0700: none when made or already there, else the error.
std::error_code makeFolder(const QString& path)
{
    const QByteArray name = encoded(path);
    if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST)
        return {};
    return errnoCode(errno);
}

// A folder of ours to keep trashed items in: a real folder (not a link) owned by us.
bool isOwnFolder(const QString& path)
{
    const auto st = statusOf(path, false);
    return st && S_ISDIR(st->st_mode) && st->st_uid == ::getuid();
}

// Creates the folder and the missing ones above it, each readable by us alone.
std::error_code makeFolders(const QString& path)
{
    if (statusOf(path, true))
        return {};
    const QString parent = parentOf(path);
    if (parent != path) {
        if (const auto error = makeFolders(parent))
            return error;
    }
    return makeFolder(path);
}

// Makes the "files" and "info" folders of a Trash when they are missing.
std::error_code prepareTrash(const QString& trash)
{
    for (const char* name : {"files", "info"}) {
        const QString folder = joined(trash, QLatin1String(name));
        if (const auto error = makeFolder(folder))
            return error;
        const auto st = statusOf(folder, false);
        if (!st || !S_ISDIR(st->st_mode))
            return errnoCode(ENOTDIR);
    }
    return {};
}

// The device of a path, or of the nearest folder above it that exists.
std::optional<dev_t> deviceOfNearest(QString path)
{
    while (true) {
        if (const auto st = statusOf(path, true))
            return st->st_dev;
        if (path == QLatin1String("/"))
            return std::nullopt;
        path = parentOf(path);
    }
}

// The top folder (mount point) of the file system that holds `folder`.
QString topFolderOf(QString folder, dev_t device)
{
    while (folder != QLatin1String("/")) {
        const QString parent = parentOf(folder);
        const auto st = statusOf(parent, true);
        if (!st || st->st_dev != device)
            return folder;
        folder = parent;
    }
    return folder;
}

// The Trash at the top of a file system other than the home one.
std::optional<QString> volumeTrash(const QString& top, std::error_code& error)
{
    const QString uid = QString::number(::getuid());
    const QString shared = joined(top, QStringLiteral(".Trash"));
    if (const auto st = statusOf(shared, false); st && S_ISDIR(st->st_mode) && (st->st_mode & S_ISVTX)) {
        const QString own = joined(shared, uid);
        if (!makeFolder(own) && isOwnFolder(own) && !prepareTrash(own))
            return own;
    }
    const QString own = joined(top, QStringLiteral(".Trash-") + uid);
    if ((error = makeFolder(own)))
        return std::nullopt;
    if (!isOwnFolder(own)) {
        error = errnoCode(EPERM);
        return std::nullopt;
    }
    if ((error = prepareTrash(own)))
        return std::nullopt;
    return own;
}

// The name of the item inside the Trash: "photo.jpg", then "photo.2.jpg", "photo.3.jpg"
// (".bashrc.2" for a name without extension). The part before the extension is shortened where
// needed so that the info file's name ("<name>.trashinfo") still fits in NAME_MAX bytes.
QString trashedName(const QString& name, int counter)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot <= 0 ? name : name.left(dot);
    const QString extension = dot <= 0 ? QString() : name.mid(dot);
    const QString number = counter == 1 ? QString() : QLatin1Char('.') + QString::number(counter);
    constexpr qsizetype limit = NAME_MAX - 10; // room for ".trashinfo"
    while (stem.size() > 1 && QFile::encodeName(stem + number + extension).size() > limit) {
        stem.chop(1);
        if (stem.size() > 1 && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + number + extension;
}

std::error_code writeAll(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errnoCode(errno);
        }
        written += put;
    }
    return {};
}

} // namespace

const Trash& Trash::current()
{
    const Trash* trash = installedTrash.load();
    return trash ? *trash : freedesktopTrash();
}

void Trash::install(const Trash* trash)
{
    installedTrash.store(trash);
}

QString FreedesktopTrash::homeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!data.startsWith(QLatin1Char('/')))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return joined(QDir::cleanPath(data), QStringLiteral("Trash"));
}

QString FreedesktopTrash::infoPath(const QString& pathInTrash)
{
    const qsizetype slash = pathInTrash.lastIndexOf(QLatin1Char('/'));
    const QString trash = parentOf(parentOf(pathInTrash));
    return joined(joined(trash, QStringLiteral("info")),
                  pathInTrash.mid(slash + 1) + QStringLiteral(".trashinfo"));
}

QStringList FreedesktopTrash::itemFolders(const QString& path) const
{
    if (!path.startsWith(QLatin1Char('/')) || path == QLatin1String("/"))
        return {};
    const QString folder = parentOf(QDir::cleanPath(path));
    const auto device = deviceOfNearest(folder);
    if (!device)
        return {};
    const QString home = homeTrashFolder();
    if (deviceOfNearest(home) == device)
        return {joined(home, QStringLiteral("files"))};
    // The nearest existing folder decides the file system, as the item's own folder may be gone.
    QString existing = folder;
    while (!statusOf(existing, true) && existing != QLatin1String("/"))
        existing = parentOf(existing);
    const QString top = topFolderOf(existing, *device);
    const QString uid = QString::number(::getuid());
    return {joined(joined(joined(top, QStringLiteral(".Trash")), uid), QStringLiteral("files")),
            joined(joined(top, QStringLiteral(".Trash-") + uid), QStringLiteral("files"))};
}

void FreedesktopTrash::forgetItem(const QString& pathInTrash) const
{
    if (const auto item = trashEntry(pathInTrash))
        ::unlink(encoded(infoPath(*item)).constData());
}

std::optional<QString> FreedesktopTrash::originalPath(const QString& pathInTrash) const
{
    const auto item = trashEntry(pathInTrash);
    if (!item)
        return std::nullopt;
    const QString trash = parentOf(parentOf(*item));
    // An info file is a few short lines in a regular file; anything else is not one (and a named
    // pipe would hold the reading forever).
    const QString infoFile = infoPath(*item);
    constexpr off_t longest = 64 << 10;
    const auto status = statusOf(infoFile, false);
    QFile info(infoFile);
    if (!status || !S_ISREG(status->st_mode) || status->st_size > longest || !info.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool inGroup = false;
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('['))
            inGroup = text == "[Trash Info]";
        else if (inGroup && text.startsWith("Path=")) {
            const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(text.mid(5)));
            if (path.startsWith(QLatin1Char('/')))
                return QDir::cleanPath(path);
            // Relative to the top of the file system: $topdir/.Trash-$uid or $topdir/.Trash/$uid.
            QString top = parentOf(trash);
            if (nameOf(top) == QLatin1String(".Trash"))
                top = parentOf(top);
            else if (!nameOf(trash).startsWith(QLatin1String(".Trash-")))
                return std::nullopt;
            return QDir::cleanPath(joined(top, path));
        }
    }
    return std::nullopt;
}

std::optional<QString> FreedesktopTrash::moveToTrash(const QString& path, std::error_code& error) const
{
    error.clear();
    if (!path.startsWith(QLatin1Char('/')) || path == QLatin1String("/")) {
        error = errnoCode(EINVAL);
        return std::nullopt;
    }
    const QString item = QDir::cleanPath(path);
    if (!statusOf(item, false, &error))
        return std::nullopt;
    const QString folder = parentOf(item);
    const auto folderStatus = statusOf(folder, true, &error);
    if (!folderStatus)
        return std::nullopt;

    // The home Trash when it lives on the item's file system, else the Trash of that file system.
    QString trash = homeTrashFolder();
    QString recordedPath = item;
    if (deviceOfNearest(trash) == folderStatus->st_dev) {
        if ((error = makeFolders(trash)) || (error = prepareTrash(trash)))
            return std::nullopt;
    } else {
        const QString top = topFolderOf(folder, folderStatus->st_dev);
        const auto volume = volumeTrash(top, error);
        if (!volume)
            return std::nullopt;
        trash = *volume;
        recordedPath = top == QLatin1String("/") ? item.mid(1) : item.mid(top.size() + 1);
    }

    const QByteArray info =
        QByteArrayLiteral("[Trash Info]\nPath=") +
        QUrl::toPercentEncoding(recordedPath, QByteArrayLiteral("/")) + QByteArrayLiteral("\nDeletionDate=") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1() +
        QByteArrayLiteral("\n");
    const QString name = item.mid(item.lastIndexOf(QLatin1Char('/')) + 1);
    for (int counter = 1; counter <= 10000; ++counter) {
        const QString candidate = trashedName(name, counter);
        const QString infoFile =
            joined(joined(trash, QStringLiteral("info")), candidate + QStringLiteral(".trashinfo"));
        const QString target = joined(joined(trash, QStringLiteral("files")), candidate);
        // The info file reserves the name: whoever creates it first owns it.
        const QByteArray infoName = encoded(infoFile);
        FileDescriptor fd(
            ::open(infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isValid()) {
            if (errno == EEXIST)
                continue;
            error = errnoCode(errno);
            return std::nullopt;
        }
        if (statusOf(target, false)) {
            fd.close();
            ::unlink(infoName.constData());
            continue;
        }
        error = writeAll(fd.get(), info);
        if (const std::error_code closed = fd.close(); closed && !error)
            error = closed;
        if (!error)
            error = exclusiveRename(item, target);
        if (!error)
            return target;
        ::unlink(infoName.constData());
        if (error != std::errc::file_exists)
            return std::nullopt;
    }
    error = errnoCode(EEXIST);
    return std::nullopt;
}

} // namespace quorvane::platform
