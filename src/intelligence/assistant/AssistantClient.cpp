#include "intelligence/assistant/AssistantClient.h"

#include "core/Paths.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/AssistantFrames.h"
#include "intelligence/assistant/AssistantReply.h"
#include "intelligence/assistant/AssistantRequest.h"
#include "intelligence/assistant/EmbeddingPrompt.h"

#include <QMimeDatabase>
#include <QMimeType>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvane {

namespace {

using Failure = AssistantClient::Failure;
using Kind = Failure::Kind;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The largest reply accepted: far above any batch the callers send.
constexpr qsizetype maxReply = 256 * 1024 * 1024;

// A clock that keeps counting while the computer sleeps, so a time limit is never stretched by a
// suspend. Finer than the limits, so that rounding never cuts one short.
microseconds bootTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return microseconds(now.tv_sec * 1'000'000 + now.tv_nsec / 1'000);
}

// The process at the other end when it runs as this user; none otherwise.
std::optional<pid_t> ourPeer(int fd)
{
    ucred peer = {};
    socklen_t size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid())
        return std::nullopt;
    return peer.pid;
}

// A handle on the service process that answers on a connection, taken while it is connected (so
// the id is surely its own), through which a service that overstays its time limit is ended.
// Invalid when the other end is this very process (a service inside the tests) or is gone. (The
// system calls are made directly: Debian 12's C library declares their wrappers for C only.)
platform::FileDescriptor serviceHandle(pid_t pid)
{
    if (pid <= 0 || pid == ::getpid())
        return {};
    return platform::FileDescriptor(int(::syscall(SYS_pidfd_open, pid, 0)));
}

// Waits, at most for the time given, until the service has ended (its lock and listening socket
// closed with it).
void awaitEnd(const platform::FileDescriptor& handle, milliseconds most)
{
    if (!handle.isValid())
        return;
    pollfd exited{handle.get(), POLLIN, 0};
    const microseconds until = bootTime() + most;
    while (bootTime() < until) {
        const int ready = ::poll(&exited, 1, 20);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return;
    }
}

// Ends the service for good: a kill that it cannot ignore, then a wait until it is gone, so that
// the next request starts a fresh one.
void endService(const platform::FileDescriptor& handle)
{
    if (handle.isValid() && ::syscall(SYS_pidfd_send_signal, handle.get(), SIGKILL, nullptr, 0) == 0)
        awaitEnd(handle, std::chrono::seconds(5));
}

// Waits on the socket and the stop signal together until the deadline.
class Waiter
{
public:
    Waiter(int socket, int wake, microseconds deadline)
        : m_socket(socket)
        , m_wake(wake)
        , m_deadline(deadline)
    {
    }

    // Returns when the socket has the events; throws when the stop signal or the deadline comes
    // first. The stop signal is looked at before the socket, so a stop request always wins.
    void wait(short events) const
    {
        for (;;) {
            // Waits are whole milliseconds, rounded up: the deadline is never taken early.
            const milliseconds left = std::chrono::ceil<milliseconds>(m_deadline - bootTime());
            pollfd entries[2] = {{m_wake, POLLIN, 0}, {m_socket, events, 0}};
            const int ready = left.count() <= 0
                                  ? ::poll(entries, 2, 0)
                                  : ::poll(entries, 2, int(std::min<milliseconds::rep>(left.count(), 1000)));
            if (ready < 0 && errno != EINTR)
                throw Failure::unavailable();
            if (ready > 0 && entries[0].revents)
                throw AssistantClient::Cancelled();
            if (ready > 0 && entries[1].revents)
                return;
            if (left.count() <= 0)
                throw Failure::timedOut();
        }
    }

private:
    int m_socket, m_wake;
    microseconds m_deadline;
};

void sendAll(int fd, const QByteArray& bytes, const Waiter& waiter)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t count =
            ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (count > 0)
            sent += count;
        else if (count < 0 && (errno == EAGAIN || errno == EINTR))
            waiter.wait(POLLOUT);
        else
            throw Failure::unavailable();
    }
}

QByteArray receive(int fd, const Waiter& waiter)
{
    AssistantFrames frames(maxReply);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (!frames.isComplete()) {
        const std::size_t want = std::size_t(std::min(frames.missing(), buffer.size()));
        const ssize_t count = ::recv(fd, buffer.data(), want, 0);
        if (count > 0)
            frames.feed(QByteArrayView(buffer.constData(), count));
        else if (count < 0 && (errno == EAGAIN || errno == EINTR))
            waiter.wait(POLLIN);
        else
            frames.finish();
        if (frames.error())
            throw Failure::unavailable();
    }
    return frames.payload();
}

// The reply's error text, if any, as the failure it stands for.
void throwServiceError(const AssistantReply& reply)
{
    if (!reply.error)
        return;
    if (const std::optional<QStringList> missing = AssistantReply::missingInstructions(*reply.error))
        throw Failure::unsupportedProcessor(*missing);
    throw Failure::failed(*reply.error);
}

} // namespace

AssistantClient::Failure::Failure(Kind kind, const QString& text)
    : m_kind(kind)
    , m_text(text)
{
    switch (kind) {
    case Kind::failed:
        m_what = "assistant failed: " + text.toUtf8();
        break;
    case Kind::unavailable:
        m_what = "assistant unavailable";
        break;
    case Kind::timedOut:
        m_what = "assistant timed out";
        break;
    case Kind::unsupportedProcessor:
        m_what = "assistant unsupported on this processor, which lacks " + text.toUtf8();
        break;
    }
}

AssistantClient::AssistantClient()
    : AssistantClient(AssistantEndpoint::connector(), Timeout{})
{
}

AssistantClient::AssistantClient(Connect connect, Timeout timeout)
    : m_connect(std::move(connect))
    , m_timeout(timeout)
{
}

std::chrono::milliseconds AssistantClient::timeLimit(const AssistantRequest& request) const
{
    using Kind = AssistantRequest::Kind;
    milliseconds limit = m_timeout.base;
    if (request.kind == Kind::vectorsForTexts)
        return limit + m_timeout.text * request.items.size();
    const bool withPack = !request.pack.isEmpty();
    const QMimeDatabase types;
    for (const QString& file : request.items) {
        const QMimeType type = types.mimeTypeForFile(file);
        if (type.name().startsWith(QLatin1String("image/")))
            limit += m_timeout.page + (withPack ? m_timeout.media : milliseconds(0));
        else if (type.name().startsWith(QLatin1String("audio/")) ||
                 type.name().startsWith(QLatin1String("video/")))
            limit += withPack ? m_timeout.media : m_timeout.text;
        else if (type.inherits(QStringLiteral("application/pdf")))
            limit += m_timeout.page * pdfPages;
        else
            limit += m_timeout.text;
    }
    if (request.kind == Kind::nameForFile)
        limit += m_timeout.media;
    return limit;
}

AssistantReply AssistantClient::ask(const AssistantRequest& request, const std::stop_token& stop) const
{
    if (stop.stop_requested())
        throw Cancelled();
    platform::FileDescriptor socket = m_connect(stop);
    if (stop.stop_requested())
        throw Cancelled();
    const std::optional<pid_t> peer = socket.isValid() ? ourPeer(socket.get()) : std::nullopt;
    if (!peer)
        throw Failure::unavailable();
    const platform::FileDescriptor service = serviceHandle(*peer);
    const int flags = ::fcntl(socket.get(), F_GETFL);
    if (flags < 0 || ::fcntl(socket.get(), F_SETFL, flags | O_NONBLOCK) != 0)
        throw Failure::unavailable();

    const microseconds deadline = bootTime() + timeLimit(request);
    const platform::FileDescriptor wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.isValid())
        throw Failure::unavailable();
    const std::stop_callback onStop(stop, [fd = wake.get()] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(fd, &one, sizeof one);
    });
    const Waiter waiter(socket.get(), wake.get(), deadline);

    QByteArray payload;
    try {
        sendAll(socket.get(), AssistantFrames::encode(request.encode()), waiter);
        payload = receive(socket.get(), waiter);
    } catch (const Failure& failure) {
        // A service that has not answered in time is stuck, or busy with work it cannot stop: every
        // later request would wait behind it. It is ended; the next request starts another.
        if (failure.kind() == Kind::timedOut)
            endService(service);
        // A connection that broke before the reply may be a service that is dying: its listening
        // socket can outlive this connection for a moment and take the next attempt in, only to
        // drop it. The next attempt waits (briefly) for it to be gone.
        if (failure.kind() == Kind::unavailable)
            awaitEnd(service, milliseconds(500));
        throw;
    }
    const std::optional<AssistantReply> reply = AssistantReply::decode(request.kind, payload);
    if (!reply)
        throw Failure::failed(Failure::unexpectedReply());
    return *reply;
}

FileVectors AssistantClient::attemptFiles(const QList<Path>& files, const Path& model,
                                          const QList<Path>& pack, const std::stop_token& stop) const
{
    const AssistantReply reply = ask(AssistantRequest::vectorsForFiles(files, model, pack), stop);
    throwServiceError(reply);
    FileVectors result;
    result.vectors = unpackVectors(reply.vectors.value_or(QByteArray()), reply.dimensions);
    for (qint64 index : reply.nameOnly.value_or(QList<qint64>()))
        result.nameOnly.insert(int(index));
    if (result.vectors.size() != files.size())
        throw Failure::failed(Failure::unexpectedReply());
    return result;
}

QList<QList<float>> AssistantClient::attemptTexts(const QStringList& texts, const Path& model,
                                                  const std::stop_token& stop) const
{
    const AssistantReply reply = ask(AssistantRequest::vectorsForTexts(texts, model), stop);
    throwServiceError(reply);
    QList<QList<float>> vectors = unpackVectors(reply.vectors.value_or(QByteArray()), reply.dimensions);
    if (vectors.size() != texts.size())
        throw Failure::failed(Failure::unexpectedReply());
    return vectors;
}

FileVectors AssistantClient::fileVectors(const QList<Path>& files, const Path& model, const QList<Path>& pack,
                                         std::stop_token stop) const
{
    if (files.isEmpty())
        return {};
    const auto unavailable = [](const Failure& failure) { return failure.kind() == Kind::unavailable; };
    try {
        return attemptFiles(files, model, pack, stop);
    } catch (const Failure& failure) {
        if (!unavailable(failure))
            throw;
    }
    if (files.size() == 1) {
        try {
            return attemptFiles(files, model, pack, stop);
        } catch (const Failure& failure) {
            if (!unavailable(failure))
                throw;
        }
        const QString prompt = EmbeddingPrompt::document(lastComponent(files.first()), QString());
        return FileVectors{textVectors({prompt}, model, stop), {0}};
    }
    const qsizetype half = files.size() / 2;
    FileVectors result = fileVectors(files.first(half), model, pack, stop);
    const FileVectors second = fileVectors(files.sliced(half), model, pack, stop);
    result.vectors.append(second.vectors);
    for (int index : second.nameOnly)
        result.nameOnly.insert(index + int(half));
    return result;
}

QList<QList<float>> AssistantClient::textVectors(const QStringList& texts, const Path& model,
                                                 std::stop_token stop) const
{
    if (texts.isEmpty())
        return {};
    try {
        return attemptTexts(texts, model, stop);
    } catch (const Failure& failure) {
        if (failure.kind() != Kind::unavailable)
            throw;
    }
    return attemptTexts(texts, model, stop);
}

std::optional<QString> AssistantClient::name(const Path& file, const QList<Path>& pack,
                                             const QString& language, std::stop_token stop) const
{
    const AssistantRequest request = AssistantRequest::nameForFile(file, pack, language);
    AssistantReply reply;
    try {
        reply = ask(request, stop);
    } catch (const Failure& failure) {
        if (failure.kind() != Kind::unavailable)
            throw;
        reply = ask(request, stop);
    }
    throwServiceError(reply);
    return reply.name;
}

QList<QList<float>> AssistantClient::unpackVectors(const QByteArray& block, qint64 dimensions)
{
    QList<QList<float>> rows;
    const qsizetype floats = block.size() / qsizetype(sizeof(float));
    if (dimensions < 1 || floats < dimensions)
        return rows;
    const qsizetype width = qsizetype(dimensions);
    rows.reserve(floats / width);
    for (qsizetype row = 0; row + 1 <= floats / width; ++row) {
        QList<float> vector(width);
        qFromLittleEndian<float>(block.constData() + row * width * qsizetype(sizeof(float)), width,
                                 vector.data());
        rows.append(std::move(vector));
    }
    return rows;
}

} // namespace quorvane
