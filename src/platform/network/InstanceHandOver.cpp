#include "platform/network/InstanceHandOver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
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
    delivered, // confirmed, or acknowledged by an instance of an earlier version
    unread,    // the peer closed with the request or its confirmation unread: it did not take it
    hungUp,    // the peer read the request and closed without a receipt
    failed,    // another answer, or an error after part of the request went
    timedOut,
};

// Sends the whole message by the deadline; what became of the exchange when it could not.
std::optional<Exchange> sendAll(int fd, std::string_view message, Clock::time_point deadline)
{
    for (std::size_t sent = 0; sent < message.size();) {
        const ssize_t count = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += std::size_t(count);
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLOUT, deadline))
                return Exchange::timedOut;
        } else {
            return errno == EPIPE || errno == ECONNRESET ? Exchange::unread : Exchange::failed;
        }
    }
    return std::nullopt;
}

Exchange exchange(int fd, const InstanceHandOver::Messages& messages, Clock::time_point deadline)
{
    if (Clock::now() >= deadline)
        return Exchange::timedOut;
    if (const auto failure = sendAll(fd, messages.request, deadline))
        return *failure;

    // The answer, read no further than the longer of the two it may be.
    const std::string_view receipt = messages.receipt;
    const std::string_view acknowledgement = messages.acknowledgement;
    std::string answer;
    for (;;) {
        if (answer == acknowledgement)
            return Exchange::delivered;
        if (answer == receipt)
            break;
        if (!receipt.starts_with(answer) && !acknowledgement.starts_with(answer))
            return Exchange::failed;
        char buffer[64];
        const std::size_t wanted = std::max(receipt.size(), acknowledgement.size()) - answer.size();
        const ssize_t count = ::recv(fd, buffer, std::min(sizeof buffer, wanted), 0);
        if (count > 0) {
            answer.append(buffer, std::size_t(count));
        } else if (count == 0) {
            return Exchange::hungUp;
        } else if (errno == EAGAIN || errno == EINTR) {
            if (!waitFor(fd, POLLIN, deadline))
                return Exchange::timedOut;
        } else {
            return errno == ECONNRESET ? Exchange::unread : Exchange::failed;
        }
    }

    // Past its deadline this start has given up and says so: it closes without confirming, and the
    // instance drops the request.
    if (Clock::now() >= deadline)
        return Exchange::timedOut;
    if (const auto failure = sendAll(fd, messages.confirmation, deadline))
        return *failure;
    // The instance closes once it has read the confirmation. One that ends first, the confirmation
    // unread, resets the connection; one that has not closed by the deadline holds the confirmation
    // and reads it when it runs again.
    for (;;) {
        char byte;
        const ssize_t count = ::recv(fd, &byte, 1, 0);
        if (count >= 0)
            return Exchange::delivered;
        if (errno == ECONNRESET)
            return Exchange::unread;
        if (errno != EAGAIN && errno != EINTR)
            return Exchange::delivered;
        if (!waitFor(fd, POLLIN, deadline))
            return Exchange::delivered;
    }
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
                                                    const std::string& socketPath, const Messages& messages,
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
        switch (exchange(socket.get(), messages, *deadline)) {
        case Exchange::delivered:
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
