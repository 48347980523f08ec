#include "ui/commandbar/CommandMatcher.h"

#include "core/TextRules.h"
#include "ui/commandbar/CommandPhrases.h"
#include "ui/commandbar/MissingVectors.h"
#include "ui/foundation/Motion.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QTextBoundaryFinder>
#include <QThreadPool>
#include <array>
#include <cmath>
#include <memory>

namespace quorvane {

namespace {

using Examples = QList<ExampleVector>;

// How one keyword is looked for in a normalised text.
struct Needle
{
    enum class Kind
    {
        anywhere,   // a word in an East Asian script: anywhere in the text
        wordStart,  // a stem: at the start of a word, " " + stem in " " + text + " "
        wholeWords, // whole words: " " + keyword + " " in " " + text + " "
    };
    Kind kind;
    QString text;
};

bool isEastAsian(const QString& keyword)
{
    return std::any_of(keyword.cbegin(), keyword.cend(), [](QChar c) { return c.unicode() >= 0x3000; });
}

Needle needle(const QString& keyword)
{
    // Typed text loses its combining marks when it is folded, the kana's voicing marks among
    // them ("同じ" becomes "同し"): the East Asian keywords are folded the same way to meet it.
    if (isEastAsian(keyword))
        return {Needle::Kind::anywhere, text::folded(keyword)};
    if (keyword.endsWith(u'*'))
        return {Needle::Kind::wordStart, u' ' + keyword.chopped(1)};
    return {Needle::Kind::wholeWords, u' ' + keyword + u' '};
}

const QList<Needle>& needles(PetalAction action)
{
    static const std::array<QList<Needle>, 9> table = [] {
        std::array<QList<Needle>, 9> built;
        for (PetalAction each : allPetalActions())
            for (const QString& keyword : CommandPhrases::keywords(each))
                built[static_cast<std::size_t>(each)].append(needle(keyword));
        return built;
    }();
    return table[static_cast<std::size_t>(action)];
}

bool isWordCharacter(const QString& text, qsizetype at)
{
    qsizetype length = 0;
    return QChar::isLetterOrNumber(text::codePointAt(text, at, &length));
}

QList<PetalAction> withoutLaterActions(const QList<PetalAction>& among)
{
    QList<PetalAction> closest;
    for (PetalAction action : among)
        if (action != PetalAction::bySubject && action != PetalAction::usual)
            closest.append(action);
    return closest;
}

// The actions in order of their values, highest first; equal values keep the list's order.
QList<PetalAction> byValue(const QList<PetalAction>& among, const QHash<PetalAction, double>& values,
                           double missing)
{
    QList<PetalAction> ranked = among;
    std::stable_sort(ranked.begin(), ranked.end(), [&](PetalAction a, PetalAction b) {
        return values.value(a, missing) > values.value(b, missing);
    });
    return ranked;
}

// Runs `work` on the global thread pool and ends the promise with its result or its exception.
template <typename T, typename Work>
void fulfilInPool(std::shared_ptr<QPromise<T>> promise, Work work)
{
    QThreadPool::globalInstance()->start([promise = std::move(promise), work = std::move(work)] {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
}

template <typename T>
std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

// Calls `handler` with the future on `context`'s thread once the future has finished, however it
// finished; never once `context` is gone (the handler is then dropped with what it holds). A future
// may be waited for so by any number of handlers.
template <typename T, typename Handler>
void whenFinished(const QFuture<T>& future, QObject* context, Handler handler)
{
    auto* watcher = new QFutureWatcher<T>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, handler = std::move(handler)]() mutable {
                         handler(watcher->future());
                         watcher->deleteLater();
                     });
    watcher->setFuture(future);
}

// The future's result, else its exception, else MissingVectors for a future abandoned without
// either (its work was dropped with the matcher).
template <typename T>
T resultOf(QFuture<T> future)
{
    future.waitForFinished();
    if (future.resultCount() == 0)
        throw MissingVectors();
    return future.result();
}

template <typename T>
QFuture<T> failed(std::exception_ptr error)
{
    QPromise<T> promise;
    QFuture<T> future = promise.future();
    promise.start();
    promise.setException(error);
    promise.finish();
    return future;
}

} // namespace

platform::Clock::Duration CommandMatcher::defaultPause()
{
    static const platform::Clock::Duration pause{std::lround(Tokens::Motion::standard().durationFast * 1000)};
    return pause;
}

CommandMatcher::CommandMatcher(std::optional<PhraseVectors> vectors, const QString& language,
                               double threshold, platform::Clock::Duration pause, platform::Clock& clock,
                               QObject* parent)
    : QObject(parent)
    , m_vectors(std::move(vectors))
    , m_language(language)
    , m_threshold(threshold)
    , m_pause(pause)
    , m_clock(clock)
{
}

CommandMatcher::~CommandMatcher()
{
    m_end.request_stop();
}

std::optional<CommandAnswer> CommandMatcher::answer(const QString& text,
                                                    const QList<PetalAction>& among) const
{
    const QString normalized = normalizedText(text);
    if (normalized.isEmpty())
        return CommandAnswer::suggestions();
    if (QList<PetalAction> matches = keywordMatches(normalized, among); !matches.isEmpty())
        return CommandAnswer::recognized(std::move(matches));
    if (usesModel())
        return std::nullopt;
    return lexicalFallback(normalized, among);
}

QFuture<CommandAnswer> CommandMatcher::answerAsync(const QString& text, const QList<PetalAction>& among)
{
    if (std::optional<CommandAnswer> known = answer(text, among))
        return QtFuture::makeReadyFuture(*known);

    const QString normalized = normalizedText(text);
    auto promise = startedPromise<CommandAnswer>();
    auto give = [promise](const CommandAnswer& answer) {
        promise->addResult(answer);
        promise->finish();
    };
    // A cancelled answer stops the embedding of its text.
    const std::stop_source stop;
    auto* cancelled = new QFutureWatcher<CommandAnswer>(this);
    connect(cancelled, &QFutureWatcherBase::canceled, this, [stop]() mutable { stop.request_stop(); });
    connect(cancelled, &QFutureWatcherBase::finished, cancelled, &QObject::deleteLater);
    cancelled->setFuture(promise->future());
    m_clock.singleShot(m_pause, this, [this, give, promise, text, normalized, among, stop] {
        if (promise->isCanceled()) {
            give(lexicalFallback(normalized, among));
            return;
        }
        whenFinished(scores(text, stop.get_token()), this,
                     [threshold = m_threshold, give, normalized, among](QFuture<Scores> done) {
                         QList<PetalAction> ranked;
                         Scores scores;
                         try {
                             scores = resultOf(done);
                             ranked = byValue(among, scores, -1);
                         } catch (...) {
                             give(lexicalFallback(normalized, among));
                             return;
                         }
                         QList<PetalAction> recognized;
                         for (PetalAction action : ranked)
                             if (scores.value(action, -1) >= threshold)
                                 recognized.append(action);
                         give(recognized.isEmpty() ? CommandAnswer::notUnderstood(withoutLaterActions(ranked))
                                                   : CommandAnswer::recognized(recognized));
                     });
    });
    return promise->future();
}

void CommandMatcher::warmUp()
{
    examplesTask();
}

std::optional<QFuture<QList<ExampleVector>>> CommandMatcher::examplesTask()
{
    if (!m_vectors)
        return std::nullopt;
    if (m_examples)
        return m_examples;

    const QString code = m_language.left(2);
    QList<PetalAction> actions;
    QStringList phrases;
    for (PetalAction action : allPetalActions()) {
        for (const QStringList* list :
             {&CommandPhrases::frenchExamples(action), &CommandPhrases::examples(code, action)}) {
            for (const QString& phrase : *list) {
                actions.append(action);
                phrases.append(phrase);
            }
        }
    }
    auto promise = startedPromise<Examples>();
    m_examples = promise->future();
    fulfilInPool(promise, [vectors = *m_vectors, actions, phrases, end = m_end.get_token()] {
        const QList<QList<float>> found = vectors(phrases, end);
        if (found.size() != phrases.size())
            throw MissingVectors();
        Examples examples;
        examples.reserve(found.size());
        for (qsizetype i = 0; i < found.size(); ++i)
            examples.append({actions.at(i), normalized(found.at(i))});
        return examples;
    });
    ++m_examplesGeneration;
    return m_examples;
}

QFuture<CommandMatcher::Scores> CommandMatcher::scores(const QString& text, std::stop_token stop)
{
    std::optional<QFuture<Examples>> task = examplesTask();
    if (!task)
        return failed<Scores>(std::make_exception_ptr(MissingVectors()));

    auto promise = startedPromise<Scores>();
    const quint64 generation = m_examplesGeneration;
    whenFinished(*task, this, [this, promise, generation, text, stop](QFuture<Examples> done) {
        Examples examples;
        try {
            examples = resultOf(done);
        } catch (...) {
            if (generation == m_examplesGeneration)
                m_examples.reset();
            promise->setException(std::current_exception());
            promise->finish();
            return;
        }
        fulfilInPool(promise, [vectors = *m_vectors, examples, text, stop, end = m_end.get_token()] {
            std::stop_source stopped;
            const std::stop_callback byAnswer(stop, [&stopped] { stopped.request_stop(); });
            const std::stop_callback byEnd(end, [&stopped] { stopped.request_stop(); });
            const QList<QList<float>> found = vectors({text}, stopped.get_token());
            if (found.isEmpty())
                throw MissingVectors();
            const QList<float> query = normalized(found.first());
            Scores scores;
            for (const ExampleVector& example : examples) {
                const qsizetype length = std::min(query.size(), example.vector.size());
                float dot = 0;
                for (qsizetype i = 0; i < length; ++i)
                    dot += query.at(i) * example.vector.at(i);
                scores[example.action] = std::max(double(dot), scores.value(example.action, -1));
            }
            return scores;
        });
    });
    return promise->future();
}

QStringList CommandMatcher::normalizedWords(const QString& text)
{
    QStringList words;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = -1;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype next = finder.toNextBoundary();
        const qsizetype end = next < 0 ? text.size() : next;
        const bool inWord = isWordCharacter(text, at);
        if (inWord && start < 0)
            start = at;
        if (!inWord && start >= 0) {
            words.append(text.mid(start, at - start));
            start = -1;
        }
        at = end;
    }
    if (start >= 0)
        words.append(text.mid(start));
    return words;
}

QString CommandMatcher::normalizedText(const QString& text)
{
    return normalizedWords(text::folded(text).toLower()).join(u' ');
}

QList<PetalAction> CommandMatcher::keywordMatches(const QString& normalized, const QList<PetalAction>& among)
{
    const QString padded = u' ' + normalized + u' ';
    QList<PetalAction> hit;
    QHash<PetalAction, double> counts;
    for (PetalAction action : among) {
        double count = 0;
        for (const Needle& each : needles(action))
            count += (each.kind == Needle::Kind::anywhere ? normalized : padded).contains(each.text) ? 1 : 0;
        if (count > 0) {
            hit.append(action);
            counts.insert(action, count);
        }
    }
    return byValue(hit, counts, 0);
}

CommandAnswer CommandMatcher::lexicalFallback(const QString& normalized, const QList<PetalAction>& among)
{
    const QStringList typed = normalized.split(u' ', Qt::SkipEmptyParts);
    QList<PetalAction> matching;
    for (PetalAction action : among) {
        const QStringList titleWords = normalizedText(title(action)).split(u' ', Qt::SkipEmptyParts);
        const bool matches = std::all_of(typed.cbegin(), typed.cend(), [&](const QString& word) {
            return std::any_of(titleWords.cbegin(), titleWords.cend(), [&](const QString& titleWord) {
                return text::hasCanonicalPrefix(titleWord, word);
            });
        });
        if (matches)
            matching.append(action);
    }
    if (matching.isEmpty())
        return CommandAnswer::notUnderstood(withoutLaterActions(among));
    return CommandAnswer::recognized(matching);
}

QList<float> CommandMatcher::normalized(const QList<float>& vector)
{
    float sum = 0;
    for (float element : vector)
        sum += element * element;
    if (!(sum > 0))
        return vector;
    const float length = std::sqrt(sum);
    QList<float> unit;
    unit.reserve(vector.size());
    for (float element : vector)
        unit.append(element / length);
    return unit;
}

QString CommandMatcher::examplePhrase(PetalAction action)
{
    return CommandPhrases::displayPhrase(action);
}

} // namespace quorvane
