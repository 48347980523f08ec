/*
 * Puts the embedder through a live service that loads a tiny model written to disk, then chains it
 * with the vector cache and the usual sorting. The setup slot fills in the run folder and the
 * model path that the tests rely on, and Qt Test runs it before them because of its name. Clients
 * come from one helper that counts connection attempts in a shared counter, which is how the cache
 * test tells whether the service was asked at all.
 */
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/usual/UsualSorting.h"
#include "intelligence/vectors/Embedder.h"
#include "intelligence/vectors/VectorCache.h"

#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <atomic>
#include <memory>

using namespace quorvane;
using test::TinyModels;
using Failure = AssistantClient::Failure;

namespace {

// Sixty-four characters. The length matters to identity(), which expects 66 once "/2" is added.
const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

} // namespace

// The embedder over the real service, started by the client as the application starts it, with a
// model the test writes itself; then the embedder, the cache and the usual sorting joined.
class EmbedderTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    // Both stay empty until initTestCase sets them; client() hands `folder` to the connector.
    QString folder, model;
    // Held by pointer so that the connectors of all clients share one count, and so that it lives
    // as long as the last of them. It also lets the const client() lead to an increment.
    std::shared_ptr<std::atomic<int>> connections = std::make_shared<std::atomic<int>>(0);

    // A client of the service that counts its connections.
    AssistantClient client() const
    {
        const AssistantClient::Connect connect = AssistantEndpoint::connector(folder);
        return AssistantClient(
            [connect, count = connections](std::stop_token stop) {
                // Counted before the attempt, so a connection that fails is counted too.
                ++*count;
                return connect(stop);
            },
            AssistantClient::Timeout{});
    }

private slots:
    void initTestCase()
    {
        // Set before any client exists, because a process started from here inherits the
        // environment as it is at that moment.
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "5");
        folder = tree.path("run");
        model = tree.path("embedding.gguf");
        TinyModels::writeEmbedding(model);
    }

    void identity_data()
    {
        QTest::addColumn<QList<Path>>("pack");
        QTest::addColumn<QString>("identity");
        QTest::newRow("no pack") << QList<Path>{} << digest + "/2";
        QTest::newRow("pack") << QList<Path>{"/m/langue.gguf", "/m/projecteur.gguf"}
                              << digest + "/2+comprendre";
        // One file instead of two, under another name, yet the same identity as the row above:
        // what counts is whether there is a pack, not its paths or their number.
        QTest::newRow("one pack file, other names") << QList<Path>{"/ailleurs/x"} << digest + "/2+comprendre";
    }
    void identity()
    {
        QFETCH(QList<Path>, pack);
        QFETCH(QString, identity);
        // The model path appears nowhere in the expected identity, so moving the model does not
        // make its vectors look like another model's.
        QCOMPARE(Embedder(client(), digest, "/ailleurs/modele.gguf", pack).identity(), identity);
        QCOMPARE(Embedder::identityOf(digest, false).size(), 66);
    }

    // The embedder answers what the client answers: file vectors with their name-only positions,
    // text vectors in order.
    void answersOfTheService()
    {
        const Embedder embedder(client(), digest, model, {});
        const QString note = tree.file("docs/compte_rendu.txt", "Réunion de chantier du 3 mars.\n");
        // With no content to embed, this file is answered from its name, hence position 1 in
        // `nameOnly` below.
        const QString empty = tree.file("docs/vide.txt", "");
        const FileVectors files = embedder.files({note, empty});
        // Two separate requests are compared float for float, which holds because the service
        // gives the same vectors for the same input.
        QCOMPARE(files, client().fileVectors({note, empty}, model, {}));
        QCOMPARE(files.nameOnly, QSet<int>{1});
        QCOMPARE(files.vectors.size(), 2);
        QCOMPARE(files.vectors[0].size(), TinyModels::dimensions);

        // The repeated text must keep its own place: three texts in, three vectors out, the third
        // equal to the first. The last check rules out a service that answers the same vector to
        // everything.
        const std::vector<Vector> texts = embedder.texts({"facture", "recette", "facture"});
        QCOMPARE(texts, toVectors(client().textVectors({"facture", "recette", "facture"}, model)));
        QCOMPARE(texts.size(), size_t(3));
        QCOMPARE(texts[2], texts[0]);
        QVERIFY(texts[1] != texts[0]);
    }

    void failuresReachTheCaller()
    {
        // Built outside the try block: a missing model is reported by the first request, not by
        // the constructor.
        const Embedder missing(client(), digest, tree.path("absent.gguf"), {});
        try {
            missing.texts({"a"});
            QFAIL("vectors from a missing model");
        } catch (const Failure& failure) {
            QCOMPARE(failure, Failure::failed("model missing: " + tree.path("absent.gguf")));
        }
        std::stop_source stop;
        // The stop is requested before the embedder gets the token, so the call has to end in
        // Cancelled without depending on timing.
        stop.request_stop();
        const Embedder stopped(client(), digest, model, {}, stop.get_token());
        QVERIFY_THROWS_EXCEPTION(AssistantClient::Cancelled, stopped.files({tree.file("docs/x.txt", "x")}));
        // This connector returns an empty descriptor, which stands for no connection, and the
        // client must turn it into `unavailable`.
        const Embedder unreachable(AssistantClient([](std::stop_token) { return platform::FileDescriptor(); },
                                                   AssistantClient::Timeout{}),
                                   digest, model, {});
        try {
            unreachable.texts({"a"});
            QFAIL("vectors without a service");
        } catch (const Failure& failure) {
            QCOMPARE(failure, Failure::unavailable());
        }
    }

    // Through the cache, a file is embedded once while it does not change; one that has no text is
    // asked for again each time.
    void throughTheCache()
    {
        const Embedder embedder(client(), digest, model, {});
        VectorCache cache(tree.path("cache/vecteurs.sqlite"));
        const QList<Path> files{tree.file("cached/a.txt", "Devis de toiture"),
                                tree.file("cached/b.txt", "Relevé de compte"), tree.file("cached/c.bin", "")};
        // Receives just the files the cache could not answer, so a connection is made when
        // something is missing and not otherwise.
        const auto embed = [&](const QList<Path>& missing) { return embedder.files(missing); };
        const std::vector<Vector> first = cache.vectors(files, embedder.identity(), embed).toVectors();
        QCOMPARE(first, toVectors(embedder.files(files).vectors));
        *connections = 0;
        // The counter was reset after the direct request above. Both files have text and were
        // kept, so the count stays at 0.
        QCOMPARE(cache.vectors(files.first(2), embedder.identity(), embed).toVectors(),
                 std::vector<Vector>(first.begin(), first.begin() + 2));
        QCOMPARE(connections->load(), 0);
        // c.bin is empty and was not kept, so it alone goes back to the service: one connection,
        // while the other two come from the cache.
        QCOMPARE(cache.vectors(files, embedder.identity(), embed).toVectors(), first);
        QCOMPARE(connections->load(), 1);
    }

    // The usual sorting takes the embedder and the cache as they are: every file gets a folder, and
    // the cache ends up holding the folders' examples that have text.
    void joinedWithTheUsualSorting()
    {
        const QString comptes = tree.folder("usual/Comptes");
        const QString cuisine = tree.folder("usual/Cuisine");
        const QList<Path> examples{tree.file("usual/Comptes/facture-eau.txt", "Facture d'eau, 31 euros"),
                                   tree.file("usual/Cuisine/recette.txt", "Tarte aux pommes"),
                                   tree.file("usual/Cuisine/vide.txt", "")};
        const QString path = tree.path("usual/vecteurs.sqlite");
        const auto cache = std::make_shared<VectorCache>(path);
        const UsualSorting sorting(
            {Destination{1, comptes, "Factures et relevés"}, Destination{2, cuisine, ""}},
            std::make_shared<Embedder>(client(), digest, model, QList<Path>{}), cache);
        const QList<Path> files{tree.file("usual/Bureau/facture-gaz.txt", "Facture de gaz"),
                                tree.file("usual/Bureau/soupe.txt", "Soupe de potiron")};
        const auto suggestions = sorting.suggestions(files);
        QCOMPARE(suggestions.size(), 2);
        // Which folder wins is left open; the answer is 0 or 1 although the destinations were
        // numbered 1 and 2.
        for (const Path& file : files)
            QVERIFY(suggestions.value(file).destination == 0 || suggestions.value(file).destination == 1);
        // A connection of its own, which sees committed rows. The count is 2 for the two examples
        // with text: vide.txt adds no row, and neither do the two files being sorted.
        SQLite::Database reader(path.toStdString());
        QCOMPARE(reader
                     .execAndGet("SELECT count(*) FROM vector WHERE model = '" +
                                 (digest + "/2").toStdString() + "'")
                     .getInt(),
                 2);
    }
};

QTEST_GUILESS_MAIN(EmbedderTest)
#include "tst_embedder.moc"
