#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane {

// A chat template as models carry it (a Jinja text), rendered by llama.cpp's Jinja engine, which
// formats any template, not only those libllama recognises.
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

    // The conversation of the instructions (a system turn) and the user's message, followed by the
    // start of the model's turn. A template that refuses a system turn (some raise an error for
    // one) gets the instructions at the head of the user's message instead. Throws EngineError when
    // the template cannot be read or rendered, saying why.
    static QByteArray render(const QByteArray& source, const Tokens& tokens, const QString& instructions,
                             const QString& message);

    // The start of the text of a failure to render (EngineError), which goes on with the reason.
    static QString unrenderable() { return QStringLiteral("chat template not rendered"); }
};

} // namespace quorvane
