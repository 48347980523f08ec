#include "FileText.h"
#include "LlamaEngine.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/EmbeddingPrompt.h"

#include <QFile>
#include <QImage>
#include <QtTest>
#include <cmath>

using namespace quorvane;
using test::TinyModels;
using Failure = AssistantClient::Failure;

namespace {

double norm(const QList<float>& vector)
{
    double squares = 0;
    for (float value : vector)
        squares += double(value) * value;
    return std::sqrt(squares);
}

} // namespace

// The real service, started by the client as the application starts it, with models that the test
// writes itself. It runs on one thread and ends one second after its last request.
class ServiceTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    QString folder, embedding, language, projector, photo;

    AssistantClient client() const
    {
        return AssistantClient(AssistantEndpoint::connector(folder), AssistantClient::Timeout{});
    }

private slots:
    void initTestCase()
    {
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "1");
        folder = tree.path("run");
        embedding = tree.path("embedding.gguf");
        language = tree.path("language.gguf");
        TinyModels::writeEmbedding(embedding);
        TinyModels::writeLanguage(language);
        projector = tree.path("projector.gguf");
        TinyModels::writeProjector(projector);
        photo = tree.path("photo.png");
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(photo));
    }

    void textVectors()
    {
        const QStringList texts{"task: search result | query: facture", "title: plan | text: cuisine",
                                "task: search result | query: facture"};
        const QList<QList<float>> vectors = client().textVectors(texts, embedding);
        QCOMPARE(vectors.size(), 3);
        for (const QList<float>& vector : vectors) {
            QCOMPARE(vector.size(), TinyModels::dimensions);
            QVERIFY(std::abs(norm(vector) - 1.0) < 1e-4);
        }
        QCOMPARE(vectors[2], vectors[0]);
        QVERIFY(vectors[1] != vectors[0]);
        // Alone or in a batch, a text has one vector.
        QCOMPARE(client().textVectors({texts[1]}, embedding), QList<QList<float>>{vectors[1]});
    }

    // A file is embedded as the document prompt of its name and extracted text; one without text by
    // its name.
    void fileVectors()
    {
        const QString note = tree.file("docs/compte_rendu.txt", "Réunion de chantier\ndu 3 mars.\n");
        const QString page = tree.file(
            "docs/devis.html", "<html><body><h1>Devis</h1><p>Toiture et gouttières</p></body></html>");
        const QString empty = tree.file("docs/vide.txt", "");
        const QString binary = tree.file("docs/données.bin", QByteArray("\x00\x01\x02\xff", 4));
        const FileVectors result = client().fileVectors({note, page, empty, binary}, embedding, {});
        QCOMPARE(result.nameOnly, (QSet<int>{2, 3}));
        const QString pageText = extractedFileText(page, LlamaEngine::textLimit, {});
        QVERIFY2(pageText.contains("Toiture et gouttières") && !pageText.contains("<p>"),
                 qPrintable(pageText));
        const QList<QList<float>> expected = client().textVectors(
            {EmbeddingPrompt::document("compte_rendu.txt", "Réunion de chantier du 3 mars."),
             EmbeddingPrompt::document("devis.html", pageText), EmbeddingPrompt::document("vide.txt", ""),
             EmbeddingPrompt::document("données.bin", "")},
            embedding);
        QCOMPARE(result.vectors, expected);
    }

    void names()
    {
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        const std::optional<QString> name = client().name(note, {language}, "fr");
        QVERIFY(name);
        QVERIFY2(name->startsWith("rapport"), qPrintable(*name));
        QCOMPARE(client().name(note, {language}, "fr"), name);
        // Nothing to name it by.
        QCOMPARE(client().name(tree.file("docs/rien.txt", ""), {language}, "fr"), std::nullopt);
        QCOMPARE(client().name(photo, {language}, "fr"), std::nullopt);
        // A picture is seen through the projector.
        const std::optional<QString> seen = client().name(photo, {language, projector}, "fr");
        QVERIFY(seen && seen->startsWith("rapport"));
    }

    // With the projector, the understanding model describes a picture, which then has a text.
    void picturesDescribed()
    {
        QCOMPARE(client().fileVectors({photo}, embedding, {}).nameOnly, QSet<int>{0});
        const FileVectors described = client().fileVectors({photo}, embedding, {language, projector});
        QCOMPARE(described.nameOnly, QSet<int>{});
        LlamaEngine engine(1);
        const QString description = engine.text({language, projector}, photo);
        QVERIFY2(description.startsWith("rapport"), qPrintable(description));
        QCOMPARE(described.vectors,
                 client().textVectors({EmbeddingPrompt::document("photo.png", description)}, embedding));
    }

    void modelsThatCannotBeLoaded_data()
    {
        QTest::addColumn<QByteArray>("content");
        QFile file(embedding);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        QTest::newRow("not a model") << QByteArray("GGUF but not really, just text");
        QTest::newRow("cut in half") << whole.first(whole.size() / 2);
        QByteArray wrongCount = whole;
        wrongCount[8] = char(0x7f); // the tensor count
        QTest::newRow("wrong tensor count") << wrongCount;
    }
    void modelsThatCannotBeLoaded()
    {
        QFETCH(QByteArray, content);
        const QString broken = tree.file("broken.gguf", content);
        const auto failure = [&](const QString& model) -> std::optional<Failure> {
            try {
                client().textVectors({"a"}, model);
            } catch (const Failure& failure) {
                return failure;
            }
            return std::nullopt;
        };
        QCOMPARE(failure(broken), Failure::failed("model unreadable: " + broken));
        QCOMPARE(failure(tree.path("absent.gguf")),
                 Failure::failed("model missing: " + tree.path("absent.gguf")));
        try {
            client().name(tree.file("docs/a.txt", "du texte ici"), {broken}, "fr");
            QFAIL("a name from a broken model");
        } catch (const Failure& failure) {
            QCOMPARE(failure, Failure::failed("model unreadable: " + broken));
        }
        // The service is still there and answers.
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1);
    }

    // Idle for its idle time, the service ends; the next request starts it again.
    void endsWhenIdle()
    {
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1);
        const QString socket = AssistantEndpoint::socketPath(folder);
        QVERIFY(QFile::exists(socket));
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(socket), 10000);
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1);
    }
};

QTEST_GUILESS_MAIN(ServiceTest)
#include "tst_service.moc"
