#include "platform/FileStatus.h"

#include "platform/AllowedProcessors.h"
#include "platform/FileDescriptor.h"

#include <QFile>
#include <QStringEncoder>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

namespace quorvane::platform {

namespace {
std::atomic<const FileStatusReader*> installedStatusReader{nullptr};

const LinuxFileStatusReader& linuxStatusReader()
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
    const FileStatusReader* reader = installedStatusReader.load();
    return reader ? *reader : linuxStatusReader();
}

void FileStatusReader::install(const FileStatusReader* reader)
{
    installedStatusReader.store(reader);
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

namespace {
// Reads the statuses of paths[begin, end) into the same places of `result`.
void readStatuses(const LinuxFileStatusReader& reader, const QStringList& paths, size_t begin, size_t end,
                  std::vector<std::optional<FileStatus>>& result)
{
    std::optional<QString> openedFolder; // the last folder opened, or tried (folder then invalid)
    FileDescriptor folder;
    // Each name is encoded into the same buffer, as QFile::encodeName would encode it (UTF-8).
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray name;
    for (size_t i = begin; i < end; ++i) {
        const QString& path = paths.at(qsizetype(i));
        const auto parts = folderAndName(path);
        if (parts && parts->first != openedFolder) {
            openedFolder = parts->first.toString();
            folder = FileDescriptor(
                ::open(QFile::encodeName(*openedFolder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        if (parts && folder.isValid()) {
            name.resize(encoder.requiredSpace(parts->second.size()) + 1);
            *encoder.appendToBuffer(name.data(), parts->second) = '\0';
            result[i] = statusAt(folder.get(), name.constData());
        } else
            result[i] = reader.status(path);
    }
}

// Below this many paths one thread reads them all: starting others would cost more than it saves.
constexpr size_t pathsPerThread = 2048;
constexpr size_t mostThreads = 8;
} // namespace

std::vector<std::optional<FileStatus>> LinuxFileStatusReader::statuses(const QStringList& paths) const
{
    const size_t count = size_t(paths.size());
    std::vector<std::optional<FileStatus>> result(count);
    // A long list (a large folder) is cut into consecutive runs read side by side: each status is
    // one system call, and the calls, not the kernel's work, are most of the time.
    const size_t runs = std::clamp<size_t>(count / pathsPerThread, 1,
                                           std::min<size_t>(mostThreads, size_t(AllowedProcessors::count())));
    std::vector<std::thread> others;
    for (size_t run = 1; run < runs; ++run)
        others.emplace_back(
            [&, run] { readStatuses(*this, paths, count * run / runs, count * (run + 1) / runs, result); });
    readStatuses(*this, paths, 0, count / runs, result);
    for (std::thread& other : others)
        other.join();
    return result;
}

namespace {

// Below this many paths in one folder, reading each costs less than listing the folder.
constexpr qsizetype pathsWorthListing = 16;
// A folder is listed only when it holds at most this many bytes of entries per path asked in it
// (an entry takes a few dozen bytes), so that the listing stays a few system calls.
constexpr qint64 folderBytesPerPath = 1024;

// Reads paths[begin, end), all in `folder`, through a listing of the folder into the same places of
// `result`; false, with nothing read, when the folder is not worth listing or cannot be listed.
bool readThroughListing(const QStringList& paths, qsizetype begin, qsizetype end, QStringView folder,
                        std::vector<std::optional<FileStatus>>& result)
{
    if (end - begin < pathsWorthListing)
        return false;
    const int fd =
        ::open(QFile::encodeName(folder.toString()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || st.st_size > (end - begin) * folderBytesPerPath) {
        ::close(fd);
        return false;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return false;
    }
    std::unordered_set<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing))
        names.emplace(entry->d_name);
    if (errno != 0) {
        ::closedir(listing);
        return false;
    }
    for (qsizetype i = begin; i < end; ++i) {
        const QString& path = paths.at(i);
        const QByteArray name = QFile::encodeName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        if (names.count(name.toStdString()) != 0)
            result[size_t(i)] = statusAt(::dirfd(listing), name.constData());
    }
    ::closedir(listing);
    return true;
}

} // namespace

std::vector<std::optional<FileStatus>>
LinuxFileStatusReader::statusesOfMostlyMissing(const QStringList& paths) const
{
    std::vector<std::optional<FileStatus>> result(size_t(paths.size()));
    qsizetype begin = 0;
    while (begin < paths.size()) {
        const auto parts = folderAndName(paths.at(begin));
        qsizetype end = begin + 1;
        while (parts && end < paths.size()) {
            const auto next = folderAndName(paths.at(end));
            if (!next || next->first != parts->first)
                break;
            ++end;
        }
        if (!parts || !readThroughListing(paths, begin, end, parts->first, result)) {
            const std::vector<std::optional<FileStatus>> read = statuses(paths.mid(begin, end - begin));
            std::copy(read.begin(), read.end(), result.begin() + begin);
        }
        begin = end;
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
