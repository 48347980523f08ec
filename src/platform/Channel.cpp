#include "platform/Channel.h"

#include "platform/StopEvent.h"

#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

using Exchange = Channel::Exchange;

// Waits until the socket is ready for `events`: the stop (its event's descriptor, -1 for none) and the
// deadline end the wait first.
Exchange ready(int socket, short events, const StopEvent& stop, const QDeadlineTimer& deadline)
{
    for (;;) {
        std::array<pollfd, 2> descriptors{pollfd{socket, events, 0}, pollfd{stop.descriptor(), POLLIN, 0}};
        const int wait = deadline.isForever() ? -1 : int(std::min<qint64>(deadline.remainingTime(), 1 << 30));
        const int count = ::poll(descriptors.data(), stop.descriptor() >= 0 ? 2 : 1, wait);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return Exchange::ended;
        if (descriptors[1].revents != 0)
            return Exchange::stopped;
        if (count == 0)
            return Exchange::timedOut;
        return Exchange::done;
    }
}

// Reads exactly `size` bytes; the descriptors that ride along are kept in `received` (the first) or
// closed.
Exchange receiveAll(int socket, char* data, std::size_t size, FileDescriptor& received, const StopEvent& stop,
                    const QDeadlineTimer& deadline)
{
    while (size > 0) {
        if (const Exchange waited = ready(socket, POLLIN, stop, deadline); waited != Exchange::done)
            return waited;
        iovec part{data, size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * 4)> control{};
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t count = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
                continue;
            const std::size_t descriptors = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < descriptors; ++i) {
                int descriptor = -1;
                std::memcpy(&descriptor, CMSG_DATA(header) + i * sizeof(int), sizeof(int));
                if (!received.isValid())
                    received = FileDescriptor(descriptor);
                else
                    ::close(descriptor); // one a frame
            }
        }
        if (count <= 0 || (message.msg_flags & MSG_CTRUNC))
            return Exchange::ended;
        data += count;
        size -= std::size_t(count);
    }
    return Exchange::done;
}

} // namespace

Exchange Channel::send(QByteArrayView payload, int descriptor, const QDeadlineTimer& deadline,
                       const std::stop_token& stop) const
{
    const StopEvent stopEvent(stop);
    if (!stopEvent.isUsable())
        return Exchange::ended;
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), frame.data());
    frame.append(payload.data(), payload.size());
    const char* data = frame.constData();
    std::size_t size = std::size_t(frame.size());
    bool withDescriptor = descriptor >= 0;
    while (size > 0) {
        if (const Exchange waited = ready(m_socket, POLLOUT, stopEvent, deadline); waited != Exchange::done)
            return waited;
        iovec part{const_cast<char*>(data), size};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
        if (withDescriptor) {
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
        }
        const ssize_t sent = ::sendmsg(m_socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return Exchange::ended;
        withDescriptor = false;
        data += sent;
        size -= std::size_t(sent);
    }
    return Exchange::done;
}

Exchange Channel::receive(QByteArray& payload, qsizetype limit, FileDescriptor* descriptor,
                          const QDeadlineTimer& deadline, const std::stop_token& stop) const
{
    const StopEvent stopEvent(stop);
    if (!stopEvent.isUsable())
        return Exchange::ended;
    FileDescriptor received;
    std::array<char, 4> header{};
    Exchange exchange = receiveAll(m_socket, header.data(), header.size(), received, stopEvent, deadline);
    if (exchange == Exchange::done) {
        const quint32 length = qFromBigEndian<quint32>(header.data());
        if (qint64(length) > qint64(limit))
            return Exchange::ended;
        payload.resize(qsizetype(length));
        exchange = receiveAll(m_socket, payload.data(), length, received, stopEvent, deadline);
    }
    if (exchange == Exchange::done && descriptor != nullptr)
        *descriptor = std::move(received);
    return exchange;
}

} // namespace quorvane::platform
