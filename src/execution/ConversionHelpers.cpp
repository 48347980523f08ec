#include "execution/ConversionHelpers.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

FailureReason unreadableSourceReason(const Path& source, int code)
{
    if (!fileStat(source))
        return FailureReason::Kind::sourceMissing;
    return FailureReason::other(code);
}

platform::RegularFile openSource(const Path& source, int code)
{
    platform::RegularFile file = platform::RegularFile::open(source);
    if (!file.isOpen())
        throw FileFailure(unreadableSourceReason(source, code));
    return file;
}

void removeItemQuietly(const Path& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        QDir(path).removeRecursively();
    else
        ::unlink(name.constData());
}

int writeNewFile(const Path& path, const QByteArray& bytes)
{
    return writeNewFile(path, QList<QByteArray>{bytes});
}

int writeNewFile(const Path& path, const QList<QByteArray>& pieces)
{
    return writeNewFile(path, [&pieces](const std::function<void(const QByteArray&)>& write) {
        for (const QByteArray& bytes : pieces)
            write(bytes);
    });
}

int writeNewFile(const Path& path,
                 const std::function<void(const std::function<void(const QByteArray&)>&)>& produce)
{
    const QByteArray name = QFile::encodeName(path);
    platform::FileDescriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (!fd.isValid())
        return errno;
    int error = 0;
    produce([&](const QByteArray& bytes) {
        const char* data = bytes.constData();
        qsizetype left = bytes.size();
        while (left > 0 && error == 0) {
            const ssize_t written = ::write(fd.get(), data, size_t(left));
            if (written < 0) {
                if (errno != EINTR)
                    error = errno;
                continue;
            }
            data += written;
            left -= written;
        }
    });
    if (const std::error_code closed = fd.close(); closed && error == 0)
        error = closed.value();
    if (error != 0)
        ::unlink(name.constData());
    return error;
}

} // namespace quorvane
