#include "platform/FolderWalkIndex.h"

#include <QFile>
#include <QSet>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// Whether the folder open at fd holds one of the files that mark a virtual environment or a cache.
bool isMarkedAsTooling(int fd)
{
    for (const char* marker : {"pyvenv.cfg", "conda-meta", "CACHEDIR.TAG"})
        if (::faccessat(fd, marker, F_OK, AT_SYMLINK_NOFOLLOW) == 0)
            return true;
    return false;
}

// Lists the folder open at fd (which it closes) into paths, below the given path prefix.
template <typename NameTest>
void walk(int fd, const QByteArray& prefix, QStringList& paths, const FolderWalkIndex::FolderRule& skips,
          const NameTest& keeps, const std::stop_token& stop)
{
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        if (stop.stop_requested())
            break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        }
        if (type != DT_DIR) {
            if (!keeps || keeps(name))
                paths.append(QFile::decodeName(prefix + '/' + name));
            continue;
        }
        if (name[0] == '.' || (skips && skips(QFile::decodeName(name))))
            continue;
        const int child = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        if (isMarkedAsTooling(child))
            ::close(child);
        else
            walk(child, prefix + '/' + name, paths, skips, keeps, stop);
    }
    ::closedir(folder);
}

} // namespace

FolderWalkIndex::FolderWalkIndex(FolderRule skipsFolder)
    : m_skipsFolder(std::move(skipsFolder))
{
}

QStringList FolderWalkIndex::files(const QStringList& scopes, std::stop_token stop) const
{
    return walkScopes(scopes, {}, stop);
}

QStringList FolderWalkIndex::filesNamed(const QStringList& words,
                                        const std::function<QString(const QString&)>& fold,
                                        const QStringList& scopes, std::stop_token stop) const
{
    if (words.isEmpty())
        return walkScopes(scopes, {}, stop);
    QList<QByteArray> asciiWords;
    for (const QString& word : words)
        if (std::all_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() < 0x80; }))
            asciiWords.append(word.toLatin1());
    return walkScopes(
        scopes,
        [&](const char* name) {
            // An ASCII name folds to its lower case, and holds none of the words that are not ASCII.
            char lowered[NAME_MAX + 1];
            std::size_t length = 0;
            bool ascii = true;
            for (; name[length] && length <= NAME_MAX && ascii; ++length) {
                const char c = name[length];
                ascii = (c & 0x80) == 0;
                lowered[length] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            }
            if (ascii) {
                const std::string_view lower(lowered, length);
                return std::any_of(asciiWords.cbegin(), asciiWords.cend(), [&lower](const QByteArray& word) {
                    return lower.find(std::string_view(word.constData(), word.size())) !=
                           std::string_view::npos;
                });
            }
            const QString folded = fold(QFile::decodeName(name));
            return std::any_of(words.cbegin(), words.cend(),
                               [&folded](const QString& word) { return folded.contains(word); });
        },
        stop);
}

QStringList FolderWalkIndex::walkScopes(const QStringList& scopes, const NameTest& keeps,
                                        const std::stop_token& stop) const
{
    QStringList paths;
    QStringList sorted;
    for (QString scope : scopes) {
        while (scope.size() > 1 && scope.endsWith(QLatin1Char('/')))
            scope.chop(1);
        sorted.append(scope);
    }
    // Folders before what lies in them, so that a scope inside another is seen as such.
    sorted.sort();
    QSet<QString> seen;
    for (const QString& scope : std::as_const(sorted)) {
        // A scope inside another one already walked is not walked twice.
        bool inside = false;
        for (const QString& other : std::as_const(seen))
            if (scope == other ||
                scope.startsWith(other == QLatin1String("/") ? other : other + QLatin1Char('/')))
                inside = true;
        if (inside)
            continue;
        seen.insert(scope);
        const QByteArray encoded = QFile::encodeName(scope);
        const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0)
            walk(fd, encoded == "/" ? QByteArray() : encoded, paths, m_skipsFolder, keeps, stop);
    }
    return paths;
}

} // namespace quorvane::platform
