#include "platform/network/InstanceHandOver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace quorvane::platform {

namespace {

using Clock = std::chrono::steady_clock;
using Outcome = InstanceHandOver::Outcome;

// How often a start that waits for the instance to listen tries again.
constexpr std::chrono::milliseconds retryDelay{20};

class HandOverSocket
{
public:
    HandOverSocket()
        : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
    }
    ~HandOverSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HandOverSocket(const HandOverSocket&) = delete;
    HandOverSocket& operator=(const HandOverSocket&) = delete;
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

// What became of one exchange on a connected socket.
enum class Exchange
{
    acknowledged,
    unread, // the peer closed before reading the whole request: it did not take it
    hungUp, // the peer read the request and closed without the acknowledgement
    failed, // another answer, or an error after part of the request went
    timedOut,
};

Exchange exchange(int fd, std::string_view request, std::string_view acknowledgement,
                  Clock::time_point deadline)
{
    for (std::size_t sent = 0; sent < request.size();) {
        const ssize_t count = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += std::size_t(count);
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Exchange::timedOut;
        } else {
            return errno == EPIPE || errno == ECONNRESET ? Exchange::unread : Exchange::failed;
        }
    }
    for (std::size_t received = 0; received < acknowledgement.size();) {
        char buffer[64];
        const ssize_t count =
            ::recv(fd, buffer, std::min(sizeof buffer, acknowledgement.size() - received), 0);
        if (count > 0) {
            if (acknowledgement.substr(received, std::size_t(count)) !=
                std::string_view(buffer, std::size_t(count)))
                return Exchange::failed;
            received += std::size_t(count);
        } else if (count == 0) {
            return Exchange::hungUp;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLIN, deadline))
                return Exchange::timedOut;
        } else {
            return errno == ECONNRESET ? Exchange::unread : Exchange::failed;
        }
    }
    return Exchange::acknowledged;
}

} // namespace

bool InstanceHandOver::isLocked(const std::string& lockPath)
{
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

InstanceHandOver::Outcome InstanceHandOver::deliver(const std::string& lockPath,
                                                    const std::string& socketPath, std::string_view request,
                                                    std::string_view acknowledgement,
                                                    std::chrono::milliseconds limit,
                                                    std::chrono::milliseconds waitLimit)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const bool reachable = socketPath.size() < sizeof address.sun_path;
    if (reachable)
        std::memcpy(address.sun_path, socketPath.data(), socketPath.size());

    // Set at the first connection to an instance, kept while it keeps closing them unread.
    std::optional<Clock::time_point> deadline;
    const Clock::time_point waitEnd = Clock::now() + waitLimit;
    for (;; std::this_thread::sleep_for(retryDelay)) {
        if (!isLocked(lockPath))
            return Outcome::noInstance;
        if (!reachable)
            return Outcome::refused;
        const HandOverSocket socket;
        if (socket.get() < 0)
            return Outcome::refused;
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            const int error = errno;
            if (error == ENOENT || error == ECONNREFUSED) {
                // Nobody listens: the instance is still starting, or ending.
                if (Clock::now() >= waitEnd)
                    return Outcome::timedOut;
                deadline.reset();
                continue;
            }
            if (error != EAGAIN && error != EINTR)
                return Outcome::refused;
            // An instance listens but its queue of connections is full.
            if (!deadline)
                deadline = Clock::now() + limit;
            if (Clock::now() >= *deadline)
                return Outcome::timedOut;
            continue;
        }
        if (!deadline)
            deadline = Clock::now() + limit;

        ucred peer = {};
        socklen_t size = sizeof peer;
        if (::getsockopt(socket.get(), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
            return Outcome::refused;
        switch (exchange(socket.get(), request, acknowledgement, *deadline)) {
        case Exchange::acknowledged:
            return Outcome::delivered;
        case Exchange::unread:
            continue;
        case Exchange::hungUp:
        case Exchange::failed:
            return Outcome::unanswered;
        case Exchange::timedOut:
            return Outcome::timedOut;
        }
    }
}

} // namespace quorvane::platform
