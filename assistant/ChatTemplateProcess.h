#pragma once

#include "ChatTemplate.h"
#include "platform/ChildProcess.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <chrono>
#include <stop_token>

namespace quorvane {

// Renders chat templates (ChatTemplate) in a process of its own, so that no template, whatever it is
// written to do, can hang, exhaust or crash the service. The process is the service's own program
// started in its rendering mode (serve()), with a bounded memory and stack, no core file, and an end
// with the thread that started it; it renders one request after the other for as long as it lives,
// in a millisecond or so for a real template. A render that passes its time, or whose caller stops,
// ends with the process; so does one that breaks the process's bounds. The next render starts a new
// process. A template that took all its time once is refused at once from then on, without being
// rendered again: a model whose template loops costs that time once, not once a file.
//
// Calls must come from one thread at a time.
class ChatTemplateProcess
{
public:
    // The time of one render, and of the process's start.
    static constexpr std::chrono::milliseconds timeLimit{3000};
    static constexpr std::chrono::milliseconds startLimit{20000};
    // The memory a render may take, beyond what the process holds once started.
    static constexpr qint64 memoryLimit = 256 * 1024 * 1024;
    // The stack it renders on (its main thread's).
    static constexpr qint64 stackLimit = 8 * 1024 * 1024;
    // The argument that starts the program in its rendering mode.
    static constexpr const char* option = "--render-chat-templates";

    // `program`: the service's program (AssistantEndpoint::program(), or /proc/self/exe within the
    // service itself).
    explicit ChatTemplateProcess(QString program);
    ~ChatTemplateProcess();
    ChatTemplateProcess(const ChatTemplateProcess&) = delete;
    ChatTemplateProcess& operator=(const ChatTemplateProcess&) = delete;

    // ChatTemplate::render() done by the process. Throws EngineError: ChatTemplate's failures, a
    // bound broken (ChatTemplate::unrenderable() and which), or LlamaEngine::cancelled() once the
    // token is stopped.
    QByteArray render(const QByteArray& source, const ChatTemplate::Tokens& tokens,
                      const QString& instructions, const QString& message, const std::stop_token& stop = {});

    // The rendering mode of the program: takes its bounds, then answers the requests that come on
    // descriptor 3 until it closes. Returns the program's exit code.
    static int serve();

private:
    // Starts the process and waits until it is ready; throws EngineError when it is not.
    void start(const std::stop_token& stop);
    static QString tooSlow();

    QString m_program;
    platform::ChildProcess m_process;
    // The templates that took all their time.
    QSet<QByteArray> m_slow;
};

} // namespace quorvane
