#include "ChatTemplate.h"

#include "EngineError.h"

#include <exception>
#include <jinja/lexer.h>
#include <jinja/parser.h>
#include <jinja/runtime.h>
#include <jinja/value.h>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

jinja::value text(const QString& value)
{
    return jinja::mk_val<jinja::value_string>(value.toStdString());
}

jinja::value text(const QByteArray& value)
{
    return jinja::mk_val<jinja::value_string>(value.toStdString());
}

// The template's output for the messages, each a role and its content.
QByteArray renderMessages(const jinja::program& program, const QByteArray& source,
                          const ChatTemplate::Tokens& tokens,
                          const std::vector<std::pair<QString, QString>>& conversation)
{
    jinja::context context(source.toStdString());
    const jinja::value_array messages = jinja::mk_val<jinja::value_array>();
    for (const auto& [role, content] : conversation) {
        const jinja::value_object message = jinja::mk_val<jinja::value_object>();
        message->insert("role", text(role));
        message->insert("content", text(content));
        messages->push_back(message);
    }
    context.set_val("messages", messages);
    context.set_val("add_generation_prompt", jinja::mk_val<jinja::value_bool>(true));
    context.set_val("bos_token", text(tokens.bos));
    context.set_val("eos_token", text(tokens.eos));
    jinja::runtime runtime(context);
    const jinja::value_string output = jinja::runtime::gather_string_parts(runtime.execute(program));
    return QByteArray::fromStdString(output->as_string().str());
}

EngineError failure(const std::exception& error)
{
    return EngineError(ChatTemplate::unrenderable() + QStringLiteral(": ") + QString::fromUtf8(error.what()));
}

} // namespace

QByteArray ChatTemplate::render(const QByteArray& source, const Tokens& tokens, const QString& instructions,
                                const QString& message)
{
    jinja::program program;
    try {
        jinja::lexer lexer;
        program = jinja::parse_from_tokens(lexer.tokenize(source.toStdString()));
    } catch (const std::exception& error) {
        throw failure(error);
    }
    try {
        return renderMessages(program, source, tokens,
                              {{QStringLiteral("system"), instructions}, {QStringLiteral("user"), message}});
    } catch (const std::exception& error) {
        try {
            return renderMessages(
                program, source, tokens,
                {{QStringLiteral("user"), instructions + QStringLiteral("\n\n") + message}});
        } catch (const std::exception&) {
            throw failure(error); // the reason of the conversation as it was asked for
        }
    }
}

} // namespace quorvane
