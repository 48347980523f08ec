#include "FakeAssistant.h"
#include "TempTree.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/AssistantFrames.h"
#include "intelligence/assistant/EmbeddingPrompt.h"

#include <QElapsedTimer>
#include <QtTest>
#include <future>
#include <sys/stat.h>

using namespace quorvane;
using namespace std::chrono_literals;
using test::FakeAssistant;
using Failure = AssistantClient::Failure;
using Kind = AssistantRequest::Kind;
using Rows = QList<QList<float>>;

Q_DECLARE_METATYPE(AssistantReply)
Q_DECLARE_METATYPE(AssistantRequest)
Q_DECLARE_METATYPE(std::optional<Failure>)

namespace {

QByteArray floats(const QList<float>& values)
{
    return AssistantReply::packVectors({values});
}

AssistantReply vectorReply(const Rows& rows, qint64 dimensions)
{
    AssistantReply reply;
    reply.vectors = AssistantReply::packVectors(rows);
    reply.dimensions = dimensions;
    return reply;
}

// Runs the call and gives the failure it threw, none when it returned.
template <typename Call>
std::optional<Failure> failureOf(Call call)
{
    try {
        call();
    } catch (const Failure& failure) {
        return failure;
    }
    return std::nullopt;
}

} // namespace

class ClientTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    std::unique_ptr<FakeAssistant> fake;
    const QString model = QStringLiteral("/models/embedding.gguf");

    AssistantClient client(AssistantClient::Timeout timeout = {5000ms, 1000ms}) const
    {
        return AssistantClient(fake->connector(), timeout);
    }

    static QList<Path> files(int count)
    {
        QList<Path> list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("/home/u/file_%1.txt").arg(i));
        return list;
    }

    QList<qsizetype> requestSizes() const
    {
        QList<qsizetype> sizes;
        for (const AssistantRequest& request : fake->requests())
            sizes.append(request.items.size());
        return sizes;
    }

private slots:
    void init() { fake = std::make_unique<FakeAssistant>(tree.path("assistant.sock")); }
    void cleanup() { fake.reset(); }

    void unpackVectors_data()
    {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<qint64>("dimensions");
        QTest::addColumn<Rows>("rows");
        const QByteArray six = floats({1, 2, 3, 4, 5, 6});
        QTest::newRow("rows") << six << qint64(3) << Rows{{1, 2, 3}, {4, 5, 6}};
        QTest::newRow("trailing bytes") << six + "xy" << qint64(2) << Rows{{1, 2}, {3, 4}, {5, 6}};
        QTest::newRow("partial row") << six << qint64(4) << Rows{{1, 2, 3, 4}};
        QTest::newRow("fewer floats than dimensions") << six << qint64(7) << Rows{};
        QTest::newRow("zero dimensions") << six << qint64(0) << Rows{};
        QTest::newRow("negative dimensions") << six << qint64(-2) << Rows{};
        QTest::newRow("under one float") << QByteArray("abc") << qint64(1) << Rows{};
        QTest::newRow("empty") << QByteArray() << qint64(1) << Rows{};
        // Little-endian whatever the machine: 1.0f is 00 00 80 3f.
        QTest::newRow("byte order") << QByteArray::fromHex("0000803f") << qint64(1) << Rows{{1}};
    }
    void unpackVectors()
    {
        QFETCH(QByteArray, block);
        QFETCH(qint64, dimensions);
        QFETCH(Rows, rows);
        QCOMPARE(AssistantClient::unpackVectors(block, dimensions), rows);
    }

    void frames()
    {
        const QByteArray payload(70'000, 'p');
        const QByteArray wire = AssistantFrames::encode(payload) + "second message";
        AssistantFrames frames(payload.size());
        for (qsizetype at = 0; at < wire.size(); at += 999)
            frames.feed(QByteArrayView(wire).sliced(at, std::min<qsizetype>(999, wire.size() - at)));
        QVERIFY(frames.isComplete());
        QCOMPARE(frames.payload(), payload);

        AssistantFrames small(payload.size() - 1);
        small.feed(wire.first(4));
        QCOMPARE(small.error(), AssistantFrames::Error::oversized);
        AssistantFrames cut(payload.size());
        cut.feed(wire.first(100));
        // What a header announces is not set aside before it comes.
        QVERIFY(cut.payload().capacity() < payload.size() / 2);
        cut.finish();
        QCOMPARE(cut.error(), AssistantFrames::Error::truncated);
    }

    // What the service sends back to a request for three files, and what the caller gets.
    void fileReplies_data()
    {
        QTest::addColumn<AssistantReply>("reply");
        QTest::addColumn<std::optional<Failure>>("failure");
        const Rows three{{1, 0}, {0, 1}, {1, 1}};
        const std::optional<Failure> unexpected = Failure::failed(Failure::unexpectedReply());
        QTest::newRow("three rows") << vectorReply(three, 2) << std::optional<Failure>();
        AssistantReply withError = vectorReply(three, 2);
        withError.error = QStringLiteral("modèle illisible");
        QTest::newRow("error text wins over vectors")
            << withError << std::optional<Failure>(Failure::failed("modèle illisible"));
        QTest::newRow("a row too few") << vectorReply(three.first(2), 2) << unexpected;
        QTest::newRow("a row too many") << vectorReply(three + Rows{{2, 2}}, 2) << unexpected;
        QTest::newRow("no block") << AssistantReply() << unexpected;
        QTest::newRow("zero dimensions") << vectorReply(three, 0) << unexpected;
        QTest::newRow("negative dimensions") << vectorReply(three, -2) << unexpected;
        // The partial row is dropped and three full rows remain: that fits the request.
        AssistantReply partial = vectorReply(three, 2);
        partial.vectors->append(floats({9}) + "z");
        QTest::newRow("partial row and trailing bytes") << partial << std::optional<Failure>();
    }
    void fileReplies()
    {
        QFETCH(AssistantReply, reply);
        QFETCH(std::optional<Failure>, failure);
        fake->then(FakeAssistant::reply(reply));
        FileVectors result;
        QCOMPARE(failureOf([&] { result = client().fileVectors(files(3), model, {"/p/lm.gguf"}); }), failure);
        if (!failure)
            QCOMPARE(result.vectors,
                     AssistantClient::unpackVectors(*reply.vectors, reply.dimensions).first(3));
        // Neither a service error nor a reply that does not fit is tried again.
        QCOMPARE(fake->connections(), 1);
        QCOMPARE(fake->requests(),
                 QList<AssistantRequest>{AssistantRequest::vectorsForFiles(files(3), model, {"/p/lm.gguf"})});
    }

    void malformedReplies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not CBOR") << AssistantFrames::encode("\xff\xff garbage");
        QTest::newRow("a name reply") << AssistantFrames::encode(AssistantReply().encode(Kind::nameForFile));
        QTest::newRow("texts where a name goes")
            << AssistantFrames::encode(QCborValue(QCborArray{1, 2}).toCbor());
    }
    void malformedReplies()
    {
        QFETCH(QByteArray, bytes);
        fake->then(FakeAssistant::raw(bytes));
        QCOMPARE(failureOf([&] { client().textVectors({"a"}, model); }),
                 Failure::failed(Failure::unexpectedReply()));
        QCOMPARE(fake->connections(), 1);
    }

    void emptyListsNeverConnect()
    {
        QCOMPARE(client().fileVectors({}, model, {}), FileVectors());
        QCOMPARE(client().textVectors({}, model), Rows());
        QCOMPARE(fake->connections(), 0);
    }

    void nameOnlyIndexesPassThrough()
    {
        fake->then(FakeAssistant::vectors({0, 2}));
        const FileVectors result = client().fileVectors(files(3), model, {});
        QCOMPARE(result.vectors, FakeAssistant::rowsFor(files(3)));
        QCOMPARE(result.nameOnly, (QSet<int>{0, 2}));
    }

    // 5 files on a broken connection go again as 2 then 3; within the 3, one file that fails on its
    // own twice is embedded by its name, at its place in the caller's list.
    void splitAndNameFallback()
    {
        fake->then(FakeAssistant::hangUp());      // [0..4]
        fake->then(FakeAssistant::vectors({1}));  // [0, 1]
        fake->then(FakeAssistant::dieMidReply()); // [2, 3, 4]
        fake->then(FakeAssistant::hangUp());      // [2]
        fake->then(FakeAssistant::hangUp());      // [2] again
        fake->then(FakeAssistant::vectors());     // the name of file 2
        fake->then(FakeAssistant::vectors({1}));  // [3, 4]
        const FileVectors result = client().fileVectors(files(5), model, {});

        QCOMPARE(requestSizes(), (QList<qsizetype>{5, 2, 3, 1, 1, 1, 2}));
        const AssistantRequest byName = fake->requests().at(5);
        const QString prompt = EmbeddingPrompt::document("file_2.txt", "");
        QCOMPARE(prompt, "title: file 2 | text: ");
        QCOMPARE(byName, AssistantRequest::vectorsForTexts({prompt}, model));
        const Rows first = FakeAssistant::rowsFor(files(2)), last = FakeAssistant::rowsFor(files(2));
        QCOMPARE(result.vectors, first + FakeAssistant::rowsFor({prompt}) + last);
        QCOMPARE(result.nameOnly, (QSet<int>{1, 2, 4}));
    }

    void firstHalfFailureStopsTheBatch()
    {
        fake->then(FakeAssistant::hangUp());
        fake->then(FakeAssistant::reply(AssistantReply::failure("plein")));
        QCOMPARE(failureOf([&] { client().fileVectors(files(4), model, {}); }), Failure::failed("plein"));
        QCOMPARE(requestSizes(), (QList<qsizetype>{4, 2}));
    }

    // The time limit follows the items (a text each for these files, timeLimits below); a time-out
    // is final: no split, no name fallback.
    void timeOut()
    {
        fake->then(FakeAssistant::hangUp());
        fake->then(fake->silent(vectorReply({{1, 2}}, 2)));
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(failureOf([&] {
                     client({300ms, 100ms}).fileVectors(files(1), model, {});
                 }),
                 Failure::timedOut());
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(fake->connections(), 2);

        fake->then(fake->silent());
        clock.restart();
        QCOMPARE(failureOf([&] {
                     client({300ms, 100ms}).fileVectors(files(10), model, {});
                 }),
                 Failure::timedOut());
        QVERIFY2(clock.elapsed() >= 1300 && clock.elapsed() < 5000,
                 qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(fake->hungUp(), 2);
        QCOMPARE(fake->connections(), 3);
    }

    // Each item adds the time of what the service does with it: a text, the pages of a PDF that may
    // be a scan, a picture recognised and, with the pack, looked at; a sound listened to with the
    // pack only; a name adds the model's answer.
    void timeLimits_data()
    {
        QTest::addColumn<AssistantRequest>("request");
        QTest::addColumn<int>("limit");
        const QStringList pack{"/p/lm.gguf", "/p/proj.gguf"};
        QTest::newRow("texts") << AssistantRequest::vectorsForTexts({"a", "b", "c"}, model) << 1003;
        QTest::newRow("documents") << AssistantRequest::vectorsForFiles({"/h/a.txt", "/h/b.odt"}, model, {})
                                   << 1002;
        QTest::newRow("pdf") << AssistantRequest::vectorsForFiles({"/h/scan.pdf"}, model, {})
                             << 1000 + 20 * AssistantClient::pdfPages;
        QTest::newRow("picture") << AssistantRequest::vectorsForFiles({"/h/photo.jpg"}, model, {}) << 1020;
        QTest::newRow("picture, pack")
            << AssistantRequest::vectorsForFiles({"/h/photo.jpg"}, model, pack) << 1320;
        QTest::newRow("sound") << AssistantRequest::vectorsForFiles({"/h/voix.mp3"}, model, {}) << 1001;
        QTest::newRow("sound, pack") << AssistantRequest::vectorsForFiles({"/h/voix.mp3"}, model, pack)
                                     << 1300;
        QTest::newRow("mixed, pack") << AssistantRequest::vectorsForFiles(
                                            {"/h/a.txt", "/h/photo.jpg", "/h/film.mp4", "/h/scan.pdf"}, model,
                                            pack)
                                     << 1000 + 1 + 320 + 300 + 20 * AssistantClient::pdfPages;
        QTest::newRow("name of a text") << AssistantRequest::nameForFile("/h/a.txt", pack, "fr") << 1301;
        QTest::newRow("name of a picture")
            << AssistantRequest::nameForFile("/h/photo.jpg", pack, "fr") << 1620;
    }
    void timeLimits()
    {
        QFETCH(AssistantRequest, request);
        QFETCH(int, limit);
        QCOMPARE(client({1000ms, 1ms, 20ms, 300ms}).timeLimit(request), std::chrono::milliseconds(limit));
    }

    void cancellation()
    {
        std::stop_source cancelled;
        cancelled.request_stop();
        QVERIFY_THROWS_EXCEPTION(AssistantClient::Cancelled,
                                 client().textVectors({"a"}, model, cancelled.get_token()));
        QCOMPARE(fake->connections(), 0);

        // Stopped in the middle of an exchange, once the service has the request and keeps its answer
        // back: it ends at once (where the service would keep it ten seconds) and its connection is
        // closed.
        fake->then(fake->silent());
        std::stop_source source;
        auto named = std::async(std::launch::async, [&] {
            try {
                client().name("/home/u/a.pdf", {"/p/lm.gguf"}, "fr", source.get_token());
            } catch (const AssistantClient::Cancelled&) {
                return true;
            } catch (const Failure&) {
            }
            return false;
        });
        const auto stopped = qScopeGuard([&] { source.request_stop(); });
        QVERIFY(QTest::qWaitFor([&] { return !fake->requests().isEmpty(); }, 20000));
        QElapsedTimer clock;
        clock.start();
        source.request_stop();
        QVERIFY(named.get());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QTRY_COMPARE(fake->hungUp(), 1);
        QCOMPARE(fake->connections(), 1);
    }

    void retries()
    {
        // A connection that breaks once is tried again, for texts and names.
        fake->then(FakeAssistant::dieMidReply());
        fake->then(FakeAssistant::vectors());
        QCOMPARE(client().textVectors({"un", "deux"}, model), FakeAssistant::rowsFor({"un", "deux"}));

        AssistantReply named;
        named.name = QStringLiteral(" « Facture EDF ».pdf ");
        fake->then(FakeAssistant::hangUp());
        fake->then(FakeAssistant::reply(named));
        QCOMPARE(client().name("/home/u/a.pdf", {"/p/lm.gguf", "/p/proj.gguf"}, "fr"), named.name);
        QCOMPARE(fake->requests().last(),
                 AssistantRequest::nameForFile("/home/u/a.pdf", {"/p/lm.gguf", "/p/proj.gguf"}, "fr"));

        // Twice broken is final.
        fake->then(FakeAssistant::hangUp());
        fake->then(FakeAssistant::dieMidReply());
        QCOMPARE(failureOf([&] { client().textVectors({"a"}, model); }), Failure::unavailable());
        QCOMPARE(failureOf([&] { client().name("/home/u/a.pdf", {}, "fr"); }), Failure::unavailable());
        QCOMPARE(fake->connections(), 8);
    }

    void nameReplies()
    {
        fake->then(FakeAssistant::reply(AssistantReply()));
        QCOMPARE(client().name("/a", {}, "fr"), std::nullopt);
        fake->then(FakeAssistant::reply(AssistantReply::failure("pas de texte")));
        QCOMPARE(failureOf([&] { client().name("/a", {}, "fr"); }), Failure::failed("pas de texte"));
    }

    // A second reply on the same connection is never read.
    void onlyTheFirstReplyCounts()
    {
        const QByteArray first =
            AssistantFrames::encode(vectorReply({{1, 2}}, 2).encode(Kind::vectorsForTexts));
        const QByteArray second =
            AssistantFrames::encode(vectorReply({{3, 4}}, 2).encode(Kind::vectorsForTexts));
        fake->then(FakeAssistant::raw(first + second));
        QCOMPARE(client().textVectors({"a"}, model), (Rows{{1, 2}}));
    }

    void noService()
    {
        // Nobody listens and the program started in its place never does.
        fake.reset();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!AssistantEndpoint::connect(tree.path("nobody"), "/bin/false", {}, 300ms).isValid());
        QVERIFY(clock.elapsed() >= 300);
        // No file vector comes back when even the name cannot be embedded.
        const AssistantClient refused([](std::stop_token) { return platform::FileDescriptor(); }, {});
        QCOMPARE(failureOf([&] { refused.fileVectors(files(3), model, {}); }), Failure::unavailable());
        fake = std::make_unique<FakeAssistant>(tree.path("assistant.sock"));
    }

    // Nobody else may stand in for the service: a folder of the user's own that others can enter is
    // closed to them before it is used.
    void folderMustBeClosed()
    {
        const QString folder = tree.folder("open");
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        FakeAssistant there(AssistantEndpoint::socketPath(folder));
        QVERIFY(AssistantEndpoint::connect(folder, "/bin/false", {}).isValid());
        struct stat status = {};
        QVERIFY(::stat(QFile::encodeName(folder).constData(), &status) == 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
    }

    // The service's program is the one named, or the one beside the running program: never one found
    // elsewhere, such as the tree this program was built in. Beside this test there is none, so the
    // path given cannot be started and the assistant is unavailable.
    void programOnlyBesideTheApplication()
    {
        const QByteArray named = qgetenv("QUORVANE_ASSISTANT");
        const auto restore = qScopeGuard([&named] { qputenv("QUORVANE_ASSISTANT", named); });
        qputenv("QUORVANE_ASSISTANT", "/opt/elsewhere/quorvane-assistant");
        QCOMPARE(AssistantEndpoint::program(), QStringLiteral("/opt/elsewhere/quorvane-assistant"));
        qunsetenv("QUORVANE_ASSISTANT");
        const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-assistant");
        QVERIFY(!QFileInfo::exists(beside));
        QCOMPARE(AssistantEndpoint::program(), beside);
        QVERIFY(!AssistantEndpoint::connect(tree.path("missing"), AssistantEndpoint::program(), {}, 300ms)
                     .isValid());
    }
};

QTEST_GUILESS_MAIN(ClientTest)
#include "tst_client.moc"
