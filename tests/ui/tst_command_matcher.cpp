/*
 * Checks how CommandMatcher turns a typed command into an answer made of PetalActions: by keywords
 * first, then by the words of the titles or, when an embedding function is given, by the
 * similarity of vectors. The rule tests pass no embedding function, while the model tests pass a
 * FakeEmbedder whose vectors fix each similarity in advance. Time comes from a ManualClock, so a
 * model test sets its vectors, calls answerAsync, advances the clock past the pause and only then
 * waits for the future. Embedding runs on another thread, so the fake locks its state and is
 * declared before the matcher that calls it.
 */
#include "ManualClock.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/commandbar/CommandPhrases.h"
#include "ui/commandbar/MissingVectors.h"
#include "ui/foundation/Translations.h"

#include <QMutex>
#include <QtTest>
#include <cmath>
#include <stdexcept>

using namespace quorvane;
using namespace std::chrono_literals;
using Kind = CommandAnswer::Kind;

namespace quorvane {

// QCOMPARE prints a failed comparison through this overload. It is found by argument-dependent
// lookup, so it must stay in the namespace of CommandAnswer. QTest frees the returned string with
// delete[], hence qstrdup.
char* toString(const CommandAnswer& answer)
{
    // Indexed by int(answer.kind), so the order must be that of the enumerators of Kind, and a new
    // kind needs an entry here.
    static const char* const kinds[] = {"recognized", "notUnderstood", "suggestions"};
    QStringList names;
    for (PetalAction action : answer.actions)
        names.append(rawValue(action));
    // Both values go into one arg() call, so a percent sign in a name is not taken for a
    // placeholder. qstrdup copies the bytes before the temporary UTF-8 array is destroyed.
    return qstrdup(QStringLiteral("%1(%2)")
                       .arg(QLatin1String(kinds[int(answer.kind)]), names.join(u", "))
                       .toUtf8()
                       .constData());
}

// CommandMatcher::answer returns an optional, empty when the rules leave the text to the model.
// Both branches return a string from qstrdup, because the caller frees either one the same way.
char* toString(const std::optional<CommandAnswer>& answer)
{
    return answer ? toString(*answer) : qstrdup("none");
}

} // namespace quorvane

namespace {

using A = PetalAction;

// The order of this list matters: actions with equal hits or equal scores are expected back in the
// order the caller passed them.
const QList<PetalAction> everyAction = allPetalActions();

// The actions expected in a notUnderstood answer when no score puts one ahead: the given list in
// its own order, without bySubject and usual, which are not offered as closest. {usual, rename,
// bySubject} leaves {rename}.
QList<PetalAction> closestOf(const QList<PetalAction>& among)
{
    QList<PetalAction> closest = among;
    closest.removeAll(A::bySubject);
    closest.removeAll(A::usual);
    return closest;
}

// An embedding model whose vectors the test chooses: each phrase has the vector given to it, every
// other phrase a vector of its own kind (`otherVector`). Records each call; fails on demand.
class FakeEmbedder
{
public:
    // What one armed call does instead of answering properly. The fault is used up by that call,
    // so the call after it succeeds.
    enum class Fault
    {
        none,
        throws,        // the embedding fails
        wrongCount,    // one vector too few
        noVectorAtAll, // an empty list
    };

    // The key is the phrase exactly as the matcher passes it on, accents and punctuation included;
    // a phrase spelled differently silently gets otherVector. Setting a phrase again replaces its
    // vector.
    void set(const QString& phrase, const QList<float>& vector)
    {
        QMutexLocker lock(&m_mutex);
        m_vectors.insert(phrase, vector);
    }
    // Every example phrase of an action gets the vector.
    void setExamples(PetalAction action, const QList<float>& vector, const QString& language = {})
    {
        // The French examples are embedded whatever the language is, so they get the vector too.
        // Were a phrase shared by two actions, the action set last would win.
        for (const QString& phrase : CommandPhrases::frenchExamples(action))
            set(phrase, vector);
        for (const QString& phrase : CommandPhrases::examples(language, action))
            set(phrase, vector);
    }
    // The next call with more than one phrase (the examples), or with one (a typed text), fails.
    void failNextExamples(Fault fault)
    {
        // The fault stays armed until a call of the right size arrives, however many calls of the
        // other size come before it.
        QMutexLocker lock(&m_mutex);
        m_examplesFault = fault;
    }
    void failNextText(Fault fault)
    {
        QMutexLocker lock(&m_mutex);
        m_textFault = fault;
    }

    // Holds the lock for the whole call, so concurrent calls run one after the other. The call is
    // recorded before a fault can strike, so calls() counts failed calls as well.
    QList<QList<float>> embed(const QStringList& phrases)
    {
        QMutexLocker lock(&m_mutex);
        m_calls.append(phrases);
        // A reference, so that the exchange below clears the fault that was chosen and leaves the
        // other one armed: a typed text does not use up a fault meant for the examples.
        Fault& fault = phrases.size() > 1 ? m_examplesFault : m_textFault;
        const Fault now = std::exchange(fault, Fault::none);
        if (now == Fault::throws)
            throw std::runtime_error("the model broke");
        if (now == Fault::noVectorAtAll)
            return {};
        QList<QList<float>> vectors;
        for (const QString& phrase : phrases)
            vectors.append(m_vectors.value(phrase, otherVector));
        // With a single phrase this leaves an empty list, the same result as noVectorAtAll; it
        // differs only for the examples.
        if (now == Fault::wrongCount)
            vectors.removeLast();
        return vectors;
    }

    // The function keeps a pointer to this object, so the fake must outlive each call made through
    // it. The stop token is ignored: a call that has begun runs to its end even if the request is
    // cancelled.
    PhraseVectors function()
    {
        return [this](const QStringList& phrases, std::stop_token) { return embed(phrases); };
    }

    // Returns a copy made under the lock, so a test can walk through it while a worker thread
    // records further calls.
    QList<QStringList> calls() const
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }
    int exampleCalls() const
    {
        // Iterates over one local copy: two separate calls() would give iterators into different
        // lists.
        const QList<QStringList> all = calls();
        return int(
            std::count_if(all.cbegin(), all.cend(), [](const QStringList& c) { return c.size() > 1; }));
    }
    QStringList textCalls() const
    {
        QStringList texts;
        for (const QStringList& call : calls())
            if (call.size() == 1)
                texts.append(call.first());
        return texts;
    }

    // Points along the tenth axis, which no action uses, so its similarity with each axis(action)
    // is 0. It is read under the lock but changed without it, so a test must change it before
    // making a request.
    QList<float> otherVector{0, 0, 0, 0, 0, 0, 0, 0, 0, 1};

private:
    // Mutable so that the const readers can lock it too.
    mutable QMutex m_mutex;
    QHash<QString, QList<float>> m_vectors;
    Fault m_examplesFault = Fault::none;
    Fault m_textFault = Fault::none;
    QList<QStringList> m_calls;
};

// The unit vector along the action's own axis (nine axes, and a tenth for everything else).
QList<float> axis(PetalAction action)
{
    QList<float> vector(10, 0.f);
    // int(action) must stay between 0 and 8: index 9 belongs to otherVector, and a larger one lies
    // outside the list.
    vector[int(action)] = 1;
    return vector;
}

// A two-element vector that stays as it is when normalised and whose first element is `first`,
// so that its similarity with the one-element example vector [1] is exactly `first`.
std::optional<QList<float>> unitStartingWith(float first)
{
    // Completes the unit circle: for a first element of 0.6 the second is about 0.8. `first` must
    // not exceed 1, or the root is not a number. Rounding can leave the pair slightly off unit
    // length, so this is only the starting point of the search.
    float below = std::sqrt(1.f - first * first);
    float above = below;
    // Tries neighbouring floats outwards from the start, one step down and one step up per round,
    // so the nearest fitting value is found first.
    for (int step = 0; step < 1000; ++step) {
        for (float second : {below, above}) {
            const QList<float> vector{first, second};
            // The comparison must be exact. If normalising moved the first element by a single
            // float step, the threshold rows that lie one step apart would no longer test what
            // they name.
            if (CommandMatcher::normalized(vector) == vector)
                return vector;
        }
        below = std::nextafter(below, 0.f);
        above = std::nextafter(above, 1.f);
    }
    // The caller checks for this, so a failed search stops the test instead of measuring with a
    // wrong similarity.
    return std::nullopt;
}

// Runs the event loop until the future finishes or ten seconds pass. The macro sits in a lambda
// because on failure it executes a plain return, which a function returning a CommandAnswer does
// not allow.
CommandAnswer waitFor(QFuture<CommandAnswer> future)
{
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 10'000); }();
    // A cancelled future is finished but may hold no result, and result() must not be called then.
    // A default answer is returned instead and left for the caller's comparison to judge.
    return future.isFinished() && future.resultCount() > 0 ? future.result() : CommandAnswer{};
}

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. A new test must be declared here to be
// run.
class CommandMatcherTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizedText_data();
    void normalizedText();
    void keywordAnswers_data();
    void keywordAnswers();
    void tiesAndHitCounts();
    void lexicalFallbackWithEnglishTitles();
    void modelLeavesTheUnmatchedToTheModel();
    void modelAnswerWaitsForThePause();
    void threshold_data();
    void threshold();
    void rankingLeavesOutUnlistedAndLaterActions();
    void examplePhrasesOfTheLanguage_data();
    void examplePhrasesOfTheLanguage();
    void modelFailures_data();
    void modelFailures();
    void withoutEmbeddingFunction();
    void cancelledDuringThePause();
    void requestsShareOneExampleTask();
    void matcherGoneWhileTheModelWorks();
    void vectorNormalisation_data();
    void vectorNormalisation();
};

// Normalised text is lower case, without accents, with single spaces between words and none at the
// ends. Keyword matching works on this form, so these rows fix what a keyword can rely on.
void CommandMatcherTest::normalizedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("normalized");

    QTest::newRow("spacing, capitals and punctuation")
        << u"  RANGE,  par… Catégorie !! "_qs << u"range par categorie"_qs;
    QTest::newRow("apostrophe separates") << u"Comme d'habitude"_qs << u"comme d habitude"_qs;
    QTest::newRow("typographic apostrophe") << u"Comme d’habitude"_qs << u"comme d habitude"_qs;
    // An e followed by a combining accent must give the same result as the single character é,
    // since both look alike to the user.
    QTest::newRow("decomposed accent") << u"me\u0301nage"_qs << u"menage"_qs;
    // Underscore and hyphen separate words just as spaces do, while digits stay: one file name
    // becomes three words.
    QTest::newRow("numbers are word characters") << u"photos_2024-03"_qs << u"photos 2024 03"_qs;
    QTest::newRow("Japanese stays one word up to punctuation")
        << u"写真をJPGに変換、重複を削除"_qs << u"写真をjpgに変換 重複を削除"_qs;
    QTest::newRow("German umlaut and Spanish eñe") << u"Aufräumen AÑO"_qs << u"aufraumen ano"_qs;
    // Nothing but separators normalises to an empty string, not to a space. Such a text counts as
    // blank and is answered with suggestions.
    QTest::newRow("only punctuation") << u" ?! … ' - "_qs << QString();
}

void CommandMatcherTest::normalizedText()
{
    QFETCH(QString, text);
    QFETCH(QString, normalized);
    QCOMPARE(CommandMatcher::normalizedText(text), normalized);
}

// Each row runs without a model, so the answer comes from keywords or, if none hits, from the
// title words. The rows mix languages under one French matcher: keywords of all these languages
// apply whatever language it was given.
void CommandMatcherTest::keywordAnswers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<CommandAnswer>("expected");

    const auto recognized = [](QList<PetalAction> actions) { return CommandAnswer::recognized(actions); };
    // With no model there are no scores to rank by, so the closest actions are simply the whole
    // list in its order, less the two that are not offered.
    const CommandAnswer notUnderstood = CommandAnswer::notUnderstood(closestOf(everyAction));

    // French, with the accents and capitals that folding must absorb.
    QTest::newRow("fr category") << u"Range par catégorie"_qs << recognized({A::byType});
    // The wrong accent does no harm because È and é both fold to a plain e.
    QTest::newRow("fr wrong accent") << u"range par CATÈGORIE"_qs << recognized({A::byType});
    QTest::newRow("fr duplicates") << u"Vire les doublons"_qs << recognized({A::duplicates});
    QTest::newRow("fr menage accent folded") << u"Fais le ménage"_qs << recognized({A::cleanUp});
    QTest::newRow("fr menage without accent") << u"fais le menage"_qs << recognized({A::cleanUp});
    QTest::newRow("fr habitude, not comme d hab") << u"Comme d'habitude"_qs << recognized({A::usual});
    QTest::newRow("fr comme d hab") << u"comme d’hab"_qs << recognized({A::usual});
    QTest::newRow("fr old files") << u"Mets de côté ce qui traîne"_qs << recognized({A::toSort});
    QTest::newRow("fr a trier") << u"À TRIER"_qs << recognized({A::toSort});
    QTest::newRow("fr rename misplaced accent") << u"Rénommer les captures"_qs << recognized({A::rename});
    QTest::newRow("fr dates, whole word") << u"par dates"_qs << recognized({A::byDate});
    QTest::newRow("fr year") << u"une année"_qs << recognized({A::byDate});
    // English.
    QTest::newRow("en duplicates") << u"Remove the duplicates"_qs << recognized({A::duplicates});
    QTest::newRow("en month") << u"Sort by MONTH"_qs << recognized({A::byDate});
    QTest::newRow("en lying around") << u"what's lying around"_qs << recognized({A::toSort});
    // Only cleanUp is expected, although the sentence names several things: further words for the
    // same action do not add further actions.
    QTest::newRow("en clean up junk")
        << u"clean up the junk, then the installers"_qs << recognized({A::cleanUp});
    QTest::newRow("en topic") << u"group by topics"_qs << recognized({A::bySubject});
    // German.
    QTest::newRow("de aufraumen") << u"Aufräumen"_qs << recognized({A::cleanUp});
    QTest::newRow("de aufraumen no umlaut") << u"aufraumen"_qs << recognized({A::cleanUp});
    QTest::newRow("de category") << u"Nach Kategorien sortieren"_qs << recognized({A::byType});
    QTest::newRow("de doubles") << u"Doppelte Dateien"_qs << recognized({A::duplicates});
    QTest::newRow("de as usual") << u"Wie immer"_qs << recognized({A::usual});
    // Spanish.
    QTest::newRow("es año folded to ano") << u"Ordenar por año"_qs << recognized({A::byDate});
    QTest::newRow("es rename") << u"Renombrar según el contenido"_qs << recognized({A::rename});
    QTest::newRow("es my folders") << u"Guardar en mis carpetas"_qs << recognized({A::usual});
    // Italian.
    QTest::newRow("it month") << u"Ordina per mese"_qs << recognized({A::byDate});
    QTest::newRow("it cleaning") << u"Fai pulizia"_qs << recognized({A::cleanUp});
    QTest::newRow("it old") << u"i file vecchi"_qs << recognized({A::toSort});
    // Portuguese.
    QTest::newRow("pt month") << u"Organizar por mês"_qs << recognized({A::byDate});
    QTest::newRow("pt rename") << u"Renomear pelo conteúdo"_qs << recognized({A::rename});
    QTest::newRow("pt clean") << u"Limpar os arquivos"_qs << recognized({A::cleanUp});
    // Japanese: keywords hit inside the one long word.
    QTest::newRow("ja duplicates") << u"重複を削除"_qs << recognized({A::duplicates});
    QTest::newRow("ja jpg only through 変換") << u"写真をJPGに変換"_qs << recognized({A::extensions});
    // じ can also be written as し with a combining voicing mark, so folding has to leave the text
    // and the keyword in agreement.
    QTest::newRow("ja voiced kana") << u"同じファイル"_qs << recognized({A::duplicates});
    QTest::newRow("ja kinds") << u"ファイルの種類で整理"_qs << recognized({A::byType});
    QTest::newRow("ja usual") << u"いつものフォルダに入れる"_qs << recognized({A::usual});

    // No keyword: the words that begin title words.
    QTest::newRow("lexical ren") << u"ren"_qs << recognized({A::rename});
    // A word of three titles begins with "par", so all three actions come back, in list order. In
    // the next row the extra "d" narrows them to byDate.
    QTest::newRow("lexical par") << u"PAR"_qs << recognized({A::byType, A::byDate, A::bySubject});
    QTest::newRow("lexical two words") << u"par d"_qs << recognized({A::byDate});
    QTest::newRow("lexical doub") << u"doub"_qs << recognized({A::duplicates});

    // Phrases that must not match.
    QTest::newRow("keyword inside a word: updates") << u"updates"_qs << notUnderstood;
    QTest::newRow("keyword inside a word: nominal") << u"nominal"_qs << notUnderstood;
    QTest::newRow("keyword inside a word: oldies") << u"oldies"_qs << notUnderstood;
    QTest::newRow("a typo folding cannot mend") << u"doublns"_qs << notUnderstood;
    QTest::newRow("unrelated") << u"Ouvre le navigateur"_qs << notUnderstood;
    QTest::newRow("pt limpeza has no keyword") << u"Fazer uma limpeza"_qs << notUnderstood;

    // A blank text is not a failed command: it yields suggestions, not notUnderstood.
    QTest::newRow("empty") << QString() << CommandAnswer::suggestions();
    QTest::newRow("spaces and punctuation") << u"  ¿?… — "_qs << CommandAnswer::suggestions();
}

// Asks the same question through answer and answerAsync, which must agree.
void CommandMatcherTest::keywordAnswers()
{
    QFETCH(QString, text);
    QFETCH(CommandAnswer, expected);
    test::ManualClock clock;
    CommandMatcher matcher(std::nullopt, u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);

    QCOMPARE(matcher.answer(text, everyAction), expected);
    QFuture<CommandAnswer> later = matcher.answerAsync(text, everyAction);
    // The clock has not been advanced, so being finished here proves that an answer found by the
    // rules skips the pause.
    QVERIFY(later.isFinished());
    QCOMPARE(later.result(), expected);
}

// keywordMatches puts actions with more hits first and breaks ties by the order of the list passed
// in; actions without a hit are left out.
void CommandMatcherTest::tiesAndHitCounts()
{
    const auto normalized = [](const char* text) {
        return CommandMatcher::normalizedText(QString::fromUtf8(text));
    };
    // One hit each: the caller's order decides.
    QCOMPARE(CommandMatcher::keywordMatches(normalized("extensions"), everyAction),
             (QList<PetalAction>{A::byType, A::extensions}));
    // The same word with the list turned round: extensions now comes first, and rename drops out
    // because it has no hit.
    QCOMPARE(CommandMatcher::keywordMatches(normalized("extensions"), {A::extensions, A::rename, A::byType}),
             (QList<PetalAction>{A::extensions, A::byType}));
    // "duplicates" hits two keywords of its action, "types" one of byType, which comes first in the
    // list.
    QCOMPARE(CommandMatcher::keywordMatches(normalized("duplicates types"), everyAction),
             (QList<PetalAction>{A::duplicates, A::byType}));
    // "identique" hits one keyword only: the stem "identic*" does not begin "identiq…".
    QCOMPARE(CommandMatcher::keywordMatches(normalized("Identique, par date"), everyAction),
             (QList<PetalAction>{A::byDate, A::duplicates}));
    // Duplicates now collects more hits than byDate and moves ahead of it, although byDate comes
    // first in everyAction.
    QCOMPARE(CommandMatcher::keywordMatches(normalized("Doublons identiques, par date"), everyAction),
             (QList<PetalAction>{A::duplicates, A::byDate}));
    // An action outside the list is never returned.
    QCOMPARE(CommandMatcher::keywordMatches(normalized("Vire les doublons"), {A::byType, A::rename}),
             QList<PetalAction>());
    // Nothing begins with "zz", so the fallback returns the passed list as closest, less usual and
    // bySubject.
    QCOMPARE(CommandMatcher::lexicalFallback(u"zz"_qs, {A::usual, A::rename, A::bySubject}),
             CommandAnswer::notUnderstood({A::rename}));
}

void CommandMatcherTest::lexicalFallbackWithEnglishTitles()
{
    // The fallback compares with the titles of the installed translation, which is global state
    // shared by all tests in this program.
    QVERIFY(Translations::install(u"en"_qs));
    // A failing QCOMPARE returns from the test at once. The guard restores French even then,
    // because other tests rely on French titles.
    const auto restore = qScopeGuard([] { Translations::install(u"fr"_qs); });
    QCOMPARE(CommandMatcher::examplePhrase(A::duplicates), u"Remove the duplicates"_qs);
    QCOMPARE(CommandMatcher::lexicalFallback(u"by"_qs, everyAction),
             CommandAnswer::recognized({A::byType, A::byDate, A::bySubject}));
    QCOMPARE(CommandMatcher::lexicalFallback(u"ren"_qs, everyAction), CommandAnswer::recognized({A::rename}));
    // "par" begins three French titles but no English one, which shows that the old titles are no
    // longer used.
    QCOMPARE(CommandMatcher::lexicalFallback(u"par"_qs, everyAction),
             CommandAnswer::notUnderstood(closestOf(everyAction)));

    Translations::install(u"fr"_qs);
    QCOMPARE(CommandMatcher::examplePhrase(A::duplicates), u"Vire les doublons"_qs);
    // The example shown to the user is the first French phrase of each action, so each action
    // needs at least one and their order matters.
    for (PetalAction action : everyAction)
        QCOMPARE(CommandMatcher::examplePhrase(action), CommandPhrases::frenchExamples(action).first());
}

void CommandMatcherTest::modelLeavesTheUnmatchedToTheModel()
{
    FakeEmbedder model;
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    QVERIFY(matcher.usesModel());
    // Without a model "ren" is recognised from the title Renommer. With one, the title step is
    // held back and the empty optional says that only answerAsync can decide.
    QCOMPARE(matcher.answer(u"ren"_qs, everyAction), std::nullopt);
    QCOMPARE(matcher.answer(u"Vire les doublons"_qs, everyAction),
             CommandAnswer::recognized({A::duplicates}));
    QCOMPARE(matcher.answer(u" !"_qs, everyAction), CommandAnswer::suggestions());
    // Neither answer asks the model when the rules decide.
    QVERIFY(matcher.answerAsync(u"Vire les doublons"_qs, everyAction).isFinished());
    // Gives anything wrongly queued a chance to run before the calls are counted.
    QCoreApplication::processEvents();
    QCOMPARE(model.calls().size(), 0);
}

void CommandMatcherTest::modelAnswerWaitsForThePause()
{
    FakeEmbedder model;
    for (PetalAction action : everyAction)
        model.setExamples(action, axis(action));
    // Shorter than the ten-element example vectors, which is allowed because the dot product stops
    // at the shorter one. The length is about 0.996, so the second element, on byDate's axis,
    // becomes about 0.994 and the others stay near 0.05 and 0.1.
    model.set(u"quand sont-ils arrivés ?"_qs, {0.05f, 0.99f, 0.1f});
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr-FR"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    QCOMPARE(CommandMatcher::defaultPause(), 120ms);

    QFuture<CommandAnswer> future = matcher.answerAsync(u"quand sont-ils arrivés ?"_qs, everyAction);
    clock.advance(119ms);
    // Real time passes and events run, but the manual clock stands at 119 ms, so a matcher that
    // used a real timer or a shorter pause would be caught here.
    QTest::qWait(20);
    QVERIFY(!future.isFinished());
    QCOMPARE(model.calls().size(), 0);

    // Completes the 120 ms; the pause ends when the time is reached, not only once it is exceeded.
    clock.advance(1ms);
    QCOMPARE(waitFor(future), CommandAnswer::recognized({A::byDate}));
    // The examples in one call, then the text exactly as typed.
    QCOMPARE(model.exampleCalls(), 1);
    QCOMPARE(model.calls().first().size(), 27);
    QCOMPARE(model.textCalls(), QStringList{u"quand sont-ils arrivés ?"_qs});
}

void CommandMatcherTest::threshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<float>("similarity");
    QTest::addColumn<bool>("recognized");

    // As a double, 0.84f is about 0.83999997, just under 0.84. The comparison must therefore be
    // made in double: with the threshold rounded to float the two would be equal and this row
    // would be recognised.
    QTest::newRow("float nearest 0.84 lies below it") << 0.84 << 0.84f << false;
    QTest::newRow("next float up") << 0.84 << std::nextafter(0.84f, 1.f) << true;
    QTest::newRow("identical") << 0.84 << 1.f << true;
    // 0.75 is exact in both float and double, so this row tests true equality: the threshold
    // itself counts as recognised.
    QTest::newRow("equal to the threshold") << 0.75 << 0.75f << true;
    QTest::newRow("just below the threshold") << 0.75 << std::nextafter(0.75f, 0.f) << false;
}

void CommandMatcherTest::threshold()
{
    QFETCH(double, threshold);
    QFETCH(float, similarity);
    QFETCH(bool, recognized);

    // The rename examples are [1]; the others [0]. The dot product runs over the shorter length, so
    // the typed text's similarity with rename is its first element.
    FakeEmbedder model;
    // A zero vector stays as it is when normalised and gives a similarity of 0 with anything, so
    // no other action can compete with rename.
    model.otherVector = {0};
    model.setExamples(A::rename, {1});
    const std::optional<QList<float>> typed = unitStartingWith(similarity);
    QVERIFY(typed);
    model.set(u"une étiquette lisible"_qs, *typed);
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, threshold, CommandMatcher::defaultPause(), clock);

    QFuture<CommandAnswer> future = matcher.answerAsync(u"une étiquette lisible"_qs, everyAction);
    clock.advance(CommandMatcher::defaultPause());
    const CommandAnswer answer = waitFor(future);
    if (recognized) {
        QCOMPARE(answer, CommandAnswer::recognized({A::rename}));
    } else {
        QList<PetalAction> closest = closestOf(everyAction);
        // Even below the threshold rename has the only score above 0, so it leads the closest
        // actions. The rest tie at 0 and keep their order.
        closest.move(closest.indexOf(A::rename), 0);
        QCOMPARE(answer, CommandAnswer::notUnderstood(closest));
    }
}

void CommandMatcherTest::rankingLeavesOutUnlistedAndLaterActions()
{
    FakeEmbedder model;
    for (PetalAction action : everyAction)
        model.setExamples(action, axis(action));
    // Closest to usual, then byDate, then rename; far from the rest.
    QList<float> typed(10, 0.f);
    // The length is the root of 0.49 + 0.25 + 0.09, about 0.911, so the similarities become about
    // 0.768, 0.549 and 0.329. Even the best one stays below the threshold, which makes the answer
    // a ranking.
    typed[int(A::usual)] = 0.7f;
    typed[int(A::byDate)] = 0.5f;
    typed[int(A::rename)] = 0.3f;
    model.set(u"quelque chose"_qs, typed);
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);

    QFuture<CommandAnswer> all = matcher.answerAsync(u"quelque chose"_qs, everyAction);
    QFuture<CommandAnswer> some =
        matcher.answerAsync(u"quelque chose"_qs, {A::extensions, A::rename, A::usual, A::cleanUp});
    // Both requests began at the same clock time, so one advance ends both pauses.
    clock.advance(120ms);
    // usual has the best score but is not offered, so byDate leads. The actions from byType on all
    // score 0 and follow in list order.
    QCOMPARE(waitFor(all), CommandAnswer::notUnderstood({A::byDate, A::rename, A::byType, A::toSort,
                                                         A::duplicates, A::cleanUp, A::extensions}));
    // byDate scores higher than rename but was not in the list passed with this request, so it
    // must not appear.
    QCOMPARE(waitFor(some), CommandAnswer::notUnderstood({A::rename, A::extensions, A::cleanUp}));

    // Scores hold every action, best similarity of its examples.
    QFuture<CommandMatcher::Scores> scores = matcher.scores(u"quelque chose"_qs);
    QTRY_VERIFY(scores.isFinished());
    QCOMPARE(scores.result().size(), 9);
    const double length = std::sqrt(0.49 + 0.25 + 0.09);
    // The vectors are floats, so the result is compared with a tolerance. The 0 below needs none,
    // as a product with an empty axis is exact.
    QVERIFY(std::abs(scores.result().value(A::usual) - 0.7 / length) < 1e-6);
    QCOMPARE(scores.result().value(A::cleanUp), 0.0);
}

// The count is the total over all actions. Other languages add to the 27 French phrases rather
// than replace them: English brings 18 more, Portuguese and Japanese 10 each. Region suffixes are
// ignored, whether joined by a hyphen or an underscore.
void CommandMatcherTest::examplePhrasesOfTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("byTypePhrases");

    const QStringList french{u"Range par catégorie"_qs, u"Range par type de fichier"_qs,
                             u"Sépare les PDF, les images et les vidéos"_qs,
                             u"Mets chaque sorte de fichier dans son dossier"_qs};
    QTest::newRow("fr") << u"fr"_qs << 27 << french;
    QTest::newRow("a language without phrases") << u"nl-BE"_qs << 27 << french;
    QTest::newRow("en") << u"en_GB"_qs << 45
                        << french + QStringList{u"Sort by category"_qs, u"Sort by file type"_qs,
                                                u"Put each kind of file in its own folder"_qs};
    QTest::newRow("pt") << u"pt-BR"_qs << 37
                        << french + QStringList{u"Organizar por categoria"_qs,
                                                u"Organizar por tipo de arquivo"_qs};
    QTest::newRow("ja") << u"ja"_qs << 37
                        << french + QStringList{u"カテゴリ別に整理"_qs, u"ファイルの種類で整理"_qs};
}

void CommandMatcherTest::examplePhrasesOfTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QStringList, byTypePhrases);

    FakeEmbedder model;
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), language, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    // Starts the example task without any typed text, and without waiting for the clock.
    matcher.warmUp();
    const std::optional<QFuture<QList<ExampleVector>>> task = matcher.examplesTask();
    QVERIFY(task);
    QTRY_VERIFY(task->isFinished());
    QCOMPARE(model.exampleCalls(), 1);
    const QStringList phrases = model.calls().first();
    QCOMPARE(phrases.size(), count);
    QCOMPARE(phrases.mid(0, byTypePhrases.size()), byTypePhrases);
    // This is the first phrase of the next action, so finding it right here proves that byType has
    // no phrases beyond the expected ones.
    QCOMPARE(phrases.at(byTypePhrases.size()), u"Range par mois"_qs);
    // Every action is there, in declaration order, whatever list an answer passes later.
    const QList<ExampleVector> examples = task->result();
    QCOMPARE(examples.size(), count);
    QCOMPARE(examples.first().action, A::byType);
    QCOMPARE(examples.last().action, A::extensions);
    QVERIFY(
        std::is_sorted(examples.cbegin(), examples.cend(),
                       [](const ExampleVector& a, const ExampleVector& b) { return a.action < b.action; }));
    // otherVector already has length 1, so normalising leaves it unchanged and the stored vector
    // can be compared directly.
    QCOMPARE(examples.first().vector, model.otherVector);
}

void CommandMatcherTest::modelFailures_data()
{
    QTest::addColumn<FakeEmbedder::Fault>("examplesFault");
    QTest::addColumn<FakeEmbedder::Fault>("textFault");
    // Counts the calls of both requests, the failed one included: 2 means that the examples were
    // embedded again, 1 that they were kept.
    QTest::addColumn<int>("exampleCallsAfterTheNextRequest");

    // A failed example task is forgotten: the next request embeds the examples again. A failure
    // for the typed text keeps the examples.
    QTest::newRow("examples fail") << FakeEmbedder::Fault::throws << FakeEmbedder::Fault::none << 2;
    QTest::newRow("examples one vector short")
        << FakeEmbedder::Fault::wrongCount << FakeEmbedder::Fault::none << 2;
    QTest::newRow("typed text fails") << FakeEmbedder::Fault::none << FakeEmbedder::Fault::throws << 1;
    QTest::newRow("no vector for the typed text")
        << FakeEmbedder::Fault::none << FakeEmbedder::Fault::noVectorAtAll << 1;
}

void CommandMatcherTest::modelFailures()
{
    QFETCH(FakeEmbedder::Fault, examplesFault);
    QFETCH(FakeEmbedder::Fault, textFault);
    QFETCH(int, exampleCallsAfterTheNextRequest);

    FakeEmbedder model;
    for (PetalAction action : everyAction)
        model.setExamples(action, axis(action));
    // The vector points to extensions while the title points to rename, so the answer shows which
    // of the two ways produced it.
    model.set(u"renom"_qs, axis(A::extensions));
    model.failNextExamples(examplesFault);
    model.failNextText(textFault);
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);

    // The failure falls back to the titles: "renom" begins "Renommer".
    QFuture<CommandAnswer> first = matcher.answerAsync(u"renom"_qs, everyAction);
    clock.advance(120ms);
    QCOMPARE(waitFor(first), CommandAnswer::recognized({A::rename}));

    // The next request reaches the model.
    QFuture<CommandAnswer> second = matcher.answerAsync(u"renom"_qs, everyAction);
    // The second request has a pause of its own, even when the examples are already there.
    clock.advance(120ms);
    QCOMPARE(waitFor(second), CommandAnswer::recognized({A::extensions}));
    QCOMPARE(model.exampleCalls(), exampleCallsAfterTheNextRequest);
}

void CommandMatcherTest::withoutEmbeddingFunction()
{
    // This clock is never advanced. The last check calls result(), which would block for good if
    // the answer waited for a pause.
    test::ManualClock clock;
    CommandMatcher matcher(std::nullopt, u"en"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    QVERIFY(!matcher.usesModel());
    matcher.warmUp();
    QVERIFY(!matcher.examplesTask());
    QFuture<CommandMatcher::Scores> scores = matcher.scores(u"ren"_qs);
    QTRY_VERIFY(scores.isFinished());
    // The missing function is reported through the future: scores itself does not throw, result()
    // does.
    QVERIFY_THROWS_EXCEPTION(MissingVectors, scores.result());
    // Without the model the answer needs no pause.
    QCOMPARE(matcher.answerAsync(u"ren"_qs, everyAction).result(), CommandAnswer::recognized({A::rename}));
}

void CommandMatcherTest::cancelledDuringThePause()
{
    FakeEmbedder model;
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    QFuture<CommandAnswer> future = matcher.answerAsync(u"rang"_qs, everyAction);
    // Cancels halfway, then lets the rest of the pause go by, so a timer that survived the
    // cancellation would fire at 120 ms.
    clock.advance(60ms);
    future.cancel();
    clock.advance(60ms);
    QTest::qWait(50);
    // Not even the examples were requested: the model is left alone until the pause is over.
    QCOMPARE(model.calls().size(), 0);
    QVERIFY(future.isCanceled());
}

void CommandMatcherTest::requestsShareOneExampleTask()
{
    FakeEmbedder model;
    for (PetalAction action : everyAction)
        model.setExamples(action, axis(action));
    model.set(u"des copies"_qs, axis(A::duplicates));
    model.set(u"plus petit"_qs, axis(A::extensions));
    test::ManualClock clock;
    CommandMatcher matcher(model.function(), u"fr"_qs, CommandMatcher::defaultThreshold,
                           CommandMatcher::defaultPause(), clock);
    QFuture<CommandAnswer> one = matcher.answerAsync(u"des copies"_qs, everyAction);
    // The second request starts at 30 ms and is due at 150 ms. The next advance reaches exactly
    // that time, so it ends both pauses.
    clock.advance(30ms);
    QFuture<CommandAnswer> two = matcher.answerAsync(u"plus petit"_qs, everyAction);
    clock.advance(120ms);
    QCOMPARE(waitFor(one), CommandAnswer::recognized({A::duplicates}));
    QCOMPARE(waitFor(two), CommandAnswer::recognized({A::extensions}));
    // The examples are embedded once and serve both requests, whereas each typed text needs a call
    // of its own.
    QCOMPARE(model.exampleCalls(), 1);
    QCOMPARE(model.textCalls().size(), 2);
}

void CommandMatcherTest::matcherGoneWhileTheModelWorks()
{
    // The two semaphores form a handshake: `started` tells the test that a worker is inside the
    // embedding function, `release` keeps it there until the matcher is gone.
    QSemaphore started;
    QSemaphore release;
    FakeEmbedder model;
    const PhraseVectors slow = [&](const QStringList& phrases, std::stop_token) {
        started.release();
        release.acquire();
        return model.embed(phrases);
    };
    test::ManualClock clock;
    auto matcher = std::make_unique<CommandMatcher>(slow, u"fr"_qs, CommandMatcher::defaultThreshold,
                                                    CommandMatcher::defaultPause(), clock);
    QFuture<CommandAnswer> future = matcher->answerAsync(u"rang"_qs, everyAction);
    clock.advance(120ms);
    QVERIFY(started.tryAcquire(1, 10'000));
    // The destructor must not wait for the model: the worker is released only on the next line, so
    // waiting here would block for ever.
    matcher.reset();
    // Lets exactly one call through. If the abandoned request went on to embed the typed text as
    // well, that call would block and waitForDone would never return.
    release.release();
    // The request ends unanswered; nothing touches the matcher that is gone.
    QTRY_VERIFY(future.isFinished());
    QVERIFY(future.isCanceled());
    // The worker uses the semaphores and the fake by reference and may still be running after the
    // future has finished, so it must end before these locals are destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

void CommandMatcherTest::vectorNormalisation_data()
{
    QTest::addColumn<QList<float>>("vector");
    QTest::addColumn<QList<float>>("normalized");

    // The length of {3, 4} is 5, which gives 0.6 and 0.8.
    QTest::newRow("scaled to unit length") << QList<float>{3, 4} << QList<float>{0.6f, 0.8f};
    QTest::newRow("empty, unchanged") << QList<float>{} << QList<float>{};
    // With length 0 a division would fill the vector with values that are not numbers. The
    // threshold test also relies on zero vectors staying zero.
    QTest::newRow("all zero, unchanged") << QList<float>{0, 0, 0} << QList<float>{0, 0, 0};
}

void CommandMatcherTest::vectorNormalisation()
{
    QFETCH(QList<float>, vector);
    QFETCH(QList<float>, normalized);
    QCOMPARE(CommandMatcher::normalized(vector), normalized);
}

// Creates a core application without a GUI, which provides the event loop that the waits need. The
// .moc file is included below because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_GUILESS_MAIN(CommandMatcherTest)
#include "tst_command_matcher.moc"
