#pragma once

#include "platform/Clock.h"
#include "ui/commandbar/CommandAnswer.h"
#include "ui/commandbar/ExampleVector.h"
#include "ui/commandbar/PhraseVectors.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <optional>
#include <stop_token>

namespace quorvane {

// Turns what the user types in the command bar into the actions it asks for, in three layers tried
// in order: the keywords of each action on the normalised text (at every keystroke); when the
// embedding model is installed, the closeness of the text to example phrases of each action; and
// last, the typed words that begin words of an action's title.
//
// The lists of actions given to the answers are the actions the caller accepts, in its order of
// preference: that order breaks every tie, and no other action is ever returned.
//
// A matcher lives on the thread that creates it (the main thread), where its answers are given and
// its one piece of state, the example vectors, is kept; the embedding runs on the global thread
// pool, and stops at once (the service's work with it) when the answer that asked for it is
// cancelled, as a text typed further supersedes it, or when the matcher ends. It is replaced, not
// changed, when the model comes or goes: `usesModel` is fixed.
class CommandMatcher : public QObject
{
    Q_OBJECT

public:
    using Scores = QHash<PetalAction, double>;

    // The least similarity at which an action is recognized.
    static constexpr double defaultThreshold = 0.84;
    // How long the asynchronous answer waits, so that only a text left unchanged reaches the model:
    // the motion set's quick duration.
    static platform::Clock::Duration defaultPause();

    // `vectors` is the embedding function, none while the model is not installed; `language` the
    // user's localization, of which only the first two letters count; the pause is timed on `clock`,
    // which must outlive the matcher. Starts no work.
    CommandMatcher(std::optional<PhraseVectors> vectors, const QString& language, double threshold,
                   platform::Clock::Duration pause, platform::Clock& clock, QObject* parent = nullptr);
    // Stops the embedding under way.
    ~CommandMatcher() override;

    bool usesModel() const { return m_vectors.has_value(); }
    const QString& language() const { return m_language; }
    double threshold() const { return m_threshold; }
    platform::Clock::Duration pause() const { return m_pause; }

    // The answer without the model: suggestions for an empty text, the actions whose keywords hit,
    // else the lexical fallback; none when no keyword hits and only the model can decide.
    std::optional<CommandAnswer> answer(const QString& text, const QList<PetalAction>& among) const;
    // The whole answer, the model included when there is one. It never fails. Without the model it
    // is ready at once; with it, it first waits for the pause, and a request cancelled by then
    // (QFuture::cancel) ends with the lexical fallback without asking the model; cancelled later, it
    // stops the embedding of its text. Every failure of the model ends with the lexical fallback too.
    QFuture<CommandAnswer> answerAsync(const QString& text, const QList<PetalAction>& among);

    // Starts embedding the example phrases when that has not started yet.
    void warmUp();
    // The task embedding the example phrases: the cached one, running, done or failed, else a new
    // one; none without embedding function. A new task embeds the French phrases and those of the
    // user's language, action by action in declaration order, in one call.
    std::optional<QFuture<QList<ExampleVector>>> examplesTask();
    // For each action, the best cosine similarity between the text and one of its example phrases.
    // Fails with MissingVectors or the embedding's own error; a failed example task is forgotten, so
    // that the next request starts a new one. The embedding of the text stops once `stop` is
    // triggered.
    QFuture<Scores> scores(const QString& text, std::stop_token stop = {});

    // The text's words: its pieces between characters that are neither letters nor numbers.
    static QStringList normalizedWords(const QString& text);
    // The text folded (no capitals, no accents), lower-cased and made of its words joined by one
    // space.
    static QString normalizedText(const QString& text);
    // The listed actions with at least one keyword hitting the normalised text, the most hits first.
    static QList<PetalAction> keywordMatches(const QString& normalized, const QList<PetalAction>& among);
    // The listed actions whose title has, for every typed word, a word that begins with it; when
    // none has, not understood, with the listed actions but bySubject and usual as the closest.
    static CommandAnswer lexicalFallback(const QString& normalized, const QList<PetalAction>& among);
    // The vector divided by its length; an empty or all-zero vector unchanged.
    static QList<float> normalized(const QList<float>& vector);
    // The sentence shown for the action as a suggestion.
    static QString examplePhrase(PetalAction action);

private:
    const std::optional<PhraseVectors> m_vectors;
    const QString m_language;
    const double m_threshold;
    const platform::Clock::Duration m_pause;
    platform::Clock& m_clock;
    std::optional<QFuture<QList<ExampleVector>>> m_examples;
    quint64 m_examplesGeneration = 0; // tells the cached task from an earlier one
    std::stop_source m_end;           // the matcher's end, which stops its embedding
};

} // namespace quorvane
