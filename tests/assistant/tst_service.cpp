#include "ChatTemplate.h"
#include "FileText.h"
#include "LlamaEngine.h"
#include "MediaInput.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/assistant/ProcessorSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <future>
#include <sys/types.h>
#include <thread>
#include <zlib.h>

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

// Whether the process runs: gone, or ended and waiting for a parent that is not us, counts as not.
bool runs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = stat.readAll().split(')').value(1).trimmed().split(' ');
    if (fields.value(0) == "Z")
        return fields.value(1).toLongLong() == qint64(::getpid()); // a zombie of ours would count
    return true;
}

// A PNG of 8-bit gray declaring width × height pixels, all black: a few hundred kilobytes for
// hundreds of megapixels.
QByteArray pictureBomb(quint32 width, quint32 height)
{
    QByteArray png("\x89PNG\r\n\x1a\n");
    const auto chunk = [&png](const char* type, const QByteArray& data) {
        QByteArray body = QByteArray(type, 4) + data;
        const quint32 length = qToBigEndian(quint32(data.size()));
        const quint32 crc = qToBigEndian(
            quint32(::crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
        png += QByteArray(reinterpret_cast<const char*>(&length), 4) + body +
               QByteArray(reinterpret_cast<const char*>(&crc), 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample; colour type 0 (gray), no interlace
    chunk("IHDR", header);
    z_stream stream{};
    deflateInit(&stream, 9);
    const QByteArray row(qsizetype(width) + 1, '\0'); // filter byte, then the pixels
    QByteArray compressed, out(256 * 1024, '\0');
    for (quint32 y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            compressed.append(out.constData(), out.size() - qsizetype(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return png;
}

// A WAV of 16-bit mono samples: a tone of `seconds` at the rate.
QByteArray longTone(int seconds, quint32 rate)
{
    const quint32 bytes = quint32(seconds) * rate * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav += "RIFF";
    u32(36 + bytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(bytes);
    QByteArray samples(qsizetype(bytes), Qt::Uninitialized);
    auto* data = reinterpret_cast<qint16*>(samples.data());
    for (quint32 i = 0; i < bytes / 2; ++i)
        data[i] = qint16(8000 * std::sin(double(i) * 440 * 2 * M_PI / rate));
    return wav + samples;
}

// The most memory the process has held, in bytes (VmHWM).
qint64 peakMemory(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

// The real service, started by the client as the application starts it, with models that the test
// writes itself. It runs on one thread and ends one second after its last request.
class ServiceTest : public QObject
{
    Q_OBJECT

    test::TempTree tree;
    QString folder, embedding, language, projector, photo;

    AssistantClient client(AssistantClient::Timeout timeout = {}) const
    {
        return AssistantClient(AssistantEndpoint::connector(folder), timeout);
    }

    QString stallFile() const { return tree.path("stall"); }

    // The id the running service wrote in its lock; 0 when none can be read.
    qint64 servicePid() const
    {
        QFile lock(AssistantEndpoint::lockPath(folder));
        return lock.open(QIODevice::ReadOnly) ? lock.readAll().trimmed().toLongLong() : 0;
    }

    // Makes the next request that reaches the service hang there for good.
    void stallNext() const { QVERIFY(QFile(stallFile()).open(QIODevice::WriteOnly)); }
    // Waits until a service took the stall, and gives its id.
    qint64 stalledService() const
    {
        if (!QTest::qWaitFor([&] { return !QFile::exists(stallFile()); }, 20000))
            return 0;
        return servicePid();
    }

    // An invoice LibreOffice wrote as a PDF.
    QString invoice()
    {
        QFile pdf(QStringLiteral(INVOICE_PDF));
        return tree.file("docs/facture.pdf", pdf.open(QIODevice::ReadOnly) ? pdf.readAll() : QByteArray());
    }

    static QStringList manyTexts(int count)
    {
        QStringList texts;
        for (int i = 0; i < count; ++i)
            texts.append(QStringLiteral("title: note %1 | text: réunion de chantier numéro %1").arg(i));
        return texts;
    }

private slots:
    void initTestCase()
    {
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "1");
        folder = tree.path("run");
        qputenv("QUORVANE_ASSISTANT_STALL_FILE", QFile::encodeName(stallFile()));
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
    // its name. A PDF's text is read by the application's plug-in, found beside the service.
    void fileVectors()
    {
        const QString note = tree.file("docs/compte_rendu.txt", "Réunion de chantier\ndu 3 mars.\n");
        const QString page = tree.file(
            "docs/devis.html", "<html><body><h1>Devis</h1><p>Toiture et gouttières</p></body></html>");
        const QString empty = tree.file("docs/vide.txt", "");
        const QString binary = tree.file("docs/données.bin", QByteArray("\x00\x01\x02\xff", 4));
        const QString pdf = invoice();
        const FileVectors result = client().fileVectors({note, page, empty, binary, pdf}, embedding, {});
        QCOMPARE(result.nameOnly, (QSet<int>{2, 3}));
        const QString pageText = extractedFileText(page, LlamaEngine::textLimit, {});
        QVERIFY2(pageText.contains("Toiture et gouttières") && !pageText.contains("<p>"),
                 qPrintable(pageText));
        const QString pdfText = extractedFileText(pdf, LlamaEngine::textLimit, {});
        QVERIFY2(pdfText.contains("Atelier Lumière"), qPrintable(pdfText));
        const QList<QList<float>> expected = client().textVectors(
            {EmbeddingPrompt::document("compte_rendu.txt", "Réunion de chantier du 3 mars."),
             EmbeddingPrompt::document("devis.html", pageText), EmbeddingPrompt::document("vide.txt", ""),
             EmbeddingPrompt::document("données.bin", ""), EmbeddingPrompt::document("facture.pdf", pdfText)},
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

    // The prompt is written in the model's own chat format, from the template it carries, whether
    // libllama recognises it or not; a template that asks for no system turn gets the instructions in
    // the user's turn. A model without a template, or whose template does not render, gets no
    // guessed prompt: the name fails saying why, for a text as for a picture, and the service goes
    // on answering.
    void chatTemplates_data()
    {
        QTest::addColumn<QString>("chatTemplate");
        QTest::addColumn<QString>("error"); // the start of the failure's text, empty for a name
        const QString noSystem =
            QStringLiteral(
                "{% if messages[0]['role'] == 'system' %}{{ raise_exception('System role not supported') }}"
                "{% endif %}") +
            TinyModels::turnTemplate();
        QTest::newRow("recognised") << TinyModels::chatml() << QString();
        QTest::newRow("turn format") << TinyModels::turnTemplate() << QString();
        QTest::newRow("no system turn") << noSystem << QString();
        QTest::newRow("raises") << QStringLiteral("{{ raise_exception('not for you') }}")
                                << ChatTemplate::unrenderable() + ": ";
        QTest::newRow("not Jinja") << QStringLiteral("{% for message in %}{{ message }}")
                                   << ChatTemplate::unrenderable() + ": ";
        QTest::newRow("none") << QString() << LlamaEngine::noChatTemplate();
    }
    void chatTemplates()
    {
        QFETCH(QString, chatTemplate);
        QFETCH(QString, error);
        const QString model =
            tree.path(QStringLiteral("language-%1.gguf")
                          .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        TinyModels::writeLanguage(model, chatTemplate);
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        for (const QList<Path>& pack : {QList<Path>{model}, QList<Path>{model, projector}}) {
            const Path file = pack.size() == 1 ? note : photo;
            try {
                const std::optional<QString> name = client().name(file, pack, "fr");
                QVERIFY2(error.isEmpty(),
                         qPrintable("a name without the model's format: " + name.value_or("none")));
                QVERIFY(name && name->startsWith("rapport"));
            } catch (const Failure& failure) {
                QVERIFY2(failure.kind() == Failure::Kind::failed && !error.isEmpty() &&
                             failure.text().startsWith(error),
                         failure.what());
            }
        }
        QVERIFY(client().name(note, {language}, "fr"));
    }

    // What the engine feeds the model for a template libllama does not know: the template's own text,
    // with the model's tokens, the start of the model's turn at the end.
    void chatTemplateRendered()
    {
        const ChatTemplate::Tokens tokens{"<s>", "</s>"};
        QCOMPARE(
            ChatTemplate::render(TinyModels::turnTemplate().toUtf8(), tokens, "Tu nommes.", " Une note. "),
            QByteArray("<s><|turn>system\nTu nommes.<turn|>\n<|turn>user\nUne note.<turn|>\n"
                       "<|turn>model\n"));
        const QByteArray userOnly = "{% for message in messages %}{% if message.role != 'user' %}"
                                    "{{ raise_exception('only users') }}{% endif %}[{{ message.content }}]"
                                    "{% endfor %}{{ eos_token }}";
        QCOMPARE(ChatTemplate::render(userOnly, tokens, "Tu nommes.", "Une note."),
                 QByteArray("[Tu nommes.\n\nUne note.]</s>"));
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

    // A caller that stops (or disconnects) stops the service's work at once: the next request does
    // not wait behind the abandoned one.
    void abandonedWorkStops()
    {
        const QStringList texts = manyTexts(3000);                  // some nine seconds of work
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1); // the service is up, the model loaded
        std::stop_source stop;
        auto abandoned = std::async(std::launch::async, [&] {
            try {
                client().textVectors(texts, embedding, stop.get_token());
            } catch (const AssistantClient::Cancelled&) {
                return true;
            }
            return false;
        });
        QTest::qWait(1000);
        stop.request_stop();
        QVERIFY(abandoned.get());
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client().textVectors({"b"}, embedding).size(), 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // A service that hangs is ended when the request's time limit passes; a request that came
    // meanwhile, and the next one, are answered by a fresh service.
    void stuckServiceReplaced()
    {
        stallNext();
        QElapsedTimer timer;
        timer.start();
        auto stuck = std::async(std::launch::async, [&] {
            return failureOf([&] { client({std::chrono::seconds(2), {}}).textVectors({"a"}, embedding); });
        });
        const qint64 pid = stalledService();
        QVERIFY(pid > 0);
        const auto behind = failureOf([&] {
            client({std::chrono::seconds(8), {}}).textVectors({"b"}, embedding);
        });
        QVERIFY2(!behind, behind ? behind->what() : "");
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(stuck.get(), Failure::timedOut());
        QVERIFY(!runs(pid));
        QVERIFY(servicePid() != pid);
        timer.restart();
        QCOMPARE(client().textVectors({"c"}, embedding).size(), 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // A service killed in the middle of a request: the client tries once more with a fresh service;
    // when that one is killed too, the caller gets a typed failure. The next request works, and no
    // killed service is left behind.
    void serviceKilledMidRequest()
    {
        stallNext();
        auto request = std::async(std::launch::async,
                                  [&] { return failureOf([&] { client().textVectors({"a"}, embedding); }); });
        const qint64 first = stalledService();
        QVERIFY(first > 0);
        stallNext(); // for the second attempt
        QCOMPARE(::kill(pid_t(first), SIGKILL), 0);
        const qint64 second = stalledService();
        QVERIFY(second > 0 && second != first);
        QCOMPARE(::kill(pid_t(second), SIGKILL), 0);
        QCOMPARE(request.get(), Failure::unavailable());
        QCOMPARE(client().textVectors({"b"}, embedding).size(), 1);
        QTRY_VERIFY(!runs(first) && !runs(second));
    }

    // A small file declaring a huge picture is not decoded: it is embedded by its name, and has no
    // name of its own, quickly and in little memory, on the text and on the projector's paths.
    void pictureBomb()
    {
        const QString bomb = tree.file("docs/bombe.png", ::pictureBomb(16000, 16000));
        QVERIFY(QFileInfo(bomb).size() < 1024 * 1024);
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1); // a fresh service, the model loaded
        const qint64 pid = servicePid();
        const qint64 before = peakMemory(pid);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client().fileVectors({bomb}, embedding, {language, projector}).nameOnly, QSet<int>{0});
        QCOMPARE(client().fileVectors({bomb}, embedding, {}).nameOnly, QSet<int>{0});
        QCOMPARE(client().name(bomb, {language, projector}, "fr"), std::nullopt);
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(servicePid(), pid);
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    // Sound is read for its first seconds only, however long the recording.
    void longSoundBounded()
    {
        const QString tone = tree.file("docs/longue.wav", longTone(600, 22050));
        QElapsedTimer timer;
        timer.start();
        const std::optional<std::vector<float>> samples = MediaInput::sound(tone, 16000);
        QVERIFY(samples);
        QCOMPARE(samples->size(), std::size_t(16000 * MediaInput::soundSeconds));
        QVERIFY(std::abs(samples->at(16000 * 10)) < 0.3f);
        QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
        std::stop_source stopped;
        stopped.request_stop();
        QCOMPARE(MediaInput::sound(tone, 16000, stopped.get_token()), std::nullopt);
        QCOMPARE(MediaInput::sound(photo, 16000), std::nullopt);
    }

    // Installed under a prefix (bin/ and libexec/quorvane/), the programs find each other: run from
    // bin/, the client starts the installed service, which answers. Runs from the install test only.
    void installedService()
    {
        const QString prefix = qEnvironmentVariable("QUORVANE_TEST_PREFIX");
        if (prefix.isEmpty())
            QSKIP("run by assistant_installed");
        const QString installed = QDir(prefix).filePath("libexec/quorvane/quorvane-assistant");
        QCOMPARE(AssistantEndpoint::program(), installed);
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1);
        QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(servicePid())).symLinkTarget(), installed);
        // The application's plug-ins are not installed with the service alone: a PDF is embedded by
        // its name, and nothing is loaded from the build tree's plug-ins.
        QCOMPARE(client().fileVectors({invoice()}, embedding, {}).nameOnly, QSet<int>{0});
        QFile maps(QStringLiteral("/proc/%1/maps").arg(servicePid()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(!maps.readAll().contains("libquorvane_plugin_"));
    }

    // On a processor without the instruction sets the models' computation is built for, the service
    // runs none of it: every request gets a failure naming those missing, and the service stays up
    // to answer the next.
    void processorWithoutInstructions()
    {
        qputenv(ProcessorSupport::testVariable(), "avx2, FMA");
        const auto restore = qScopeGuard([] { qunsetenv(ProcessorSupport::testVariable()); });
        QCOMPARE(ProcessorSupport::missingInstructions(), (QStringList{"AVX2", "FMA"}));
        const AssistantClient unsupported(AssistantEndpoint::connector(tree.path("old-processor")), {});
        const Failure expected = Failure::unsupportedProcessor({"AVX2", "FMA"});
        QCOMPARE(expected.text(), QStringLiteral("AVX2, FMA"));
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        QCOMPARE(failureOf([&] { unsupported.textVectors({"a", "b"}, embedding); }), expected);
        QCOMPARE(failureOf([&] { unsupported.fileVectors({note, photo}, embedding, {}); }), expected);
        QCOMPARE(failureOf([&] { unsupported.name(note, {language}, "fr"); }), expected);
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
