#include "platform/FileTree.h"

#include "platform/FileDescriptor.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quorvane::platform {

namespace {

std::error_code treeErrorCode(int value)
{
    return {value, std::generic_category()};
}

std::error_code lastError()
{
    return treeErrorCode(errno);
}

// A directory stream over an open folder; takes over the descriptor.
class DirectoryStream
{
public:
    explicit DirectoryStream(int fd)
        : m_dir(::fdopendir(fd))
    {
        if (!m_dir)
            ::close(fd);
    }
    DirectoryStream(const DirectoryStream&) = delete;
    DirectoryStream& operator=(const DirectoryStream&) = delete;
    ~DirectoryStream()
    {
        if (m_dir)
            ::closedir(m_dir);
    }
    bool isValid() const { return m_dir != nullptr; }
    int fd() const { return ::dirfd(m_dir); }
    // The names in the folder, "." and ".." left out; errno is set when reading fails.
    std::error_code names(std::vector<QByteArray>& out)
    {
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(m_dir);
            if (!entry)
                return errno ? lastError() : std::error_code();
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                out.push_back(name);
        }
    }

private:
    DIR* m_dir;
};

std::error_code copyData(int from, int to)
{
    // copy_file_range lets the kernel copy (or share extents) without a trip through user space; it
    // refuses some pairs of file systems, and then plain reads and writes do the work.
    bool kernelCopy = true;
    while (kernelCopy) {
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
        if (copied == 0)
            return {};
        if (copied > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)
            kernelCopy = false;
        else
            return lastError();
    }
    // Resumes where the kernel copy stopped: both offsets have moved together.
    std::vector<char> buffer(1 << 20);
    while (true) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            return {};
        ssize_t written = 0;
        while (written < got) {
            const ssize_t put = ::write(to, buffer.data() + written, static_cast<size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            written += put;
        }
    }
}

// Copies the extended attributes that the target accepts; the others are left out.
void copyAttributes(int from, int to)
{
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(static_cast<size_t>(size));
    size = ::flistxattr(from, names.data(), names.size());
    if (size <= 0)
        return;
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
        const ssize_t length = ::fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        value.resize(static_cast<size_t>(length));
        const ssize_t read = ::fgetxattr(from, name, value.data(), value.size());
        if (read < 0)
            continue;
        ::fsetxattr(to, name, value.data(), static_cast<size_t>(read), 0);
    }
}

// Owner (where permitted), permission bits, attributes and times of an open copy, then a flush.
std::error_code finishCopy(int to, int from, const struct stat& st)
{
    if (::fchown(to, st.st_uid, st.st_gid) != 0)
        (void)::fchown(to, static_cast<uid_t>(-1), st.st_gid); // keeps at least the group when allowed
    if (::fchmod(to, st.st_mode & 07777) != 0)
        return lastError();
    copyAttributes(from, to);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(to, times) != 0)
        return lastError();
    if (::fsync(to) != 0)
        return lastError();
    return {};
}

std::error_code copyAt(int fromFolder, const char* fromName, int toFolder, const char* toName);

std::error_code copyFolderContents(int from, int to)
{
    DirectoryStream stream(::dup(from));
    if (!stream.isValid())
        return lastError();
    std::vector<QByteArray> names;
    if (const auto error = stream.names(names))
        return error;
    for (const QByteArray& name : names) {
        if (const auto error = copyAt(from, name.constData(), to, name.constData()))
            return error;
    }
    return {};
}

std::error_code copyAt(int fromFolder, const char* fromName, int toFolder, const char* toName)
{
    struct stat st
    {
    };
    if (::fstatat(fromFolder, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();

    if (S_ISREG(st.st_mode)) {
        // A named pipe put in the file's place since the status was read fails here at once.
        const RegularFile from = RegularFile::openAt(fromFolder, fromName, O_NOFOLLOW);
        if (!from.isOpen())
            return from.error();
        FileDescriptor to(
            ::openat(toFolder, toName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!to.isValid())
            return lastError();
        if (const auto error = copyData(from.fd(), to.get()))
            return error;
        if (const auto error = finishCopy(to.get(), from.fd(), st))
            return error;
        return to.close();
    }

    if (S_ISDIR(st.st_mode)) {
        FileDescriptor from(::openat(fromFolder, fromName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!from.isValid())
            return lastError();
        if (::mkdirat(toFolder, toName, 0700) != 0)
            return lastError();
        FileDescriptor to(::openat(toFolder, toName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!to.isValid())
            return lastError();
        if (const auto error = copyFolderContents(from.get(), to.get()))
            return error;
        // Bits and times last: a read-only folder must still receive its entries, and adding them
        // changes the folder's modification time.
        return finishCopy(to.get(), from.get(), st);
    }

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        ssize_t length;
        while ((length = ::readlinkat(fromFolder, fromName, target.data(), target.size())) >= 0 &&
               static_cast<size_t>(length) == target.size())
            target.resize(target.size() * 2);
        if (length < 0)
            return lastError();
        target[static_cast<size_t>(length)] = '\0';
        if (::symlinkat(target.data(), toFolder, toName) != 0)
            return lastError();
        (void)::fchownat(toFolder, toName, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::utimensat(toFolder, toName, times, AT_SYMLINK_NOFOLLOW);
        return {};
    }

    if (S_ISFIFO(st.st_mode)) {
        if (::mkfifoat(toFolder, toName, 0600) != 0)
            return lastError();
        (void)::fchownat(toFolder, toName, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
        if (::fchmodat(toFolder, toName, st.st_mode & 07777, 0) != 0)
            return lastError();
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        (void)::utimensat(toFolder, toName, times, AT_SYMLINK_NOFOLLOW);
        return {};
    }

    return treeErrorCode(EOPNOTSUPP);
}

// With `reclaiming`, a folder on the way that its owner cannot list or change gets the owner's read,
// write and search bits first (only its owner, or root, may do that).
std::error_code removeAt(int folder, const char* name, bool reclaiming)
{
    if (::unlinkat(folder, name, 0) == 0)
        return {};
    const int unlinkError = errno;
    if (unlinkError != EISDIR && unlinkError != EPERM)
        return treeErrorCode(unlinkError);
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, name, flags);
    if (fd < 0 && errno == EACCES && reclaiming &&
        ::fchmodat(folder, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        fd = ::openat(folder, name, flags);
    if (fd < 0)
        return treeErrorCode(errno == ENOTDIR ? unlinkError : errno);
    if (reclaiming) {
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && (st.st_mode & S_IRWXU) != S_IRWXU)
            (void)::fchmod(fd, (st.st_mode & 07777) | S_IRWXU);
    }
    std::error_code first;
    {
        DirectoryStream stream(fd);
        if (!stream.isValid())
            return lastError();
        std::vector<QByteArray> names;
        first = stream.names(names);
        for (const QByteArray& child : names) {
            const auto error = removeAt(stream.fd(), child.constData(), reclaiming);
            if (error && !first)
                first = error;
        }
    }
    if (::unlinkat(folder, name, AT_REMOVEDIR) != 0 && !first)
        first = lastError();
    return first;
}

// Whether every folder that removing the entry `name` of `folder` would change lets us: the entry's
// own folder (already checked by the caller) and, for a folder, itself and every folder below it.
std::error_code checkRemovableAt(int folder, const char* name)
{
    struct stat st
    {
    };
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    if (!S_ISDIR(st.st_mode))
        return {};
    if (::faccessat(folder, name, R_OK | W_OK | X_OK, AT_EACCESS) != 0)
        return lastError();
    DirectoryStream stream(::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!stream.isValid())
        return lastError();
    std::vector<QByteArray> names;
    if (const auto error = stream.names(names))
        return error;
    for (const QByteArray& child : names) {
        if (const auto error = checkRemovableAt(stream.fd(), child.constData()))
            return error;
    }
    return {};
}

} // namespace

std::error_code exclusiveRename(const QString& from, const QString& to)
{
    return exclusiveRenameAt(AT_FDCWD, QFile::encodeName(from), AT_FDCWD, QFile::encodeName(to));
}

std::error_code exclusiveRenameAt(int fromFolder, const QByteArray& fromName, int toFolder,
                                  const QByteArray& toName)
{
    if (::renameat2(fromFolder, fromName.constData(), toFolder, toName.constData(), RENAME_NOREPLACE) == 0)
        return {};
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return treeErrorCode(error);
    // EINVAL also answers a folder moved into itself; either way a folder cannot take the link path.
    struct stat st
    {
    };
    if (::fstatat(fromFolder, fromName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    if (S_ISDIR(st.st_mode))
        return treeErrorCode(EINVAL);
    return renameByLinkAt(fromFolder, fromName, toFolder, toName);
}

std::error_code renameByLink(const QString& from, const QString& to)
{
    return renameByLinkAt(AT_FDCWD, QFile::encodeName(from), AT_FDCWD, QFile::encodeName(to));
}

std::error_code renameByLinkAt(int fromFolder, const QByteArray& fromName, int toFolder,
                               const QByteArray& toName)
{
    struct stat st
    {
    };
    if (::fstatat(fromFolder, fromName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return lastError();
    if (S_ISDIR(st.st_mode))
        return treeErrorCode(EISDIR);
    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself.
    if (::linkat(fromFolder, fromName.constData(), toFolder, toName.constData(), 0) != 0)
        return lastError();
    if (::unlinkat(fromFolder, fromName.constData(), 0) != 0) {
        const int error = errno;
        ::unlinkat(toFolder, toName.constData(), 0);
        return treeErrorCode(error);
    }
    return {};
}

std::error_code copyTree(const QString& from, const QString& to)
{
    return copyAt(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData());
}

std::error_code removeTree(const QString& path)
{
    return removeTree(QFile::encodeName(path));
}

std::error_code removeTree(const QByteArray& encodedPath)
{
    return removeAt(AT_FDCWD, encodedPath.constData(), false);
}

std::error_code removeOwnTree(const QString& path)
{
    return removeOwnTree(QFile::encodeName(path));
}

std::error_code removeOwnTree(const QByteArray& encodedPath)
{
    return removeAt(AT_FDCWD, encodedPath.constData(), true);
}

std::error_code checkRemovable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    const qsizetype slash = name.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : name.left(slash);
    if (::faccessat(AT_FDCWD, parent.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return lastError();
    return checkRemovableAt(AT_FDCWD, name.constData());
}

std::error_code syncFolder(const QString& folder)
{
    FileDescriptor fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return lastError();
    if (::fsync(fd.get()) != 0)
        return lastError();
    return fd.close();
}

} // namespace quorvane::platform
