#pragma once

#include <QString>
#include <system_error>

namespace quorvane::platform {

// An open file descriptor, closed when its owner goes; moved, never copied. A failure to close on
// destruction is ignored: call close() where it matters.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept
        : m_fd(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : m_fd(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0; }
    // Gives the descriptor up to the caller, who closes it.
    int release() noexcept
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and reports the error of close(2), which a network file system may use to report
    // a failed write.
    std::error_code close();

    // A path that opens the same file again for as long as this descriptor stays open (the
    // process's own entry under /proc): for libraries that only take a path, so that what they open
    // is the file checked here and not whatever stands at its name by then.
    QString procPath() const;

private:
    int m_fd = -1;
};

} // namespace quorvane::platform
