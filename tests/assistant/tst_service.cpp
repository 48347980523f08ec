#include "AssistantServer.h"
#include "ChatTemplate.h"
#include "ChildProcess.h"
#include "DescriptorLimit.h"
#include "EngineError.h"
#include "FileText.h"
#include "HeldDecoders.h"
#include "HeldProcess.h"
#include "ImageFiles.h"
#include "LlamaEngine.h"
#include "MediaInput.h"
#include "ProcessMemory.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "execution/images/DecoderProcess.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/AssistantFrames.h"
#include "intelligence/assistant/AssistantRequest.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/assistant/ProcessorSupport.h"
#include "intelligence/extraction/OCRReader.h"
#include "platform/network/InstanceFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <span>
#include <sys/socket.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>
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

// A connection to the service that runs for the folder; none when no service listens there (none is
// started).
platform::FileDescriptor connection(const QString& folder)
{
    return AssistantEndpoint::connect(folder, QStringLiteral("/bin/false"), {}, std::chrono::milliseconds(0));
}

// A PNG file of the header's picture (its IHDR chunk) and the zlib stream of its data.
QByteArray pngOf(const QByteArray& header, const QByteArray& compressed)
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
    chunk("IHDR", header);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return png;
}

// A PNG of grey samples of `depth` bits (8 or 16) declaring width × height pixels, row y of the
// shade (0 … 1) given for it: a few hundred kilobytes for hundreds of megapixels.
QByteArray greyPng(
    quint32 width, quint32 height, int depth = 8,
    const std::function<double(quint32)>& shade = [](quint32) { return 0.0; })
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(depth); // bits per sample; colour type 0 (gray), no interlace
    z_stream stream{};
    deflateInit(&stream, 9);
    const qsizetype sampleBytes = depth / 8;
    QByteArray row(qsizetype(width) * sampleBytes + 1, '\0'); // filter byte, then the pixels
    QByteArray compressed, out(256 * 1024, '\0');
    for (quint32 y = 0; y < height; ++y) {
        const quint16 sample = quint16(std::lround(shade(y) * (depth == 16 ? 65535 : 255)));
        for (qsizetype x = 0; x < qsizetype(width); ++x) {
            if (depth == 16)
                qToBigEndian(sample, row.data() + 1 + 2 * x);
            else
                row[1 + x] = char(sample);
        }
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
    return pngOf(header, compressed);
}

// The bytes of a PNG picture's data before it is deflated: each row after its filter byte, in the
// seven passes of Adam7 when interlaced.
qint64 pngDataBytes(qint64 width, qint64 height, int bitsPerPixel, bool interlaced)
{
    struct Pass
    {
        qint64 x, y, dx, dy;
    };
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qint64 bytes = 0;
    for (const Pass& pass : interlaced ? std::span<const Pass>(adam7) : std::span<const Pass>(whole)) {
        const qint64 columns = width > pass.x ? (width - pass.x + pass.dx - 1) / pass.dx : 0;
        const qint64 rows = height > pass.y ? (height - pass.y + pass.dy - 1) / pass.dy : 0;
        if (columns > 0)
            bytes += rows * (1 + (columns * bitsPerPixel + 7) / 8);
    }
    return bytes;
}

// A PNG declaring width × height pixels (`depth` bits a sample, colour type `colourType`) whose data
// is `zeros` zero bytes: unfiltered black or transparent rows, and whatever is past them. About a
// kilobyte for each megabyte, written at once whatever the size: a deflated megabyte of zeros
// ending with a full flush is the same bytes wherever it stands in the stream.
QByteArray zeroPng(quint32 width, quint32 height, int depth, int colourType, bool interlaced, qint64 zeros)
{
    const auto deflated = [](qint64 count) {
        z_stream stream{};
        deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY); // raw deflate, no header
        QByteArray in(count, '\0'), out(count / 500 + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(in.data());
        stream.avail_in = uInt(in.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.truncate(out.size() - qsizetype(stream.avail_out));
        deflateEnd(&stream);
        return out;
    };
    constexpr qint64 step = qint64(1) << 20;
    const QByteArray megabyte = deflated(step);
    QByteArray data("\x78\xda"); // zlib's header
    data.reserve(qsizetype(zeros / step) * megabyte.size() + 64);
    for (qint64 left = zeros; left > 0; left -= step)
        data += left >= step ? megabyte : deflated(left);
    data += QByteArray("\x03\x00", 2); // the last block, empty
    // Adler-32 of zeros: its first sum stays 1, its second counts them.
    const quint32 adler = quint32(zeros % 65521) << 16 | 1;
    const quint32 check = qToBigEndian(adler);
    data += QByteArray(reinterpret_cast<const char*>(&check), 4);
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    header[12] = char(interlaced ? 1 : 0);
    return pngOf(header, data);
}

// A WAV of mono PCM samples (8 or 16 bits) at the rate, in blocks of blockAlign bytes.
QByteArray wavFile(quint32 rate, quint16 bits, quint16 blockAlign, const QByteArray& samples)
{
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char*>(&v), 2); };
    wav += "RIFF";
    u32(36 + quint32(samples.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    u32(rate * bits / 8);
    u16(blockAlign);
    u16(bits);
    wav += "data";
    u32(quint32(samples.size()));
    return wav + samples;
}

// A WAV of 16-bit mono samples: a tone of `seconds` at the rate.
QByteArray longTone(int seconds, quint32 rate)
{
    QByteArray samples(qsizetype(seconds) * rate * 2, Qt::Uninitialized);
    auto* data = reinterpret_cast<qint16*>(samples.data());
    for (qsizetype i = 0; i < samples.size() / 2; ++i)
        data[i] = qint16(8000 * std::sin(double(i) * 440 * 2 * M_PI / rate));
    return wavFile(rate, 16, 2, samples);
}

// A WAV of 8-bit samples at one sample a second: three days of sound in 256 KiB, each second of
// which is 16,000 samples once resampled for a model.
QByteArray slowWav(quint16 blockAlign)
{
    QByteArray samples(256 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < samples.size(); ++i)
        samples[i] = char(128 + 100 * std::sin(double(i) * 0.7));
    return wavFile(1, 8, blockAlign, samples);
}

// A memory figure of the process from /proc, in bytes: "VmHWM" the most it has held, "VmRSS" what
// it holds.
qint64 memoryOf(qint64 pid, const QByteArray& field)
{
    return test::ProcessMemory::of(pid, field);
}
qint64 peakMemory(qint64 pid)
{
    return test::ProcessMemory::of(pid);
}
bool resetPeakMemory(qint64 pid)
{
    return test::ProcessMemory::resetPeak(pid);
}

// The processes the process started, from every one of its threads.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& task :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (list.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : list.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    children.append(child.trimmed().toLongLong());
        }
    }
    return children;
}

// The service process started for the folder; 0 when none runs.
qint64 serviceOf(const QString& folder)
{
    const QByteArray wanted = "--folder" + QByteArray(1, '\0') + QFile::encodeName(folder) + '\0';
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (command.open(QIODevice::ReadOnly) && command.readAll().contains(wanted))
            return entry.toLongLong();
    }
    return 0;
}

// Whether the process is running on a processor or waiting for one (state R).
bool computing(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.open(QIODevice::ReadOnly) && stat.readAll().split(')').value(1).trimmed().startsWith('R');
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

    // The id the running service (of the folder) wrote in its lock; 0 when none can be read.
    qint64 servicePid(const QString& in = {}) const
    {
        QFile lock(AssistantEndpoint::lockPath(in.isEmpty() ? folder : in));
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

    // What reading one file may add to the service's memory at most. Decoded whole, each of the
    // pictures and sounds of the tests takes from half a gigabyte to three; read within bounds, a
    // few tens of megabytes beside the text recognition of a 4000-pixel picture (more under the
    // address sanitizer, which keeps freed memory a while).
    static constexpr qint64 mostGrowth = qint64(400) << 20;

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

    // Whatever a model's chat template is written to do, it renders within bounds: one that loops
    // without end, grows without end or nests expressions deeper than any template does is refused
    // with the reason, neither the service nor the process that renders for it grows, and the
    // service goes on answering, for a template it renders too.
    void hostileChatTemplates_data()
    {
        QTest::addColumn<QString>("chatTemplate");
        QTest::newRow("nested loops") << QStringLiteral(
            "{% for a in range(100000) %}{% for b in range(100000) %}{% endfor %}{% endfor %}");
        QTest::newRow("long string") << QStringLiteral("{{ 'x' * 100000000 }}");
        QTest::newRow("long range") << QStringLiteral("{{ range(20000000) | length }}");
        QTest::newRow("wide indent") << QStringLiteral("{{ 'x' | indent(1000000000) }}");
        QTest::newRow("filter chain") << "{{ 'x'" + QStringLiteral(" | trim").repeated(100000) + " }}";
        QTest::newRow("sum chain") << "{{ 1" + QStringLiteral(" + 1").repeated(100000) + " }}";
    }
    void hostileChatTemplates()
    {
        QFETCH(QString, chatTemplate);
        const QString hostile =
            tree.path(QStringLiteral("hostile-%1.gguf")
                          .arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        TinyModels::writeLanguage(hostile, chatTemplate);
        const QString rendered = tree.path("language-turn.gguf");
        TinyModels::writeLanguage(rendered, TinyModels::turnTemplate());
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        QVERIFY(client().name(note, {rendered}, "fr")); // a service up, the renderer started
        const qint64 pid = servicePid();
        const qint64 before = peakMemory(pid);
        const std::optional<Failure> failure = failureOf([&] {
            client({std::chrono::seconds(30), {}}).name(note, {hostile}, "fr");
        });
        QVERIFY(failure);
        QVERIFY2(failure->kind() == Failure::Kind::failed &&
                     failure->text().startsWith(ChatTemplate::unrenderable() + ": "),
                 failure->what());
        QCOMPARE(servicePid(), pid);
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
        for (const qint64 child : childrenOf(pid)) {
            const qint64 peak = peakMemory(child);
            QVERIFY2(peak < 400 * 1024 * 1024, qPrintable(QString::number(peak)));
        }
        QVERIFY(client().name(note, {rendered}, "fr"));
        QCOMPARE(servicePid(), pid);
    }

    // A caller that stops while a template renders ends the rendering at once, not when its time is
    // up; the next template renders.
    void chatTemplateStopped()
    {
        const QString looping = tree.path("language-looping.gguf");
        TinyModels::writeLanguage(
            looping,
            QStringLiteral("{% for a in range(99999) %}{% for b in range(99999) %}{% endfor %}{% endfor %}"));
        const QString rendered = tree.path("language-turn.gguf");
        TinyModels::writeLanguage(rendered, TinyModels::turnTemplate());
        const QString note = tree.file("docs/note.txt", "Facture d'électricité de janvier, 84 euros.");
        QVERIFY(client().name(note, {rendered}, "fr"));
        const qint64 pid = servicePid();
        std::stop_source stop;
        auto abandoned = std::async(std::launch::async, [&] {
            try {
                client().name(note, {looping}, "fr", stop.get_token());
            } catch (const AssistantClient::Cancelled&) {
                return true;
            }
            return false;
        });
        const auto stopped = qScopeGuard([&] { stop.request_stop(); });
        qint64 renderer = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const qint64 child : childrenOf(pid)) {
                    if (computing(child))
                        renderer = child;
                }
                return renderer != 0;
            }(),
            20000);
        stop.request_stop();
        QVERIFY(abandoned.get());
        QTRY_VERIFY_WITH_TIMEOUT(!runs(renderer), 1000);
        QVERIFY(client().name(note, {rendered}, "fr"));
        QCOMPARE(servicePid(), pid);
    }

    // An expression nested deeper than the engine's recursion can take is refused before it is
    // parsed, whatever makes it deep; one as long as real templates ever write renders.
    void deepExpressions_data()
    {
        QTest::addColumn<QByteArray>("chatTemplate");
        QTest::addColumn<bool>("renders");
        const auto links = [](const QByteArray& start, const QByteArray& link, int count) {
            return start + link.repeated(count);
        };
        QTest::newRow("filters") << "{{ " + links("'x'", " | trim", 100000) + " }}" << false;
        QTest::newRow("sums") << "{{ " + links("1", " + 1", 100000) + " }}" << false;
        QTest::newRow("members") << "{{ " + links("messages", ".role", 100000) + " }}" << false;
        QTest::newRow("in a list") << "{{ [1, 2, " + links("3", " - 1", 1000) + "] }}" << false;
        QTest::newRow("in a statement")
            << "{% if " + links("true", " and true", 1000) + " %}x{% endif %}" << false;
        QTest::newRow("long, in several items")
            << "{{ [" + links("1 + 1 + 1", ", 1 + 1 + 1", 1000) + "] | length }}" << true;
        QTest::newRow("long") << "{{ " + links("'x'", " + ''", 200) + " }}" << true;
    }
    void deepExpressions()
    {
        QFETCH(QByteArray, chatTemplate);
        QFETCH(bool, renders);
        try {
            ChatTemplate::render(chatTemplate, {}, "Tu nommes.", "Une note.");
            QVERIFY(renders);
        } catch (const EngineError& error) {
            QVERIFY2(!renders &&
                         error.text().startsWith(ChatTemplate::unrenderable() + ": an expression nests"),
                     error.what());
        }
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
    // not wait behind the abandoned one. Seen at work on the texts (a tenth of a second of processor
    // time spent since they were asked for), the service is held where it is, and the caller stops
    // meanwhile. Let go, the service finds its caller gone and answers the next request within two
    // seconds, where the rest of the texts would keep it many more (some nine seconds for them all
    // in the instrumented build).
    void abandonedWorkStops()
    {
        const QStringList texts = manyTexts(3000);
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1); // the service is up, the model loaded
        const qint64 pid = servicePid();
        const qint64 atWork = test::ChildProcess::processorTicks(pid) + ::sysconf(_SC_CLK_TCK) / 10;
        std::stop_source stop;
        auto abandoned = std::async(std::launch::async, [&] {
            try {
                client().textVectors(texts, embedding, stop.get_token());
            } catch (const AssistantClient::Cancelled&) {
                return true;
            } catch (const Failure&) {
            }
            return false;
        });
        const auto stopped = qScopeGuard([&] { stop.request_stop(); });
        QVERIFY(QTest::qWaitFor([&] { return test::ChildProcess::processorTicks(pid) >= atWork; }, 60000));
        std::optional<test::HeldProcess> held = test::HeldProcess::hold(pid);
        QVERIFY(held);
        stop.request_stop();
        // The caller gives up whatever the service does: held, the service does nothing.
        QVERIFY(abandoned.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
        QVERIFY(abandoned.get());
        QElapsedTimer timer;
        timer.start();
        held->release();
        QCOMPARE(client().textVectors({"b"}, embedding).size(), 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(servicePid(), pid);
    }

    // A crowd of connections that send nothing does not lock the service up, whether the
    // connections it keeps or the descriptors it may open run out first: the same service, still
    // listening, answers a request.
    void crowdOfConnections_data()
    {
        QTest::addColumn<int>("limit"); // the descriptors the service may open
        QTest::newRow("usual limit") << 1024;
        QTest::newRow("few descriptors") << 160;
    }
    void crowdOfConnections()
    {
        QFETCH(int, limit);
        const int crowd = 1100;
        if (test::DescriptorLimit::hard() < rlim_t(crowd + 200))
            QSKIP("the hard limit on descriptors leaves no room for the crowd");
        const QString crowded = tree.path(QStringLiteral("crowd-%1").arg(limit));
        const AssistantClient service(AssistantEndpoint::connector(crowded), {});
        {
            const test::DescriptorLimit inherited{rlim_t(limit)};
            QCOMPARE(service.textVectors({"a"}, embedding).size(), 1);
        }
        const qint64 pid = servicePid(crowded);
        const test::DescriptorLimit room{rlim_t(crowd + 200)};
        std::vector<platform::FileDescriptor> idle;
        for (int i = 0; i < crowd; ++i) {
            idle.push_back(connection(crowded));
            if (!idle.back().isValid())
                break;
        }
        QList<QList<float>> vectors;
        const auto failure = failureOf([&] { vectors = service.textVectors({"b"}, embedding); });
        QVERIFY2(!failure, failure ? failure->what() : "");
        QCOMPARE(vectors.size(), 1);
        QCOMPARE(servicePid(crowded), pid);
        QVERIFY(QFile::exists(AssistantEndpoint::socketPath(crowded)));
    }

    // A connection that sends part of a request and then waits is closed in time: the service still
    // ends when idle.
    void halfFrameThenIdle()
    {
        QCOMPARE(client().textVectors({"a"}, embedding).size(), 1);
        const qint64 pid = servicePid();
        const platform::FileDescriptor stalled = connection(folder);
        QVERIFY(stalled.isValid());
        const QByteArray frame =
            AssistantFrames::encode(AssistantRequest::vectorsForTexts({"a"}, embedding).encode());
        QCOMPARE(::send(stalled.get(), frame.constData(), std::size_t(frame.size() / 2), MSG_NOSIGNAL),
                 ssize_t(frame.size() / 2));
        QTRY_VERIFY_WITH_TIMEOUT(!runs(pid), 30000);
        char byte = 0;
        QCOMPARE(::recv(stalled.get(), &byte, 1, MSG_DONTWAIT), ssize_t(0));
    }

    // Clients that each send all but the end of a frame of the largest size make the service hold
    // less than half of what they sent; the service still answers.
    void hugeFramesBounded()
    {
        const QByteArray frame =
            AssistantFrames::encode(QByteArray(AssistantServer::maxRequest, 'x')).chopped(1);
        // A service of its own, whose sanitizer (in the Debug build) keeps little of the memory
        // freed in quarantine, where it would stay resident: its peak is what it holds.
        const QString own = tree.path("frames");
        const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
        qputenv("ASAN_OPTIONS", sanitizer + ":quarantine_size_mb=16");
        const auto restore = qScopeGuard([&] { qputenv("ASAN_OPTIONS", sanitizer); });
        const AssistantClient service(AssistantEndpoint::connector(own), {});
        QCOMPARE(service.textVectors({"a"}, embedding).size(), 1);
        const qint64 pid = servicePid(own);
        const qint64 before = peakMemory(pid);
        const int clients = 8;
        std::vector<platform::FileDescriptor> senders;
        for (int i = 0; i < clients; ++i) {
            senders.push_back(connection(own));
            QVERIFY(senders.back().isValid());
            // A client whose connection the service closes stops sending.
            for (qsizetype sent = 0; sent < frame.size();) {
                const ssize_t count = ::send(senders.back().get(), frame.constData() + sent,
                                             std::size_t(frame.size() - sent), MSG_NOSIGNAL);
                if (count <= 0)
                    break;
                sent += count;
            }
        }
        QCOMPARE(service.textVectors({"b"}, embedding).size(), 1);
        QCOMPARE(servicePid(own), pid);
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(grown < clients * AssistantServer::maxRequest / 2, qPrintable(QString::number(grown)));
    }

    // A service that hangs is ended when the request's time limit passes; a request that came
    // meanwhile, and the next one, are answered by a fresh service.
    void stuckServiceReplaced()
    {
        stallNext();
        auto stuck = std::async(std::launch::async, [&] {
            return failureOf([&] { client({std::chrono::seconds(2), {}}).textVectors({"a"}, embedding); });
        });
        const qint64 pid = stalledService();
        QVERIFY(pid > 0);
        // Its own limit is far beyond the stuck one's two seconds: the stuck service is ended at the
        // first request's limit (gone once that request has failed), not at this one's.
        auto behind = std::async(std::launch::async, [&] {
            return failureOf([&] { client({std::chrono::seconds(60), {}}).textVectors({"b"}, embedding); });
        });
        QCOMPARE(stuck.get(), Failure::timedOut());
        QVERIFY(!runs(pid));
        const std::optional<Failure> failure = behind.get();
        QVERIFY2(!failure, failure ? failure->what() : "");
        QCOMPARE(client().textVectors({"c"}, embedding).size(), 1);
        QVERIFY(servicePid() != pid);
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

    // A service that is ending has closed its socket but holds its lock a while longer (its models
    // unloaded, its memory checked under the sanitizers): the service started meanwhile takes over
    // once the lock is free, instead of leaving the client to wait in vain for a socket.
    void startedWhileTheLastServiceEnds()
    {
        const QString own = tree.path("ending");
        QVERIFY(!platform::InstanceFolder::prepare(own));
        const int ending = ::open(QFile::encodeName(AssistantEndpoint::lockPath(own)).constData(),
                                  O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(ending >= 0);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(ending, F_OFD_SETLK, &lock), 0);
        // The lock goes once the service started for the request has come to it: when that one
        // gave up and ended, or after three seconds.
        auto ended = std::async(std::launch::async, [ending, own] {
            const auto waitFor = [](const auto& done, std::chrono::milliseconds most) {
                for (auto until = std::chrono::steady_clock::now() + most;
                     !done() && std::chrono::steady_clock::now() < until;)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            qint64 started = 0;
            waitFor([&] { return (started = serviceOf(own)) != 0; }, std::chrono::seconds(30));
            waitFor([&] { return !runs(started); }, std::chrono::seconds(3));
            ::close(ending);
        });
        const platform::FileDescriptor socket = AssistantEndpoint::connect(
            own, qEnvironmentVariable("QUORVANE_ASSISTANT"), {}, std::chrono::seconds(30));
        ended.get();
        QVERIFY(socket.isValid());
    }

    // A small file declaring a huge picture is not decoded: it is embedded by its name, and has no
    // name of its own, in little memory, on the text and on the projector's paths. Its decoder reads
    // its header and no more: no request has it read half of the file, all of which a decoder reads
    // to decode it.
    void pictureBomb()
    {
        const QString bomb = tree.file(
            "docs/bombe.png", zeroPng(16000, 16000, 8, 0, false, pngDataBytes(16000, 16000, 8, false)));
        const qint64 size = QFileInfo(bomb).size();
        QVERIFY(size < 1024 * 1024);
        // The service up, its models loaded and its decoder started by a picture of a few pixels:
        // what the decoder reads from then on is what the requests have it read.
        QCOMPARE(client().fileVectors({photo}, embedding, {language, projector}).nameOnly, QSet<int>{});
        const qint64 pid = servicePid();
        const qint64 before = peakMemory(pid);
        // What the service's decoders read while the request is answered.
        const auto readFor = [pid](const auto& request) {
            const auto read = [pid] {
                qint64 bytes = 0;
                for (const test::ChildProcess& decoder :
                     test::ChildProcess::descendantsNamed(DecoderProcess::programName, pid))
                    bytes += std::max<qint64>(0, test::ChildProcess::bytesRead(decoder.pid));
                return bytes;
            };
            const qint64 earlier = read();
            request();
            return read() - earlier;
        };
        QSet<int> described, withoutPack;
        std::optional<QString> name = QStringLiteral("not asked");
        const qint64 reads[] = {
            readFor([&] {
                described = client().fileVectors({bomb}, embedding, {language, projector}).nameOnly;
            }),
            readFor([&] { withoutPack = client().fileVectors({bomb}, embedding, {}).nameOnly; }),
            readFor([&] {
                name = client().name(bomb, {language, projector}, "fr");
            }),
        };
        QCOMPARE(described, QSet<int>{0});
        QCOMPARE(withoutPack, QSet<int>{0});
        QCOMPARE(name, std::nullopt);
        for (const qint64 read : reads)
            QVERIFY2(read < size / 2, qPrintable(QStringLiteral("%1 of %2").arg(read).arg(size)));
        QCOMPARE(servicePid(), pid);
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
    }

    // Sound is read for its first seconds only, however long the recording: what is read of the file
    // is about what those seconds take.
    void longSoundBounded()
    {
        const quint32 rate = 22050;
        const QString tone = tree.file("docs/longue.wav", longTone(600, rate));
        const qint64 own = QCoreApplication::applicationPid();
        const qint64 earlier = test::ChildProcess::bytesRead(own);
        const std::optional<std::vector<float>> samples = MediaInput::sound(tone, 16000);
        const qint64 read = test::ChildProcess::bytesRead(own) - earlier;
        QVERIFY(samples);
        QCOMPARE(samples->size(), std::size_t(16000 * MediaInput::soundSeconds));
        QVERIFY(std::abs(samples->at(16000 * 10)) < 0.3f);
        const qint64 heard = qint64(MediaInput::soundSeconds) * rate * 2; // 16-bit samples
        QVERIFY2(read < 2 * heard,
                 qPrintable(QStringLiteral("%1 of %2").arg(read).arg(QFileInfo(tone).size())));
        std::stop_source stopped;
        stopped.request_stop();
        QCOMPARE(MediaInput::sound(tone, 16000, stopped.get_token()), std::nullopt);
        QCOMPARE(MediaInput::sound(photo, 16000), std::nullopt);
    }

    // Pictures of the formats Qt does not read, and pictures just under the budget, cost the service
    // little memory whatever they declare: their size is read from their own header, a picture over
    // the budget is not decoded (it is embedded and named by its name), one under it is decoded
    // reduced, or row by row, and described.
    void picturesOfEveryFormatBounded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("described");
        QTest::newRow("HEIC of 7000² by ImageMagick")
            << "photo.heic" << test::imageDataFile("imagemagick-gray-7000.heic") << false;
        QTest::newRow("EXR framing 12000², 2² of data") << "rendu.exr" << test::sparseExrFile(12000) << false;
        QTest::newRow("EXR framing 6300², 2² of data") << "rendu.exr" << test::sparseExrFile(6300) << true;
        QTest::newRow("JPEG 2000 of 7000² by ImageMagick")
            << "scan.jp2" << test::imageDataFile("imagemagick-gradient-7000.jp2") << false;
        QTest::newRow("JPEG 2000 of 6300² by ImageMagick")
            << "scan.jp2" << test::imageDataFile("imagemagick-gradient-6300.jp2") << true;
        QTest::newRow("one H.264 frame of 16000² by ffmpeg")
            << "film.mp4" << test::imageDataFile("ffmpeg-gray-16000.mp4") << false;
        QTest::newRow("16-bit PNG of 6300²")
            << "dessin.png" << greyPng(6300, 6300, 16, [](quint32 y) { return y / 6300.0; }) << true;
        // Headers that lie about their components or channels, under the budget of pixels.
        QTest::newRow("JPEG 2000 of 6120×6500, 4096 components subsampled 255×1")
            << "scan.j2k" << test::jpeg2000Codestream(QSize(6120, 6500), 4096, 255, 1) << false;
        QTest::newRow("JPEG 2000 of 24×25 samples subsampled 255×255")
            << "scan.j2k" << test::jpeg2000Codestream(QSize(6120, 6375), 1, 255, 255) << false;
        QTest::newRow("EXR of 6000×6600, 4000 half channels, ZIP")
            << "rendu.exr" << test::manyChannelExrFile(QSize(6000, 6600), 3997) << false;
        // Crafted pictures whose decoders take far more than their headers tell (text chunks inflated
        // with the header, a prefix code group for each block of 4 × 4 pixels, precincts of one sample
        // declared after a tile-part of length 0, a palette mapped from a component larger than the
        // one counted, OpenJPEG's parameters for each tile) or whose coded
        // picture is larger than the one declared: decoded in a process held to the allowance, each
        // is refused there and embedded by its name.
        QTest::newRow("PNG of 30 zTXt chunks of 7.9 MB")
            << "notes.png" << test::pngWithTextChunks(30) << false;
        QTest::newRow("lossless WebP of 724², 32,761 prefix code groups")
            << "photo.webp" << test::huffmanGroupsWebp(724) << false;
        QTest::newRow("JPEG 2000 of 1000², 1×1 precincts after a tile-part of length 0")
            << "scan.j2k" << test::jpeg2000LateCodingCodestream(QSize(1000, 1000)) << false;
        QTest::newRow("JP2 of 5000², palette of 4 channels from a full-size component")
            << "scan.jp2" << test::subsampledPaletteJp2File(QSize(5000, 5000), 4) << false;
        QTest::newRow("JPEG 2000 of 65,535 tiles of 10 components")
            << "scan.j2k" << test::jpeg2000ManyTilesCodestream(65535, 10) << false;
        const QByteArray heif = test::imageDataFile("libheif-flat-444-7000x5000.heic");
        // libde265's own picture beside libheif's: decoded within a look's allowance, in the decoder
        // process, the service untouched.
        QTest::newRow("HEIF of 7000×5000 in 4:4:4") << "photo.heic" << heif << true;
        QTest::newRow("HEIF of 7000×5000 declaring 64×64")
            << "photo.heic" << test::withDeclaredHeifSize(heif, QSize(64, 64)) << false;
    }
    void picturesOfEveryFormatBounded()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, described);
        const QString file = tree.file("docs/" + name, content);
        QVERIFY(QFileInfo(file).size() < 1024 * 1024);
        // The service up, its models and text recognition loaded by a picture of a few pixels.
        QCOMPARE(client().fileVectors({photo}, embedding, {language, projector}).nameOnly, QSet<int>{});
        const qint64 pid = servicePid();
        QVERIFY(resetPeakMemory(pid));
        const qint64 before = memoryOf(pid, "VmRSS");
        const QSet<int> nameOnly = client().fileVectors({file}, embedding, {language, projector}).nameOnly;
        const std::optional<QString> seen = client().name(file, {language, projector}, "fr");
        QCOMPARE(servicePid(), pid);
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(grown < mostGrowth, qPrintable(QString::number(grown)));
        QCOMPARE(nameOnly, described ? QSet<int>{} : QSet<int>{0});
        QCOMPARE(seen.has_value(), described);
    }

    // A sound of one sample a second is resampled a piece at a time: little memory, and a caller
    // that stops is not made to wait, nor is the next request.
    void slowSoundBounded_data()
    {
        QTest::addColumn<int>("blockAlign");
        QTest::newRow("a sample a block") << 1;
        QTest::newRow("blocks of 65535 samples") << 65535;
    }
    void slowSoundBounded()
    {
        QFETCH(int, blockAlign);
        const QString soundProjector = tree.path("sound-projector.gguf");
        if (!QFile::exists(soundProjector))
            TinyModels::writeSoundProjector(soundProjector);
        const QString wav = tree.file("docs/grave.wav", slowWav(quint16(blockAlign)));
        // The service up, the models loaded by a second of an ordinary sound: the slow one is read
        // at once.
        QVERIFY(
            client().name(tree.file("docs/la.wav", longTone(1, 16000)), {language, soundProjector}, "fr"));
        const qint64 pid = servicePid();
        QVERIFY(resetPeakMemory(pid));
        const qint64 before = memoryOf(pid, "VmRSS");
        std::stop_source stop;
        auto heard = std::async(std::launch::async, [&] {
            try {
                return client().name(wav, {language, soundProjector}, "fr", stop.get_token()).has_value();
            } catch (const AssistantClient::Cancelled&) {
            } catch (const Failure&) {
            }
            return false;
        });
        QTest::qWait(1000);
        stop.request_stop();
        heard.get();
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(client().textVectors({"b"}, embedding).size(), 1);
        const qint64 waited = timer.elapsed();
        // Heard to the end, its first seconds give a name.
        const bool named = client().name(wav, {language, soundProjector}, "fr").has_value();
        const qint64 grown = peakMemory(pid) - before;
        QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
        QVERIFY(named);
        QCOMPARE(servicePid(), pid);
        QVERIFY2(grown < mostGrowth, qPrintable(QString::number(grown)));
    }

    // A caller that stops while the service decodes a picture or recognises the text of pages is
    // not made to wait, nor is the next request, which is answered within two seconds of the stop as
    // the service sees it. The service ends its decoder process on a stop, whatever the picture's
    // format (the decoders' own tests stop each kind): a decoder that took the picture is held where
    // it is, its answer never to come, and the next request is answered all the same, the held
    // decoder ended by the service, on the way to a name as to a text. The recognition of a page is
    // given up at once: the service is held while the first of six pages is recognised, the caller
    // stops meanwhile, and once let go the service answers the next request within two seconds,
    // where that page alone takes more than ten in the instrumented build. Nor does it go on to the
    // other pages: every decoder that takes one of the request's files after the stop is held, so
    // that one given a page would keep the next request waiting for good.
    void abandonedPicturesStop_data()
    {
        QTest::addColumn<bool>("recognising"); // the stage stopped: decoding, or recognising text
        // A name asked for (the picture goes to the projector), else vectors (its text recognised).
        QTest::addColumn<bool>("named");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("copies"); // PNG files of that content in the request
        // Seconds of decoding in the instrumented build: the decoder is seen holding it.
        const QByteArray large = zeroPng(4000, 4000, 16, 6, true, pngDataBytes(4000, 4000, 64, true));
        QTest::newRow("decoding, for a name") << false << true << large << 1;
        QTest::newRow("decoding, for the text") << false << false << large << 1;
        QTest::newRow("recognising the first of six dense pages")
            << true << false << test::imageDataFile("imagemagick-dense-page.png") << 6;
    }
    void abandonedPicturesStop()
    {
        QFETCH(bool, recognising);
        QFETCH(bool, named);
        QFETCH(QByteArray, content);
        QFETCH(int, copies);
        QStringList files;
        for (int i = 0; i < copies; ++i)
            files.append(tree.file(QStringLiteral("docs/image-%1.png").arg(i), content));
        // The service up, its models and text recognition loaded by a picture of a few pixels.
        QCOMPARE(client().fileVectors({photo}, embedding, {language, projector}).nameOnly, QSet<int>{});
        const qint64 pid = servicePid();
        std::optional<test::HeldDecoders> decoders;
        std::optional<test::HeldProcess> service;
        if (!recognising)
            decoders.emplace(files, pid);
        std::stop_source stop;
        auto abandoned = std::async(std::launch::async, [&] {
            try {
                if (named)
                    client().name(files.first(), {language, projector}, "fr", stop.get_token());
                else
                    client().fileVectors(QList<Path>(files.begin(), files.end()), embedding,
                                         {language, projector}, stop.get_token());
            } catch (const AssistantClient::Cancelled&) {
                return true;
            } catch (const Failure&) {
            }
            return false;
        });
        // On the way out, whatever happened, the service and its decoders go on, so that the call ends.
        const auto stopped = qScopeGuard([&] {
            stop.request_stop();
            service.reset();
            decoders.reset();
        });
        if (recognising) {
            const auto reading = [pid] {
                return test::ChildProcess::hasThreadNamed(pid, OCRReader::pageThreadName);
            };
            QVERIFY(QTest::qWaitFor(reading, 60000));
            service = test::HeldProcess::hold(pid);
            QVERIFY(service && reading());
            decoders.emplace(files, pid);
        } else {
            QVERIFY(decoders->waitForOne());
        }
        // From the stop as the service sees it: at once, or once it is let go when held. Ending a held
        // decoder takes it no time.
        QElapsedTimer timer;
        timer.start();
        stop.request_stop();
        // The caller gives up whatever the service does: held, the service or its decoder does nothing.
        QVERIFY(abandoned.wait_for(std::chrono::seconds(30)) == std::future_status::ready);
        QVERIFY(abandoned.get()); // stopped at work
        if (service) {
            timer.restart();
            service->release();
        }
        QList<QList<float>> vectors;
        const auto failure = failureOf([&] { vectors = client().textVectors({"b"}, embedding); });
        const qint64 waited = timer.elapsed();
        QVERIFY2(!failure, failure ? failure->what() : "");
        QCOMPARE(vectors.size(), 1);
        QVERIFY2(waited < 2000, qPrintable(QString::number(waited)));
        QCOMPARE(decoders->count(), recognising ? 0 : 1);
        QVERIFY(decoders->allGone());
        QCOMPARE(servicePid(), pid);
    }

    // What is not a regular file is not opened as sound: a named pipe would hold the open until
    // some writer came.
    void soundOfNamedPipe()
    {
        const QString pipe = tree.special(test::TempTree::Special::namedPipe, "docs/tube.wav");
        auto heard = std::async(std::launch::async, [&] { return MediaInput::sound(pipe, 16000); });
        if (heard.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            // A writer that comes and goes lets the stuck open go (the read then ends), so the test
            // ends.
            ::close(::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK));
            heard.wait();
            QFAIL("the named pipe held the read");
        }
        QCOMPARE(heard.get(), std::nullopt);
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
