#include "platform/FileDescriptor.h"

#include <cerrno>
#include <unistd.h>

namespace quorvane::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::error_code FileDescriptor::close()
{
    const int fd = release();
    if (fd < 0)
        return std::error_code(EBADF, std::generic_category());
    return ::close(fd) == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

QString FileDescriptor::procPath() const
{
    return QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

} // namespace quorvane::platform
