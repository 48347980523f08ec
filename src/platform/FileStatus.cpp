#include "platform/FileStatus.h"

#include <QFile>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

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

std::optional<FileStatus> LinuxFileStatusReader::status(const QString& path) const
{
    if (path.isEmpty())
        return std::nullopt;
    const QByteArray encoded = QFile::encodeName(path);
    struct statx sx{};
    if (::statx(AT_FDCWD, encoded.constData(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return std::nullopt;
    return fromStatx(sx);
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
