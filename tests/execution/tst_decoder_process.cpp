#include "ImageFiles.h"
#include "TempTree.h"
#include "execution/images/DecoderProcess.h"
#include "execution/images/ImageConversion.h"
#include "platform/RegularFile.h"

#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QtTest>
#include <csignal>
#include <future>
#include <thread>

using namespace quorvane;
using test::TempTree;

Q_DECLARE_METATYPE(PictureAnswer::Failure)

namespace {

// The decoder processes this one started that still run.
QList<qint64> decoderProcesses()
{
    QList<qint64> found;
    const QString own = QString::number(QCoreApplication::applicationPid());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid …
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (line.contains("(quorvane-decode") && fields.value(1) == own.toLatin1() && fields.value(0) != "Z")
            found.append(pid);
    }
    return found;
}

PictureRequest decodeRequest(const QString& name, std::optional<int> side = std::nullopt)
{
    PictureRequest request;
    request.name = name;
    request.maxPixelSide = side;
    request.mostBytes = qint64(1) << 30;
    return request;
}

} // namespace

class DecoderProcessTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    // The pixels come back from the decoder process as the decoder made them: their format, palette,
    // colour space and resolution with them, every row where it was.
    void picturesComeBackAsDecoded_data()
    {
        QTest::addColumn<QImage>("original");
        QTest::addColumn<QByteArray>("format");
        QImage palette = test::quadrants(301, 203).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("palette PNG, odd width") << palette << QByteArray("png");
        QImage deep = test::quadrants(640, 480, QImage::Format_RGBA64);
        deep.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("16-bit RGBA PNG in Display P3") << deep << QByteArray("png");
        QImage grey = test::grainyPicture(333, 111).convertToFormat(QImage::Format_Grayscale8);
        grey.setDotsPerMeterX(11811);
        grey.setDotsPerMeterY(5906);
        QTest::newRow("grey PNG of 300 × 150 dpi") << grey << QByteArray("png");
        QImage custom = test::quadrants(200, 100);
        custom.setColorSpace(QColorSpace(QColorSpace::Primaries::AdobeRgb, 1.8f));
        QTest::newRow("TIFF in a colour space of its own") << custom << QByteArray("tiff");
    }
    void picturesComeBackAsDecoded()
    {
        QFETCH(QImage, original);
        QFETCH(QByteArray, format);
        const QString path =
            tree.file("original." + format, test::encodedImage(original, format.constData()));
        QImageReader reader(path);
        const QImage expected = reader.read();
        QVERIFY(!expected.isNull());
        const auto decoded = readImageFile(path, 4000);
        QVERIFY(decoded);
        QCOMPARE(decoded->format(), expected.format());
        QCOMPARE(decoded->colorTable(), expected.colorTable());
        QCOMPARE(decoded->colorSpace(), expected.colorSpace());
        QCOMPARE(decoded->dotsPerMeterX(), expected.dotsPerMeterX());
        QCOMPARE(decoded->dotsPerMeterY(), expected.dotsPerMeterY());
        QCOMPARE(*decoded, expected);
        // Written over as any picture: the copy is this process's own.
        QImage changed = *decoded;
        changed.fill(0);
        QCOMPARE(*decoded, expected);
    }

    // The kernel holds the process to its allowance whatever the decoder allocates, beyond what its
    // header declares: the picture is refused, this process lives, and the next request gets a new
    // process that decodes it.
    void allowanceHoldsWhatTheHeaderAllows()
    {
        // 144 MB decoded, past 16 MB and what the process holds beyond its allowance.
        const QString large = tree.file("large.png", test::encodedImage(test::quadrants(6000, 6000), "png"));
        const QString small = tree.file("small.png", test::encodedImage(test::quadrants(64, 64), "png"));
        DecoderProcess process(qint64(16) << 20);
        const platform::RegularFile opened = platform::RegularFile::open(large);
        const PictureAnswer refused = process.ask(opened.fd(), decodeRequest("large.png"));
        QVERIFY(!refused.picture);
        QVERIFY(refused.failure == PictureAnswer::Failure::unreadable ||
                refused.failure == PictureAnswer::Failure::decoderEnded);
        QVERIFY(!process.isReusable());
        const platform::RegularFile next = platform::RegularFile::open(small);
        const PictureAnswer decoded = process.ask(next.fd(), decodeRequest("small.png"));
        QCOMPARE(decoded.failure, PictureAnswer::Failure::none);
        QVERIFY(decoded.picture);
        QCOMPARE(decoded.picture->image.size(), QSize(64, 64));
        QCOMPARE(decoded.declared, std::optional<QSize>(QSize(64, 64)));
    }

    // A caller that gives up kills the process with its work at once, whatever the decoder is doing:
    // an 80-megapixel lossless WebP takes seconds to decode.
    void stopKillsTheDecoder()
    {
        const QString panorama = tree.file("panorama.webp", test::imageDataFile("cwebp-gradient-10000.webp"));
        DecoderProcess process(qint64(384) << 20);
        const platform::RegularFile opened = platform::RegularFile::open(panorama);
        const QList<qint64> idle = decoderProcesses(); // kept by the reads before
        std::stop_source stop;
        QElapsedTimer timer;
        auto asked = std::async(std::launch::async, [&] {
            return process.ask(opened.fd(), decodeRequest("panorama.webp"), stop.get_token());
        });
        // Started, and at work on the picture.
        QTRY_COMPARE_WITH_TIMEOUT(decoderProcesses().size(), idle.size() + 1, 30000);
        QTest::qWait(300);
        timer.start();
        stop.request_stop();
        const PictureAnswer answer = asked.get();
        const qint64 after = timer.elapsed();
        QCOMPARE(answer.failure, PictureAnswer::Failure::stopped);
        QVERIFY2(after < 1000, qPrintable(QString::number(after)));
        QCOMPARE(decoderProcesses(), idle);
    }

    // A process that died while it waited (killed from outside) is not given the next picture.
    void idleProcessGoneIsReplaced()
    {
        const QString path = tree.file("photo.jpg", test::encodedImage(test::quadrants(640, 480), "jpeg"));
        QVERIFY(readImageFile(path, 100));
        const QList<qint64> idle = decoderProcesses();
        QVERIFY(!idle.isEmpty());
        for (const qint64 pid : idle)
            ::kill(pid_t(pid), SIGKILL);
        QTRY_COMPARE(decoderProcesses(), QList<qint64>());
        const auto again = readImageFile(path, 100);
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(100, 75));
    }

    // Pictures held in memory (a document's preview) are decoded there as well.
    void pictureInMemory()
    {
        const auto decoded = readImageData(test::encodedImage(test::quadrants(800, 600), "jpeg"),
                                           QStringLiteral("preview.jpg"), 400);
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), QSize(400, 300));
        QCOMPARE(readImageData("not a picture", QStringLiteral("preview.jpg"), 400), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(DecoderProcessTest)
#include "tst_decoder_process.moc"
