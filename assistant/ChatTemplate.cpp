#include "ChatTemplate.h"

#include "EngineError.h"

#include <algorithm>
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

EngineError failure(const QString& reason)
{
    return EngineError(ChatTemplate::unrenderable() + QStringLiteral(": ") + reason);
}

EngineError failure(const std::exception& error)
{
    return failure(QString::fromUtf8(error.what()));
}

// A bound on how deeply the template's expressions nest, from its tokens alone. Within a tag, each
// node of an expression's tree holds a token of its own (an operator, a pipe, a dot, a name, a
// literal) or a bracket, and the tree of what a bracket holds hangs one level below it. So a path
// from the top of an item (what lies between commas or colons at one bracket level) down to a leaf
// meets no more nodes than the item has tokens, plus the depth of the deepest bracket in it, plus
// one. Measured with a stack of its own, not by recursion: the engine both runs and frees the trees
// it parses by recursion, so a template whose tree would be too deep must not be parsed at all.
int expressionDepth(const std::vector<jinja::token>& tokens)
{
    struct Level
    {
        int item = 0;    // tokens of the item under way
        int inner = 0;   // the depth of its deepest bracket
        int deepest = 0; // the depth of the deepest item before it
        int depth() const { return std::max(deepest, item + inner) + 1; }
    };
    std::vector<Level> levels; // the brackets open in the tag under way; none between tags
    int bound = 0;
    const auto closeBracket = [&levels] {
        const int depth = levels.back().depth();
        levels.pop_back();
        levels.back().inner = std::max(levels.back().inner, depth);
    };
    const auto closeTag = [&] {
        while (levels.size() > 1)
            closeBracket();
        if (!levels.empty())
            bound = std::max(bound, levels.back().depth());
        levels.clear();
    };
    for (const jinja::token& token : tokens) {
        switch (token.t) {
        case jinja::token::open_statement:
        case jinja::token::open_expression:
            closeTag();
            levels.emplace_back();
            break;
        case jinja::token::close_statement:
        case jinja::token::close_expression:
            closeTag();
            break;
        case jinja::token::text:
        case jinja::token::comment:
            break;
        case jinja::token::open_paren:
        case jinja::token::open_square_bracket:
        case jinja::token::open_curly_bracket:
            if (levels.empty())
                levels.emplace_back();
            ++levels.back().item;
            levels.emplace_back();
            break;
        case jinja::token::close_paren:
        case jinja::token::close_square_bracket:
        case jinja::token::close_curly_bracket:
            if (levels.size() > 1)
                closeBracket();
            break;
        case jinja::token::comma:
        case jinja::token::colon:
            if (!levels.empty()) {
                Level& level = levels.back();
                level.deepest = level.depth() - 1;
                level.item = level.inner = 0;
            }
            break;
        default:
            if (levels.empty())
                levels.emplace_back();
            ++levels.back().item;
        }
    }
    closeTag();
    return bound;
}

} // namespace

QString ChatTemplate::tooLong()
{
    return unrenderable() + QStringLiteral(": the template is longer than %1 bytes").arg(largestText);
}

QByteArray ChatTemplate::render(const QByteArray& source, const Tokens& tokens, const QString& instructions,
                                const QString& message)
{
    if (source.size() > largestText)
        throw EngineError(tooLong());
    jinja::lexer_result lexed;
    try {
        lexed = jinja::lexer().tokenize(source.toStdString());
    } catch (const std::exception& error) {
        throw failure(error);
    }
    if (expressionDepth(lexed.tokens) > deepestExpression)
        throw failure(QStringLiteral("an expression nests more than %1 levels deep").arg(deepestExpression));
    jinja::program program;
    try {
        program = jinja::parse_from_tokens(lexed);
    } catch (const std::exception& error) {
        throw failure(error);
    }
    QByteArray rendered;
    try {
        rendered =
            renderMessages(program, source, tokens,
                           {{QStringLiteral("system"), instructions}, {QStringLiteral("user"), message}});
    } catch (const std::exception& error) {
        try {
            rendered =
                renderMessages(program, source, tokens,
                               {{QStringLiteral("user"), instructions + QStringLiteral("\n\n") + message}});
        } catch (const std::exception&) {
            throw failure(error); // the reason of the conversation as it was asked for
        }
    }
    if (rendered.size() > largestText)
        throw failure(QStringLiteral("its text is longer than %1 bytes").arg(largestText));
    return rendered;
}

} // namespace quorvane
