#include "FakeAssistant.h"

#include "intelligence/assistant/AssistantFrames.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvane::test {

namespace {

sockaddr_un address(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::copy(bytes.begin(), bytes.end(), address.sun_path);
    return address;
}

void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count <= 0)
            return;
        sent += count;
    }
}

// Waits until the peer hangs up, for at most `limit`; true when it did.
bool waitForHangUp(int fd, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    char byte;
    while (std::chrono::steady_clock::now() < end) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, 20) > 0 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0)
            return true;
    }
    return false;
}

} // namespace

FakeAssistant::FakeAssistant(const QString& socketPath)
    : m_path(socketPath)
{
    ::unlink(QFile::encodeName(socketPath).constData());
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un where = address(socketPath);
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
        ::listen(m_listener, 8) != 0 || ::pipe2(m_stop, O_CLOEXEC) != 0)
        qFatal("the fake assistant cannot listen at %s", qPrintable(socketPath));
    m_thread = std::thread([this] { serve(); });
}

FakeAssistant::~FakeAssistant()
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &byte, 1);
    m_thread.join();
    ::close(m_listener);
    ::close(m_stop[0]);
    ::close(m_stop[1]);
    ::unlink(QFile::encodeName(m_path).constData());
}

void FakeAssistant::then(Behaviour behaviour)
{
    const std::lock_guard lock(m_mutex);
    m_behaviours.push_back(std::move(behaviour));
}

AssistantClient::Connect FakeAssistant::connector() const
{
    return [path = m_path](std::stop_token) {
        platform::FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        const sockaddr_un where = address(path);
        if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0)
            return platform::FileDescriptor();
        return socket;
    };
}

QList<AssistantRequest> FakeAssistant::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

void FakeAssistant::serve()
{
    for (;;) {
        pollfd entries[2] = {{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        if (::poll(entries, 2, -1) < 0 && errno != EINTR)
            return;
        if (entries[0].revents)
            return;
        if (!entries[1].revents)
            continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        AssistantFrames frames(64 * 1024 * 1024);
        char buffer[4096];
        while (!frames.isComplete() && !frames.error()) {
            const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
            if (count > 0)
                frames.feed(QByteArrayView(buffer, count));
            else
                frames.finish();
        }
        std::optional<AssistantRequest> request;
        if (frames.isComplete())
            request = AssistantRequest::decode(frames.payload());
        Behaviour behaviour = hangUp();
        {
            const std::lock_guard lock(m_mutex);
            if (request)
                m_requests.append(*request);
            if (!m_behaviours.empty()) {
                behaviour = std::move(m_behaviours.front());
                m_behaviours.pop_front();
            }
        }
        behaviour(fd, request);
        ::close(fd);
    }
}

FakeAssistant::Behaviour FakeAssistant::reply(const AssistantReply& reply)
{
    return [reply](int fd, const std::optional<AssistantRequest>& request) {
        const auto kind = request ? request->kind : AssistantRequest::Kind::vectorsForTexts;
        sendAll(fd, AssistantFrames::encode(reply.encode(kind)));
    };
}

QList<QList<float>> FakeAssistant::rowsFor(const QStringList& items)
{
    QList<QList<float>> rows;
    for (qsizetype i = 0; i < items.size(); ++i)
        rows.append({float(i), float(items[i].size())});
    return rows;
}

FakeAssistant::Behaviour FakeAssistant::vectors(const QList<qint64>& nameOnly)
{
    return [nameOnly](int fd, const std::optional<AssistantRequest>& request) {
        AssistantReply answer;
        answer.vectors = AssistantReply::packVectors(rowsFor(request ? request->items : QStringList()));
        answer.dimensions = 2;
        answer.nameOnly = nameOnly;
        reply(answer)(fd, request);
    };
}

FakeAssistant::Behaviour FakeAssistant::raw(const QByteArray& bytes)
{
    return [bytes](int fd, const std::optional<AssistantRequest>&) { sendAll(fd, bytes); };
}

FakeAssistant::Behaviour FakeAssistant::hangUp()
{
    return [](int, const std::optional<AssistantRequest>&) {};
}

FakeAssistant::Behaviour FakeAssistant::dieMidReply()
{
    return [](int fd, const std::optional<AssistantRequest>& request) {
        AssistantReply answer;
        answer.vectors = AssistantReply::packVectors(rowsFor(request ? request->items : QStringList()));
        answer.dimensions = 2;
        const QByteArray frame = AssistantFrames::encode(answer.encode(request->kind));
        sendAll(fd, frame.first(frame.size() / 2));
    };
}

FakeAssistant::Behaviour FakeAssistant::silent(const std::optional<AssistantReply>& late)
{
    return [this, late](int fd, const std::optional<AssistantRequest>& request) {
        if (waitForHangUp(fd, std::chrono::seconds(10)))
            ++m_hungUp;
        if (late)
            reply (*late)(fd, request);
    };
}

} // namespace quorvane::test
