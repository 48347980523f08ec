/*
 * Opens the parent folders of items as descriptors and reads an item's status relative to them. A
 * lookup tries the two most recent folders, then the table of open ones, and only then the file
 * system, where openat2 refuses links in a single call and a walk by component stands in for it.
 * The table owns the descriptors; the recent entries and the returned values are mere copies.
 */
#include "execution/RunFolders.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvane {

namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// The folder opened one component at a time, none followed if it is a link: for kernels without
// openat2.
int openComponentByComponent(const QByteArray& path)
{
    int folder = ::open(path.startsWith('/') ? "/" : ".", folderFlags);
    for (const QByteArray& name : path.split('/')) {
        // Splitting "/a/b" gives an empty first name, which is skipped. After a failure the
        // remaining names are skipped too.
        if (folder < 0 || name.isEmpty())
            continue;
        const int next = ::openat(folder, name.constData(), folderFlags | O_NOFOLLOW);
        // close() may change errno, and the caller reports the error of openat.
        const int error = errno;
        ::close(folder);
        folder = next;
        errno = error;
    }
    return folder;
}

int openWithoutLinks(const QByteArray& path)
{
    open_how how{};
    how.flags = folderFlags;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    if (fd < 0 && errno == ENOSYS)
        return openComponentByComponent(path);
    return static_cast<int>(fd);
}

} // namespace

RunFolders::~RunFolders()
{
    for (const Folder& folder : std::as_const(m_open))
        ::close(folder.descriptor);
}

// The returned descriptor must not be closed by the caller, and it stays open only until a later
// call has to open a new folder while 64 are open.
std::optional<RunFolders::Folder> RunFolders::holder(const Path& canonicalPath, std::error_code& error)
{
    const qsizetype slash = canonicalPath.lastIndexOf(QLatin1Char('/'));
    // "/a/b" gives "/a", "/a" gives "/", and a path without a slash gives an empty folder path,
    // which does not open.
    const QStringView folderPath = slash > 0    ? QStringView(canonicalPath).left(slash)
                                   : slash == 0 ? QStringView(u"/")
                                                : QStringView();
    for (const auto& recent : m_recent)
        if (recent && recent->path == folderPath)
            return recent->folder;
    const Path key = folderPath.toString();
    auto known = m_open.constFind(key);
    if (known == m_open.constEnd()) {
        const int fd = openWithoutLinks(QFile::encodeName(key));
        struct stat st
        {
        };
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            // errno is read before close() can overwrite it.
            error = std::error_code(errno, std::generic_category());
            if (fd >= 0)
                ::close(fd);
            return std::nullopt;
        }
        if (m_open.size() >= maximumOpen) {
            for (const Folder& folder : std::as_const(m_open))
                ::close(folder.descriptor);
            m_open.clear();
            // The recent entries copy descriptors that were just closed, whose numbers the kernel
            // may reuse for other files, so they have to go as well.
            m_recent = {};
        }
        known = m_open.insert(key, Folder{fd, static_cast<std::uint64_t>(st.st_dev)});
    }
    m_recent[m_nextRecent] = Recent{key, *known};
    m_nextRecent = (m_nextRecent + 1) % m_recent.size();
    return *known;
}

QByteArray RunFolders::entryName(const Path& canonicalPath)
{
    // The root has no name inside a folder; being absolute, "/" makes the kernel disregard the
    // descriptor.
    if (canonicalPath == QLatin1String("/"))
        return QByteArrayLiteral("/");
    return QStringView(canonicalPath).mid(canonicalPath.lastIndexOf(QLatin1Char('/')) + 1).toUtf8();
}

std::optional<platform::FileStatus> RunFolders::status(const Path& canonicalPath)
{
    std::error_code unopened;
    const auto folder = holder(canonicalPath, unopened);
    if (!folder)
        return std::nullopt;
    struct statx record
    {
    };
    if (::statx(folder->descriptor, entryName(canonicalPath).constData(),
                AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &record) != 0)
        return std::nullopt;
    return platform::LinuxFileStatusReader::fromStatx(record);
}

} // namespace quorvane
