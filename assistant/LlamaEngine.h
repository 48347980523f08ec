#pragma once

#include "FileText.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvane {

// Runs the models through llama.cpp: the embedding model gives one pooled vector per text; the
// understanding model (the pack's first file) proposes names and, through its projector (the
// pack's second file), reads images and sound. Models stay loaded between requests; a request for
// another file loads that one in its place. Calls must come from one thread at a time. Failures
// (a model that cannot be loaded, a text the model cannot take) throw EngineError.
//
// Each call takes a stop token: once it is triggered the call ends within a moment, between two
// items, inside the models' computation (their abort callback), inside text recognition or while a
// chat template renders, and throws EngineError(cancelled()).
class LlamaEngine
{
public:
    struct Vectors
    {
        QList<QList<float>> rows;
        int dimensions = 0;
        // The rows computed from the file's name alone (vectors for files only).
        QSet<int> nameOnly;
    };

    // The most characters of a file's text that are read and embedded.
    static constexpr int textLimit = 1000;
    // The most tokens of a proposed name.
    static constexpr int nameTokens = 32;

    // `threads`: the CPU threads the models compute on. `templateRenderer`: the service's program,
    // which renders the chat templates of models in a process of its own (ChatTemplateProcess); by
    // default AssistantEndpoint::program().
    LlamaEngine(int threads, FileText fileText = extractedFileText, QString templateRenderer = {});
    ~LlamaEngine();
    LlamaEngine(const LlamaEngine&) = delete;
    LlamaEngine& operator=(const LlamaEngine&) = delete;

    // The error text of a call stopped by its token.
    static QString cancelled() { return QStringLiteral("cancelled"); }
    // The error text of a name asked of an understanding model that carries no chat template: its
    // prompt cannot be written in the model's format. A template that does not render fails with
    // ChatTemplate::unrenderable() and the reason.
    static QString noChatTemplate() { return QStringLiteral("no chat template"); }

    // One vector per text, L2-normalised, in order.
    Vectors textVectors(const QString& model, const QStringList& texts, std::stop_token stop = {});
    // One vector per file, from the document prompt of its name and text. With the pack, images
    // and sound are described by the understanding model first. A file that still has no text is
    // embedded from its name and listed in nameOnly.
    Vectors fileVectors(const QString& model, const QStringList& pack, const QStringList& files,
                        std::stop_token stop = {});
    // A short name for the file in the language (a code such as "fr"), from its text, or from its
    // image or sound when the pack has a projector; none when there is nothing to name it by.
    std::optional<QString> name(const QStringList& pack, const QString& file, const QString& language,
                                std::stop_token stop = {});

    // The file's text as the service reads it: through the text extraction, whose describer of
    // images and sound is the understanding model when the pack has a projector.
    QString text(const QStringList& pack, const QString& file, std::stop_token stop = {});

    // What the engine holds (its models and contexts), defined with it.
    struct State;

private:
    std::unique_ptr<State> m;
};

} // namespace quorvane
