#pragma once

#include "core/Path.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/extraction/TextExtractor.h"
#include "platform/SystemLanguageModel.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

// Proposes a new name for a file from what it holds, for the renaming by content. With the
// understanding pack installed, the assistant service reads the file and names it; without it, the
// file's text is extracted here and the system's language model is asked, which a Linux desktop does
// not have: naming then needs the pack.
//
// The answer goes back as it came: making a file name of it is the rename plan's business. The namer
// never fails: anything that goes wrong gives no name. An immutable value; `name` blocks (call it on a
// worker thread) and may run for several files at once, each call with an exchange of its own.
class ContentNamer
{
public:
    // The pack files (empty when the pack is not installed), the client of the assistant service and
    // the language of the names wanted ("fr", "en-GB"...). The extractor recognises text at the
    // accurate level and keeps at most 1000 characters.
    // `unreadable` hears of each pack file the service said it could not load.
    using Unreadable = std::function<void(const Path& packFile)>;
    ContentNamer(QList<Path> pack, AssistantClient client, QString language,
                 std::shared_ptr<const platform::SystemLanguageModel> systemModel =
                     platform::SystemLanguageModel::standard(),
                 Unreadable unreadable = {});

    const TextExtractor& extractor() const { return m_extractor; }
    const QList<Path>& pack() const { return m_pack; }
    const AssistantClient& client() const { return m_client; }
    const QString& language() const { return m_language; }

    // Whether a name can be asked for: with the pack, or else with an available system model.
    bool isAvailable() const;
    // Whether this platform's system language model is available, whatever the pack.
    static bool isSystemModelAvailable();

    // The name proposed for the file, none when there is none.
    std::optional<QString> name(const Path& file) const;

    // The part of an extracted text that must show words before the system model is asked: nothing
    // for an image known by its labels alone ("Image : "), the transcript after the first ". " of a
    // video ("Vidéo : "), else the whole text.
    static QString wordedPart(const QString& text);
    // What the system model is told: the wanted language by its French name ("français" when it
    // has none), a short name of 2 to 6 words, nothing but the name.
    static QString instructions(const QString& language);
    // The prompt that carries the whole extracted text.
    static QString prompt(const QString& text);
    // Greedy, at most 32 tokens.
    static platform::SystemLanguageModel::Options options();

private:
    TextExtractor m_extractor;
    QList<Path> m_pack;
    AssistantClient m_client;
    QString m_language;
    std::shared_ptr<const platform::SystemLanguageModel> m_systemModel;
    Unreadable m_unreadable;
};

} // namespace quorvane
