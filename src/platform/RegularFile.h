#pragma once

#include "platform/FileDescriptor.h"
#include "platform/FileOpenError.h"

#include <QString>
#include <sys/stat.h>
#include <system_error>

namespace quorvane::platform {

// A regular file open for reading, and its status when it was opened. The one way this program
// opens a file whose content it reads: the open never waits (a named pipe put where a file was
// expected would otherwise hold the caller until some writer came), and only a regular file is
// kept, since a pipe, a socket or a device could block the reads or never end. Once the file is
// known to be regular its descriptor reads as usual (blocking, not shared with child processes).
class RegularFile
{
public:
    RegularFile() = default;

    // Opens the file at the path (a symbolic link is followed unless extraFlags holds O_NOFOLLOW).
    // With O_NONBLOCK in extraFlags the descriptor stays as it was opened, non-blocking, which
    // saves a system call: reading a regular file's data never waits on a writer either way, so a
    // caller that only reads the file through this descriptor may ask for it.
    static RegularFile open(const QString& path, int extraFlags = 0);
    // The same for a name (the kernel's bytes) relative to an open folder, or to the working folder
    // with AT_FDCWD.
    static RegularFile openAt(int folder, const char* name, int extraFlags = 0);

    bool isOpen() const { return m_descriptor.isValid(); }
    // Why the file is not open: the errno of open(2), fstat(2) or fcntl(2) in the generic category
    // (ENOENT, EACCES, ELOOP for a link opened with O_NOFOLLOW, …), EISDIR for a folder, or
    // FileOpenError::notRegularFile for a named pipe, a socket or a device.
    std::error_code error() const { return m_error; }
    bool isNotRegular() const { return m_error == FileOpenError::notRegularFile; }

    int fd() const { return m_descriptor.get(); }
    FileDescriptor& descriptor() { return m_descriptor; }
    const struct stat& status() const { return m_status; }
    qint64 size() const { return static_cast<qint64>(m_status.st_size); }
    // See FileDescriptor::procPath.
    QString procPath() const { return m_descriptor.procPath(); }

private:
    FileDescriptor m_descriptor;
    struct stat m_status = {};
    std::error_code m_error;
};

} // namespace quorvane::platform
