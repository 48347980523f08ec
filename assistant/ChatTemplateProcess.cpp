#include "ChatTemplateProcess.h"

#include "EngineError.h"
#include "LlamaEngine.h"
#include "platform/Channel.h"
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

using platform::Channel;
using Exchange = Channel::Exchange;

// The largest frames: a request holds the template, the tokens and the messages (a file's text of a
// thousand characters at most); a reply the rendered text or a failure.
constexpr qsizetype requestLimit = 4 * ChatTemplate::largestText;
constexpr qsizetype replyLimit = ChatTemplate::largestText + 64 * 1024;
// The longest failure text a reply carries: a template may raise an error of any length.
constexpr qsizetype failureLength = 4096;

QByteArray request(const QByteArray& source, const ChatTemplate::Tokens& tokens, const QString& instructions,
                   const QString& message)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << source << tokens.bos << tokens.eos << instructions << message;
    return bytes;
}

// A reply: the rendered text, or the text of the failure.
QByteArray reply(bool rendered, const QByteArray& text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rendered << text;
    return bytes;
}

QByteArray failed(const QString& text)
{
    return reply(false, text.left(failureLength).toUtf8());
}

// The answer to one request, as its reply.
QByteArray answer(const QByteArray& payload)
{
    QDataStream in(payload);
    QByteArray source;
    ChatTemplate::Tokens tokens;
    QString instructions, message;
    in >> source >> tokens.bos >> tokens.eos >> instructions >> message;
    if (in.status() != QDataStream::Ok || !in.atEnd())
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

ChatTemplateProcess::~ChatTemplateProcess() = default;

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
    if (!m_process.isRunning())
        start(stop);
    const QDeadlineTimer deadline(timeLimit);
    QByteArray payload;
    const Channel channel = m_process.channel();
    Exchange exchange = channel.send(request(source, tokens, instructions, message), -1, deadline, stop);
    if (exchange == Exchange::done)
        exchange = channel.receive(payload, replyLimit, nullptr, deadline, stop);
    switch (exchange) {
    case Exchange::done: {
        QDataStream in(payload);
        bool rendered = false;
        QByteArray text;
        in >> rendered >> text;
        if (in.status() != QDataStream::Ok || !in.atEnd())
            break;
        if (!rendered)
            throw EngineError(QString::fromUtf8(text));
        return text;
    }
    case Exchange::stopped:
        m_process.end();
        throw EngineError(LlamaEngine::cancelled());
    case Exchange::timedOut:
        m_process.end();
        m_slow.insert(source);
        throw failure(tooSlow());
    case Exchange::ended:
        break;
    }
    throw failure(QStringLiteral("the renderer ") + m_process.end());
}

QString ChatTemplateProcess::tooSlow()
{
    return QStringLiteral("it takes longer than %1 ms").arg(timeLimit.count());
}

void ChatTemplateProcess::start(const std::stop_token& stop)
{
    // Named after the program's file, which /proc/self/exe is not. Nothing of the service but the
    // exchange reaches the process: not its sockets, nor its files.
    const QByteArray program = QFile::encodeName(m_program);
    const QString canonical = QFileInfo(m_program).canonicalFilePath();
    const QByteArray name = canonical.isEmpty() ? program : QFile::encodeName(canonical);
    switch (m_process.start(program, {name, option}, {}, startLimit, stop)) {
    case platform::ChildProcess::Start::ready:
        return;
    case platform::ChildProcess::Start::stopped:
        throw EngineError(LlamaEngine::cancelled());
    case platform::ChildProcess::Start::timedOut:
    case platform::ChildProcess::Start::failed:
        break;
    }
    throw EngineError(ChatTemplate::unrenderable() + QStringLiteral(": the renderer did not start: ") +
                      m_process.failure());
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
    if (!platform::ChildProcess::greet())
        return 1;
    const Channel channel(Channel::childEnd);
    QByteArray payload;
    while (channel.receive(payload, requestLimit) == Exchange::done) {
        if (channel.send(answer(payload)) != Exchange::done)
            return 1;
    }
    return 0;
}

} // namespace quorvane
