#include "platform/network/InstanceClient.h"

#include "platform/network/InstanceFolder.h"
#include "platform/network/InstanceFrames.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorvane::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Result = InstanceClient::Result;

constexpr std::chrono::milliseconds retryDelay{50};

class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Waits for the events on the socket until the deadline; false when the deadline passed first.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{fd, events, 0};
        const int ready =
            ::poll(&entry, 1, int(std::min<std::chrono::milliseconds::rep>(left.count(), 1000)));
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return true; // the next call on the socket reports the error
    }
}

} // namespace

Result InstanceClient::deliver(const QString& folder, const InstanceRequest& request,
                               std::chrono::milliseconds timeout)
{
    const Clock::time_point deadline = Clock::now() + timeout;
    if (InstanceFolder::check(folder))
        return Result::refused;

    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(InstanceFolder::socketPath(folder));
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return Result::noInstance; // no server can listen at such a path either
    std::copy(path.begin(), path.end(), address.sun_path);

    // Connect, waiting for an instance that holds the lock but does not listen yet.
    std::optional<Descriptor> socket;
    for (;;) {
        socket.emplace(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (socket->get() < 0)
            return Result::refused;
        if (::connect(socket->get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            break;
        const int error = errno;
        const bool absent = error == ENOENT || error == ECONNREFUSED;
        if (absent && !InstanceFolder::isClaimed(folder))
            return Result::noInstance;
        if (!absent && error != EAGAIN && error != EINTR)
            return Result::refused;
        if (Clock::now() + retryDelay >= deadline)
            return Result::timedOut;
        std::this_thread::sleep_for(retryDelay);
    }
    const int fd = socket->get();

    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return Result::refused;

    const QByteArray bytes = InstanceFrames::encode(request.toFrames());
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count > 0) {
            sent += count;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Result::timedOut;
        } else {
            return Result::refused;
        }
    }

    InstanceFrames answer(1, 64);
    while (!answer.isComplete()) {
        char buffer[64];
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        if (count > 0) {
            answer.feed(QByteArrayView(buffer, count));
            if (answer.error())
                return Result::refused;
        } else if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLIN, deadline))
                return Result::timedOut;
        } else {
            return Result::refused;
        }
    }
    return answer.payloads() == QList<QByteArray>{InstanceRequest::acknowledgement()} ? Result::delivered
                                                                                      : Result::refused;
}

} // namespace quorvane::platform
