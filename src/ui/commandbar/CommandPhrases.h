#pragma once

#include "ui/foundation/PetalAction.h"

#include <QString>
#include <QStringList>

namespace quorvane {

// The fixed vocabulary of typed commands, built into the program: the keywords of each action, its
// display phrase, and the example phrases that the embedding model compares a typed text with
// (French for every user, and those of the user's language when it has some). The keywords and
// the example phrases are data that no translation touches; the display phrases are sentences of
// the interface. Each table is built once, on first use, and only read afterwards, from any thread.
class CommandPhrases
{
public:
    CommandPhrases() = delete;

    // The action's keywords as stored: words in normalised form (lower-case, no accents, an
    // apostrophe written as a space), a final "*" for a stem, or a word in Japanese script.
    static const QStringList& keywords(PetalAction action);
    // The action's French example phrases; the first is its display phrase.
    static const QStringList& frenchExamples(PetalAction action);
    // The action's example phrases in the language of this two-letter code ("en", "de", "es", "it",
    // "pt", "ja"); none for any other code, French included.
    static const QStringList& examples(const QString& languageCode, PetalAction action);
    // The short imperative sentence that stands for the action, localized at each call.
    static QString displayPhrase(PetalAction action);
};

} // namespace quorvane
