#include "execution/ItemComparison.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

std::optional<struct stat> comparedLinkStatus(const QByteArray& path)
{
    struct stat st
    {
    };
    if (::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    return st;
}

std::optional<QByteArray> linkTarget(const QByteArray& path, off_t size)
{
    QByteArray target(size + 1, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length < 0 || length > size)
        return std::nullopt;
    target.truncate(length);
    return target;
}

std::optional<QList<QByteArray>> entriesOf(const QByteArray& folder)
{
    DIR* listing = ::opendir(folder.constData());
    if (!listing)
        return std::nullopt;
    QList<QByteArray> names;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    const bool failed = errno != 0;
    ::closedir(listing);
    if (failed)
        return std::nullopt;
    return names;
}

bool sameBytes(const QByteArray& first, const QByteArray& second)
{
    // Regular files only, however the items changed since their statuses were read.
    const platform::RegularFile a = platform::RegularFile::openAt(AT_FDCWD, first.constData(), O_NOFOLLOW);
    const platform::RegularFile b = platform::RegularFile::openAt(AT_FDCWD, second.constData(), O_NOFOLLOW);
    if (!a.isOpen() || !b.isOpen())
        return false;
    constexpr size_t chunk = 1 << 16;
    QByteArray left(chunk, '\0');
    QByteArray right(chunk, '\0');
    // Fills the buffer unless the file ends first; the count read, or -1.
    auto fill = [](int fd, QByteArray& buffer) -> ssize_t {
        size_t got = 0;
        while (got < chunk) {
            const ssize_t n = ::read(fd, buffer.data() + got, chunk - got);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        return static_cast<ssize_t>(got);
    };
    bool same = true;
    while (same) {
        const ssize_t n = fill(a.fd(), left);
        const ssize_t m = fill(b.fd(), right);
        if (n < 0 || m < 0 || n != m || std::memcmp(left.constData(), right.constData(), size_t(n)) != 0)
            same = false;
        else if (n == 0)
            break;
    }
    return same;
}

// With `partly`, a folder of `first` may lack entries of its counterpart.
bool sameItems(const QByteArray& first, const QByteArray& second, bool partly, int depth)
{
    const auto a = comparedLinkStatus(first);
    const auto b = comparedLinkStatus(second);
    if (!a || !b || (a->st_mode & S_IFMT) != (b->st_mode & S_IFMT) || depth > 256)
        return false;
    switch (a->st_mode & S_IFMT) {
    case S_IFREG:
        return a->st_size == b->st_size && sameBytes(first, second);
    case S_IFLNK: {
        const auto x = linkTarget(first, a->st_size);
        const auto y = linkTarget(second, b->st_size);
        return x && y && *x == *y;
    }
    case S_IFDIR: {
        auto x = entriesOf(first);
        auto y = entriesOf(second);
        if (!x || !y || (partly ? x->size() > y->size() : x->size() != y->size()))
            return false;
        std::sort(x->begin(), x->end());
        std::sort(y->begin(), y->end());
        if (!std::includes(y->cbegin(), y->cend(), x->cbegin(), x->cend()))
            return false;
        for (const QByteArray& name : *x) {
            if (!sameItems(first + '/' + name, second + '/' + name, partly, depth + 1))
                return false;
        }
        return true;
    }
    case S_IFIFO:
        return true;
    default:
        return false;
    }
}

} // namespace

bool sameContents(const Path& first, const Path& second)
{
    return sameItems(QFile::encodeName(first), QFile::encodeName(second), false, 0);
}

bool isContainedIn(const Path& part, const Path& whole)
{
    return sameItems(QFile::encodeName(part), QFile::encodeName(whole), true, 0);
}

std::optional<QList<QByteArray>> folderEntries(const Path& folder)
{
    return entriesOf(QFile::encodeName(folder));
}

std::optional<ItemIdentity> itemIdentity(const QByteArray& encodedPath)
{
    const auto st = comparedLinkStatus(encodedPath);
    if (!st)
        return std::nullopt;
    return ItemIdentity{st->st_dev, st->st_ino};
}

} // namespace quorvane
