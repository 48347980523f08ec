#include "ChatTemplateProcess.h"

#include "EngineError.h"
#include "LlamaEngine.h"
#include "intelligence/assistant/AssistantFrames.h"
#include "platform/ChannelProcess.h"
#include "platform/OwnMemoryLimit.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvane {

namespace {

// The rendering process's end of the exchange.
constexpr int channel = platform::ChannelProcess::channel;
// The largest frames: a request holds the template, the tokens and the messages (a file's text of a
// thousand characters at most); a reply the rendered text or a failure.
constexpr qsizetype requestLimit = 4 * ChatTemplate::largestText;
constexpr qsizetype replyLimit = ChatTemplate::largestText + 64 * 1024;
// The longest failure text a reply carries: a template may raise an error of any length.
constexpr qsizetype failureLength = 4096;
// How often a wait looks at the caller's stop token.
constexpr int stopInterval = 20;

QByteArray request(const QByteArray& source, const ChatTemplate::Tokens& tokens, const QString& instructions,
                   const QString& message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << source << tokens.bos << tokens.eos << instructions << message;
    return AssistantFrames::encode(bytes);
}

// A reply: the rendered text, or the text of the failure.
QByteArray reply(bool rendered, const QByteArray& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rendered << text;
    return AssistantFrames::encode(bytes);
}

QByteArray failed(const QString& text)
{
    return reply(false, text.left(failureLength).toUtf8());
}

// How an exchange of frames on the socket pair ended.
enum class Exchange
{
    done,
    ended, // the other side has gone, or broke the exchange
    timedOut,
    stopped,
};

// Waits until the socket is ready for the events, the deadline passes or the token is stopped.
Exchange ready(int socket, short events, const QDeadlineTimer& deadline, const std::stop_token& stop)
{
    for (;;) {
        if (stop.stop_requested())
            return Exchange::stopped;
        if (deadline.hasExpired())
            return Exchange::timedOut;
        int wait = int(std::clamp<qint64>(deadline.remainingTime(), 0, stopInterval));
        if (deadline.isForever())
            wait = stop.stop_possible() ? stopInterval : -1;
        pollfd descriptor{socket, events, 0};
        if (::poll(&descriptor, 1, wait) > 0)
            return Exchange::done;
    }
}

Exchange sendFrame(int socket, const QByteArray& frame, const QDeadlineTimer& deadline,
                   const std::stop_token& stop = {})
{
    for (qsizetype sent = 0; sent < frame.size();) {
        if (const Exchange waited = ready(socket, POLLOUT, deadline, stop); waited != Exchange::done)
            return waited;
        const ssize_t count = ::send(socket, frame.constData() + sent, std::size_t(frame.size() - sent),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0)
            return Exchange::ended;
        sent += count;
    }
    return Exchange::done;
}

// Reads one frame of at most `limit` bytes into `payload`.
Exchange receiveFrame(int socket, QByteArray& payload, qsizetype limit, const QDeadlineTimer& deadline,
                      const std::stop_token& stop = {})
{
    AssistantFrames frames(limit);
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    while (!frames.isComplete()) {
        if (const Exchange waited = ready(socket, POLLIN, deadline, stop); waited != Exchange::done)
            return waited;
        const ssize_t count = ::recv(socket, buffer.data(),
                                     std::size_t(std::min(buffer.size(), frames.missing())), MSG_DONTWAIT);
        if (count < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (count <= 0)
            return Exchange::ended;
        frames.feed(QByteArrayView(buffer.constData(), count));
        if (frames.error())
            return Exchange::ended;
    }
    payload = frames.payload();
    return Exchange::done;
}

// The answer to one request, as its reply.
QByteArray answer(const QByteArray& payload)
{
    QDataStream in(payload);
    QByteArray source;
    ChatTemplate::Tokens tokens;
    QString instructions, message;
    in >> source >> tokens.bos >> tokens.eos >> instructions >> message;
    if (in.status() != QDataStream::Ok)
        return failed(ChatTemplate::unrenderable() + QStringLiteral(": unreadable request"));
    try {
        return reply(true, ChatTemplate::render(source, tokens, instructions, message));
    } catch (const EngineError& error) {
        return failed(error.text());
    } catch (const std::exception& error) {
        return failed(ChatTemplate::unrenderable() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
    }
}

} // namespace

ChatTemplateProcess::ChatTemplateProcess(QString program)
    : m_program(std::move(program))
{
}

ChatTemplateProcess::~ChatTemplateProcess()
{
    end();
}

QByteArray ChatTemplateProcess::render(const QByteArray& source, const ChatTemplate::Tokens& tokens,
                                       const QString& instructions, const QString& message,
                                       const std::stop_token& stop)
{
    const auto failure = [](const QString& reason) {
        return EngineError(ChatTemplate::unrenderable() + QStringLiteral(": ") + reason);
    };
    if (source.size() > ChatTemplate::largestText)
        throw EngineError(ChatTemplate::tooLong());
    if (m_slow.contains(source))
        throw failure(tooSlow());
    if (m_pid < 0)
        start(stop);
    const QDeadlineTimer deadline(timeLimit);
    QByteArray payload;
    Exchange exchange = sendFrame(m_channel, request(source, tokens, instructions, message), deadline, stop);
    if (exchange == Exchange::done)
        exchange = receiveFrame(m_channel, payload, replyLimit, deadline, stop);
    switch (exchange) {
    case Exchange::done: {
        QDataStream in(payload);
        bool rendered = false;
        QByteArray text;
        in >> rendered >> text;
        if (in.status() != QDataStream::Ok)
            break;
        if (!rendered)
            throw EngineError(QString::fromUtf8(text));
        return text;
    }
    case Exchange::stopped:
        end();
        throw EngineError(LlamaEngine::cancelled());
    case Exchange::timedOut:
        end();
        m_slow.insert(source);
        throw failure(tooSlow());
    case Exchange::ended:
        break;
    }
    throw failure(end());
}

QString ChatTemplateProcess::tooSlow()
{
    return QStringLiteral("it takes longer than %1 ms").arg(timeLimit.count());
}

void ChatTemplateProcess::start(const std::stop_token& stop)
{
    const auto failure = [](const QString& reason) {
        return EngineError(ChatTemplate::unrenderable() + QStringLiteral(": the renderer did not start: ") +
                           reason);
    };
    // Named after the program's file, which /proc/self/exe is not. Nothing of the service but the
    // exchange reaches the process: not its sockets, nor its files.
    const QByteArray program = QFile::encodeName(m_program);
    const QString canonical = QFileInfo(m_program).canonicalFilePath();
    const QByteArray name = canonical.isEmpty() ? program : QFile::encodeName(canonical);
    const platform::ChannelProcess started = platform::ChannelProcess::start(program, {name, option});
    if (started.pid < 0) {
        throw failure(m_program + QStringLiteral(": ") +
                      QString::fromLocal8Bit(std::strerror(started.error)));
    }
    m_pid = started.pid;
    m_channel = started.socket;
    QByteArray greeting; // empty
    switch (receiveFrame(m_channel, greeting, 0, QDeadlineTimer(startLimit), stop)) {
    case Exchange::done:
        return;
    case Exchange::stopped:
        end();
        throw EngineError(LlamaEngine::cancelled());
    case Exchange::timedOut:
        end();
        throw failure(QStringLiteral("not ready within %1 ms").arg(startLimit.count()));
    case Exchange::ended:
        break;
    }
    throw failure(end());
}

QString ChatTemplateProcess::end()
{
    if (m_pid < 0)
        return {};
    ::kill(m_pid, SIGKILL); // nothing when it has ended already: its status stays its own
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(m_channel);
    m_pid = -1;
    m_channel = -1;
    if (WIFSIGNALED(status))
        return QStringLiteral("the renderer ended on signal %1 (%2)")
            .arg(WTERMSIG(status))
            .arg(QString::fromLocal8Bit(::strsignal(WTERMSIG(status))));
    return QStringLiteral("the renderer ended with exit code %1").arg(WEXITSTATUS(status));
}

int ChatTemplateProcess::serve()
{
    // Ends with the thread that started it, whatever it is doing then.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The memory it may take from here, on the heap and in all; no core file of a render that broke
    // its bounds.
    if (!platform::OwnMemoryLimit{memoryLimit, memoryLimit + stackLimit}.apply())
        return 1;
    rlimit stack = {};
    if (::getrlimit(RLIMIT_STACK, &stack) != 0)
        return 1;
    stack.rlim_cur = stack.rlim_max = std::min(rlim_t(stackLimit), stack.rlim_max);
    if (::setrlimit(RLIMIT_STACK, &stack) != 0)
        return 1;
    const QDeadlineTimer noDeadline(QDeadlineTimer::Forever);
    if (sendFrame(channel, AssistantFrames::encode({}), noDeadline) != Exchange::done)
        return 1;
    QByteArray payload;
    while (receiveFrame(channel, payload, requestLimit, noDeadline) == Exchange::done) {
        if (sendFrame(channel, answer(payload), noDeadline) != Exchange::done)
            return 1;
    }
    return 0;
}

} // namespace quorvane
