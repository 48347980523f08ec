#include "platform/RegularFile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>

namespace quorvane::platform {

RegularFile RegularFile::open(const QString& path, int extraFlags)
{
    return openAt(AT_FDCWD, QFile::encodeName(path).constData(), extraFlags);
}

RegularFile RegularFile::openAt(int folder, const char* name, int extraFlags)
{
    RegularFile file;
    const auto lastError = [] { return std::error_code(errno, std::generic_category()); };
    // O_NONBLOCK: opening a named pipe for reading would otherwise wait for a writer. O_NOCTTY: a
    // terminal opened here never becomes the process's controlling terminal.
    FileDescriptor descriptor(
        ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | extraFlags));
    if (!descriptor.isValid())
        file.m_error = lastError();
    else if (::fstat(descriptor.get(), &file.m_status) != 0)
        file.m_error = lastError();
    else if (S_ISDIR(file.m_status.st_mode))
        file.m_error = std::error_code(EISDIR, std::generic_category());
    else if (!S_ISREG(file.m_status.st_mode))
        file.m_error = FileOpenError::notRegularFile;
    // F_SETFL sets only the status flags (append, non-blocking, direct, no access time, async) and
    // keeps the others: those asked for go back as they were opened, without asking for them first.
    else if (!(extraFlags & O_NONBLOCK) && ::fcntl(descriptor.get(), F_SETFL, extraFlags) != 0)
        file.m_error = lastError();
    else
        file.m_descriptor = std::move(descriptor);
    return file;
}

} // namespace quorvane::platform
