#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// A chat template as models carry it (a Jinja text), rendered by llama.cpp's Jinja engine, which
// formats any template, not only those libllama recognises.
//
// The engine has no bounds of its own: it runs a template's loops however long they are, builds its
// values however large, and walks its expressions by recursion however deep. What it is given is
// checked first (the size of the template, how deeply its expressions nest), and so is what it
// writes, but neither the time nor the memory of a render can be known before it runs: a template a
// model carries is rendered in a process of its own (ChatTemplateProcess), which bounds them.
class ChatTemplate
{
public:
    // The beginning- and end-of-text tokens of the model, as the template names them (bos_token,
    // eos_token); empty when the model has none.
    struct Tokens
    {
        QByteArray bos;
        QByteArray eos;
    };

    // The longest template, and the longest text it may render: far more than any real template or
    // prompt, whose context holds a few thousand tokens.
    static constexpr qsizetype largestText = 1024 * 1024;
    // How deeply an expression may nest (a chain of filters or operators nests one level a link),
    // measured on the template's tokens before it is parsed: ten times what real templates need,
    // and little enough for the engine's recursion to keep to a small part of a thread's stack.
    static constexpr int deepestExpression = 500;

    // The conversation of the instructions (a system turn) and the user's message, followed by the
    // start of the model's turn. A template that refuses a system turn (some raise an error for
    // one) gets the instructions at the head of the user's message instead. Throws EngineError when
    // the template cannot be read or rendered, or is or renders more than the bounds above, saying
    // why.
    static QByteArray render(const QByteArray& source, const Tokens& tokens, const QString& instructions,
                             const QString& message);

    // The start of the text of a failure to render (EngineError), which goes on with the reason.
    static QString unrenderable() { return QStringLiteral("chat template not rendered"); }
    // The failure of a template longer than largestText.
    static QString tooLong();
};

} // namespace quorvane
