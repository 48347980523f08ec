#include "FakeSystemLanguageModel.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/naming/ContentNamer.h"

#include <QtTest>
#include <memory>

using namespace quorvane;
using test::FakeSystemLanguageModel;
using test::TinyModels;

using Model = std::shared_ptr<const FakeSystemLanguageModel>;

// The namer with the pack, through the real service started as the application starts it with the
// tiny language model; without the pack, through a system language model that the test sets up, and
// through this platform's own, which does not exist.
class ContentNamerTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    QString folder, language;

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
        language = tree.path("models/language.gguf");
        tree.folder("models");
        TinyModels::writeLanguage(language);
    }

    // With the pack, the service alone names the file; when it fails, nothing, and the system model
    // is never asked even when it is available.
    void withThePackTheServiceNames()
    {
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        const auto model = std::make_shared<const FakeSystemLanguageModel>(true, QStringLiteral("Système"));
        const ContentNamer namer({language}, client(), "fr", model);
        QVERIFY(namer.isAvailable());
        const std::optional<QString> name = namer.name(note);
        QVERIFY(name);
        QCOMPARE(name, client().name(note, {language}, "fr"));

        const QString broken = tree.file("models/broken.gguf", "GGUF but not a model");
        QCOMPARE(ContentNamer({broken}, client(), "fr", model).name(note), std::nullopt);
        QCOMPARE(ContentNamer({language},
                              AssistantClient([](std::stop_token) { return platform::FileDescriptor(); },
                                              AssistantClient::Timeout{}),
                              "fr", model)
                     .name(note),
                 std::nullopt);
        QVERIFY(model->requests().isEmpty());
    }

    void availability_data()
    {
        QTest::addColumn<bool>("withPack");
        QTest::addColumn<bool>("systemModel");
        QTest::addColumn<bool>("available");
        QTest::newRow("pack, no system model") << true << false << true;
        QTest::newRow("system model, no pack") << false << true << true;
        QTest::newRow("neither") << false << false << false;
    }
    void availability()
    {
        QFETCH(bool, withPack);
        QFETCH(bool, systemModel);
        QFETCH(bool, available);
        const auto model = std::make_shared<const FakeSystemLanguageModel>(systemModel, QStringLiteral("x"));
        const ContentNamer namer(withPack ? QList<Path>{language} : QList<Path>{}, client(), "fr", model);
        QCOMPARE(namer.isAvailable(), available);
    }

    // Linux has no system language model: without the pack nothing is named and nothing is asked.
    void noSystemModelOnThisPlatform()
    {
        QVERIFY(!ContentNamer::isSystemModelAvailable());
        const ContentNamer namer({}, client(), "fr");
        QVERIFY(!namer.isAvailable());
        QCOMPARE(namer.name(tree.file("docs/lettre.txt", "Lettre de résiliation du bail de la rue Haute")),
                 std::nullopt);
    }

    // Without the pack: the file's text must hold words before the model is asked; then it gets the
    // whole text, and its answer comes back exactly as given (or nothing when it fails).
    void withoutThePack_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addColumn<bool>("asked");
        const std::optional<QString> answer = QStringLiteral("  « Facture janvier ».pdf ");
        QTest::newRow("words") << QByteArray("Facture d'électricité de janvier") << answer << true;
        QTest::newRow("accented words count") << QByteArray("Été à Noël où ça") << answer << true;
        QTest::newRow("two words") << QByteArray("Bonjour monde") << answer << false;
        QTest::newRow("one-letter runs") << QByteArray("a b c d e f g h") << answer << false;
        QTest::newRow("digits are no letters") << QByteArray("12 345 67 890 11") << answer << false;
        QTest::newRow("empty") << QByteArray() << answer << false;
        QTest::newRow("the model fails")
            << QByteArray("Compte rendu de la réunion") << std::optional<QString>() << true;
    }
    void withoutThePack()
    {
        QFETCH(QByteArray, content);
        QFETCH(std::optional<QString>, answer);
        QFETCH(bool, asked);
        const QString file = tree.file("docs/sans-pack.txt", content);
        const auto model = std::make_shared<const FakeSystemLanguageModel>(true, answer);
        const ContentNamer namer({}, client(), "en-GB", model);
        QCOMPARE(namer.name(file), asked ? answer : std::nullopt);
        if (!asked) {
            QVERIFY(model->requests().isEmpty());
            return;
        }
        QCOMPARE(model->requests().size(), 1);
        const FakeSystemLanguageModel::Request request = model->requests().constFirst();
        QCOMPARE(request.instructions, ContentNamer::instructions("en-GB"));
        QCOMPARE(request.prompt, "Contenu du fichier :\n" + namer.extractor().text(file));
        QVERIFY(request.prompt.endsWith(QString::fromUtf8(content)));
        QCOMPARE(request.options, (platform::SystemLanguageModel::Options{true, 32}));
    }

    // Images known by their labels alone are never named this way; a video by its transcript only.
    void wordedPart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("part");
        QTest::newRow("image labels") << "Image : chat, canapé, salon"
                                      << "";
        QTest::newRow("video with its transcript") << "Vidéo : plage, mer. Bonjour à tous. Fin"
                                                   << "Bonjour à tous. Fin";
        QTest::newRow("video without transcript") << "Vidéo : plage, mer, sable"
                                                  << "";
        QTest::newRow("any other text") << "Image: pas le préfixe. Suite"
                                        << "Image: pas le préfixe. Suite";
    }
    void wordedPart()
    {
        QFETCH(QString, text);
        QFETCH(QString, part);
        QCOMPARE(ContentNamer::wordedPart(text), part);
    }

    void instructions_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("fr") << "fr"
                            << "français";
        QTest::newRow("en-GB") << "en-GB"
                               << "anglais";
        QTest::newRow("de_DE") << "de_DE"
                               << "allemand";
        QTest::newRow("ja") << "ja"
                            << "japonais";
        QTest::newRow("unknown") << "zz"
                                 << "français";
        QTest::newRow("empty") << ""
                               << "français";
    }
    void instructions()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QCOMPARE(
            ContentNamer::instructions(language),
            "Tu proposes un nom de fichier en " + name +
                ", court (2 à 6 mots), qui dit ce que contient le fichier. Réponds seulement par le nom, "
                "sans extension, sans guillemets, sans explication.");
    }
};

QTEST_GUILESS_MAIN(ContentNamerTest)
#include "tst_content_namer.moc"
