#include "platform/FolderWalkIndex.h"

#include <QFile>
#include <QSet>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

// Lists the folder open at fd (which it closes) into paths, below the given path prefix.
void walk(int fd, const QByteArray& prefix, QStringList& paths, const std::stop_token& stop)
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
        const QByteArray path = prefix + '/' + name;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (::fstatat(::dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        }
        if (type != DT_DIR) {
            paths.append(QFile::decodeName(path));
            continue;
        }
        if (name[0] == '.')
            continue;
        const int child = ::openat(::dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0)
            walk(child, path, paths, stop);
    }
    ::closedir(folder);
}

} // namespace

QStringList FolderWalkIndex::files(const QStringList& scopes, std::stop_token stop) const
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
            walk(fd, encoded == "/" ? QByteArray() : encoded, paths, stop);
    }
    return paths;
}

} // namespace quorvane::platform
