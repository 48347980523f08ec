#include "platform/FileStatus.h"

#include "platform/FileDescriptor.h"

#include <QFile>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {
std::atomic<const FileStatusReader*> installedReader{nullptr};

const LinuxFileStatusReader& linuxReader()
{
    static const LinuxFileStatusReader reader;
    return reader;
}
} // namespace

QDateTime FileStatus::creationDate() const
{
    return QDateTime::fromMSecsSinceEpoch(birthSeconds * 1000 + birthNanoseconds / 1000000, Qt::UTC);
}

QDateTime FileStatus::modificationDate() const
{
    return QDateTime::fromMSecsSinceEpoch(modificationSeconds * 1000 + modificationNanoseconds / 1000000,
                                          Qt::UTC);
}

const FileStatusReader& FileStatusReader::current()
{
    const FileStatusReader* reader = installedReader.load();
    return reader ? *reader : linuxReader();
}

void FileStatusReader::install(const FileStatusReader* reader)
{
    installedReader.store(reader);
}

std::vector<std::optional<FileStatus>> FileStatusReader::statuses(const QStringList& paths) const
{
    std::vector<std::optional<FileStatus>> result;
    result.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : paths)
        result.push_back(status(path));
    return result;
}

namespace {
// The folder of an absolute path and the name in it, when the path can be read relative to its
// folder with the same answer: not for a path ending in a slash, nor for "." or "..".
std::optional<std::pair<QStringView, QStringView>> folderAndName(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || !path.startsWith(QLatin1Char('/')) || slash == path.size() - 1)
        return std::nullopt;
    const QStringView name = QStringView(path).mid(slash + 1);
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    return std::pair{slash == 0 ? QStringView(path).left(1) : QStringView(path).left(slash), name};
}

std::optional<FileStatus> statusAt(int folder, const char* name)
{
    struct statx sx
    {
    };
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &sx) != 0)
        return std::nullopt;
    return LinuxFileStatusReader::fromStatx(sx);
}
} // namespace

std::optional<FileStatus> LinuxFileStatusReader::status(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    return statusAt(AT_FDCWD, QFile::encodeName(path).constData());
}

std::vector<std::optional<FileStatus>> LinuxFileStatusReader::statuses(const QStringList& paths) const
{
    std::vector<std::optional<FileStatus>> result;
    result.reserve(static_cast<size_t>(paths.size()));
    std::optional<QString> openedFolder; // the last folder opened, or tried (folder then invalid)
    FileDescriptor folder;
    for (const QString& path : paths) {
        const auto parts = folderAndName(path);
        if (parts && parts->first != openedFolder) {
            openedFolder = parts->first.toString();
            folder = FileDescriptor(
                ::open(QFile::encodeName(*openedFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        if (parts && folder.isValid())
            result.push_back(statusAt(folder.get(), QFile::encodeName(parts->second.toString()).constData()));
        else
            result.push_back(status(path));
    }
    return result;
}

FileStatus LinuxFileStatusReader::fromStatx(const struct ::statx& sx)
{
    FileStatus st;
    st.mode = sx.stx_mode;
    st.size = static_cast<std::int64_t>(sx.stx_size);
    st.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.inode = sx.stx_ino;
    st.linkCount = sx.stx_nlink;
    st.locked = (sx.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (sx.stx_attributes & STATX_ATTR_IMMUTABLE);
    st.modificationSeconds = sx.stx_mtime.tv_sec;
    st.modificationNanoseconds = sx.stx_mtime.tv_nsec;
    if (sx.stx_mask & STATX_BTIME) {
        st.birthSeconds = sx.stx_btime.tv_sec;
        st.birthNanoseconds = sx.stx_btime.tv_nsec;
    } else {
        st.birthSeconds = st.modificationSeconds;
        st.birthNanoseconds = st.modificationNanoseconds;
    }
    return st;
}

} // namespace quorvane::platform
