#include "ManualClock.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/controller/Intelligence.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/commandbar/CommandPhrases.h"

#include <QtTest>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <memory>

using namespace quorvane;
using test::TinyModels;
using A = PetalAction;

namespace {

const QList<PetalAction> everyAction = allPetalActions();

template <typename T>
T waitFor(QFuture<T> future)
{
    [&] { QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 60'000); }();
    return future.result();
}

} // namespace

// The command matcher on the embedding model: the real service started as the application starts
// it, the tiny embedding model in the model folder, and the controller's phrase vectors between
// them. The tiny model's vectors mean nothing, so the expected answers are worked out here from the
// service's own vectors.
class CommandMatcherModelTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    QString model;
    std::shared_ptr<std::atomic<int>> exchanges = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<Intelligence> intelligence;
    test::ManualClock clock;

    // A client of the service that counts its exchanges (one connection each).
    AssistantClient client() const
    {
        const AssistantClient::Connect connect = AssistantEndpoint::connector(tree.path("run"));
        return AssistantClient(
            [connect, count = exchanges](std::stop_token stop) {
                ++*count;
                return connect(stop);
            },
            AssistantClient::Timeout{});
    }

    QString stallFile() const { return tree.path("stall"); }

    std::unique_ptr<CommandMatcher> matcher(double threshold)
    {
        return std::make_unique<CommandMatcher>(intelligence->phraseVectors(), "en-GB", threshold,
                                                CommandMatcher::defaultPause(), clock);
    }

    // The vector the service gives a text, made unit as the matcher makes it.
    QList<float> unit(const QString& text) const
    {
        return CommandMatcher::normalized(client().textVectors({text}, model).constFirst());
    }

    // For each action the best single-precision cosine between the typed text and its French and
    // English example phrases, each embedded as a classification query.
    CommandMatcher::Scores expectedScores(const QString& typed) const
    {
        const QList<float> query = unit(EmbeddingPrompt::classificationQuery(typed));
        CommandMatcher::Scores scores;
        for (PetalAction action : everyAction) {
            for (const QString& phrase :
                 CommandPhrases::frenchExamples(action) + CommandPhrases::examples("en", action)) {
                const QList<float> example = unit(EmbeddingPrompt::classificationQuery(phrase));
                float dot = 0;
                for (qsizetype i = 0; i < query.size(); ++i)
                    dot += query[i] * example[i];
                scores[action] = std::max(double(dot), scores.value(action, -1));
            }
        }
        return scores;
    }

private slots:
    void initTestCase()
    {
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "1");
        qputenv("QUORVANE_ASSISTANT_STALL_FILE", QFile::encodeName(stallFile()));
        model = tree.path("Quorvane/embeddinggemma.gguf");
        tree.folder("Quorvane");
        TinyModels::writeEmbedding(model);
        Intelligence::Settings settings;
        settings.directory = tree.path("Quorvane");
        settings.embedding = ModelFile{"embeddinggemma.gguf", {}, QFileInfo(model).size(), QString(64, '0')};
        settings.client = client();
        intelligence = std::make_unique<Intelligence>(settings);
        QCOMPARE(intelligence->modelState(), ModelState::installed());
    }

    // The example phrases (French, then the user's language) go to the service in one exchange, each
    // as a classification query; each typed text is one more exchange, the examples staying cached.
    void shapeOfTheFlow()
    {
        const std::unique_ptr<CommandMatcher> m = matcher(CommandMatcher::defaultThreshold);
        QVERIFY(m->usesModel());
        const int before = *exchanges;
        const QList<ExampleVector> examples = waitFor(*m->examplesTask());
        QCOMPARE(*exchanges, before + 1);

        QList<ExampleVector> expected;
        for (PetalAction action : everyAction)
            for (const QString& phrase :
                 CommandPhrases::frenchExamples(action) + CommandPhrases::examples("en", action))
                expected.append({action, unit(EmbeddingPrompt::classificationQuery(phrase))});
        QCOMPARE(examples.size(), 27 + 18);
        QCOMPARE(examples, expected);
        const QString first = CommandPhrases::frenchExamples(A::byType).constFirst();
        QVERIFY(unit(first) != unit(EmbeddingPrompt::classificationQuery(first)));

        const int afterExamples = *exchanges;
        const CommandMatcher::Scores scores = waitFor(m->scores("xylophone bleu"));
        QCOMPARE(*exchanges, afterExamples + 1);
        const CommandMatcher::Scores wanted = expectedScores("xylophone bleu");
        QCOMPARE(scores.keys().size(), everyAction.size());
        for (PetalAction action : everyAction)
            QVERIFY2(std::abs(scores.value(action) - wanted.value(action)) < 1e-6,
                     qPrintable(rawValue(action)));

        const int afterText = *exchanges;
        QFuture<CommandAnswer> answer = m->answerAsync("quelque chose de neuf", everyAction);
        clock.advance(CommandMatcher::defaultPause());
        waitFor(answer);
        QCOMPARE(*exchanges, afterText + 1);
    }

    // An action is recognized when its similarity reaches the threshold (compared in double); one
    // step above the best similarity, nothing is, and the closest actions come best first.
    void thresholdRule()
    {
        const QString typed = "xylophone bleu";
        // No keyword hits: the model decides.
        QVERIFY(!matcher(0)->answer(typed, everyAction));
        const CommandMatcher::Scores scores = waitFor(matcher(0)->scores(typed));
        QList<PetalAction> ranked = everyAction;
        std::stable_sort(ranked.begin(), ranked.end(),
                         [&](A a, A b) { return scores.value(a) > scores.value(b); });
        const double best = scores.value(ranked.constFirst());

        const auto answer = [&](double threshold) {
            const std::unique_ptr<CommandMatcher> m = matcher(threshold);
            QFuture<CommandAnswer> future = m->answerAsync(typed, everyAction);
            clock.advance(CommandMatcher::defaultPause());
            return waitFor(future);
        };
        QList<PetalAction> atBest;
        for (PetalAction action : ranked)
            if (scores.value(action) >= best)
                atBest.append(action);
        QCOMPARE(answer(best), CommandAnswer::recognized(atBest));
        QList<PetalAction> closest = ranked;
        closest.removeAll(A::bySubject);
        closest.removeAll(A::usual);
        QCOMPARE(answer(std::nextafter(best, 2.0)), CommandAnswer::notUnderstood(closest));
    }

    // When the service cannot be reached, the answer is the titles' lexical fallback.
    void serviceUnreachable()
    {
        Intelligence::Settings settings = intelligence->settings();
        settings.client = AssistantClient([](std::stop_token) { return platform::FileDescriptor(); },
                                          AssistantClient::Timeout{});
        const Intelligence unreachable(settings);
        CommandMatcher m(unreachable.phraseVectors(), "fr", CommandMatcher::defaultThreshold,
                         CommandMatcher::defaultPause(), clock);
        QFuture<CommandAnswer> future = m.answerAsync("xylophone bleu", everyAction);
        clock.advance(CommandMatcher::defaultPause());
        QCOMPARE(waitFor(future), CommandMatcher::lexicalFallback(
                                      CommandMatcher::normalizedText("xylophone bleu"), everyAction));
    }

    // A text typed further supersedes the answer under way (it is cancelled): the embedding of the
    // earlier text stops at once, and its thread with it, though the service has not answered and
    // the time limit is far off.
    void supersededTextStops()
    {
        const std::unique_ptr<CommandMatcher> m = matcher(CommandMatcher::defaultThreshold);
        waitFor(*m->examplesTask());
        QVERIFY(QFile(stallFile()).open(QIODevice::WriteOnly));
        QFuture<CommandAnswer> answer = m->answerAsync("xylophone bleu", everyAction);
        clock.advance(CommandMatcher::defaultPause());
        // Once the request reached the service, which hangs on it for good, the service goes at the end.
        QVERIFY(QTest::qWaitFor([&] { return !QFile::exists(stallFile()); }, 20'000));
        const auto end = qScopeGuard([this] {
            QFile lock(AssistantEndpoint::lockPath(tree.path("run")));
            if (lock.open(QIODevice::ReadOnly))
                ::kill(pid_t(lock.readAll().trimmed().toLongLong()), SIGKILL);
        });
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
        answer.cancel();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(
            QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 1000));
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void cleanupTestCase() { intelligence.reset(); }
};

QTEST_GUILESS_MAIN(CommandMatcherModelTest)
#include "tst_command_matcher_model.moc"
