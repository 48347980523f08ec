#include "ImageFiles.h"
#include "TempTree.h"
#include "execution/images/PngEncoder.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <QtTest>

using namespace quorvane;
using test::TempTree;

namespace {

struct Chunk
{
    QByteArray type;
    QByteArray data;
    bool operator==(const Chunk&) const = default;
};

// The chunks of a PNG file, in order; empty when the file is not one.
QList<Chunk> chunksOf(const QByteArray& file)
{
    QList<Chunk> chunks;
    if (!file.startsWith("\x89PNG\r\n\x1a\n"))
        return chunks;
    for (qsizetype at = 8; at + 12 <= file.size();) {
        const qsizetype length = qFromBigEndian<quint32>(file.constData() + at);
        chunks.append({file.mid(at + 4, 4), file.mid(at + 8, length)});
        at += length + 12;
    }
    return chunks;
}

// The chunks but the pixel data.
QList<Chunk> aroundThePixels(const QByteArray& file)
{
    QList<Chunk> chunks = chunksOf(file);
    chunks.removeIf([](const Chunk& chunk) { return chunk.type == "IDAT"; });
    return chunks;
}

qsizetype pixelChunkCount(const QByteArray& file)
{
    const QList<Chunk> chunks = chunksOf(file);
    return std::count_if(chunks.begin(), chunks.end(),
                         [](const Chunk& chunk) { return chunk.type == "IDAT"; });
}

// The image as Qt's writer writes it at zlib's level 3.
QByteArray writtenByQt(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setCompression(31);
    writer.write(image);
    return data;
}

QImage read(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    return reader.read();
}

// Writes the file and has pngcheck judge it.
QString complaintsAbout(const QByteArray& file)
{
    TempTree tree;
    return test::pngcheckComplaints(tree.file("written.png", file));
}

} // namespace

class PngEncoderTest : public QObject
{
    Q_OBJECT

private slots:
    // Every format comes out as Qt's own writer writes it: the same colour type and depth, the
    // same chunks around the pixels (profile, resolution, texts, offset, metadata), the same
    // pixels.
    void asQtWritesIt_data()
    {
        QTest::addColumn<QImage::Format>("format");
        const std::pair<const char*, QImage::Format> formats[] = {
            {"RGB32", QImage::Format_RGB32},
            {"ARGB32", QImage::Format_ARGB32},
            {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
            {"RGB888", QImage::Format_RGB888},
            {"BGR888", QImage::Format_BGR888},
            {"RGBA8888", QImage::Format_RGBA8888},
            {"RGBX8888", QImage::Format_RGBX8888},
            {"RGBA8888 premultiplied", QImage::Format_RGBA8888_Premultiplied},
            {"RGB16", QImage::Format_RGB16},
            {"grey 8", QImage::Format_Grayscale8},
            {"grey 16", QImage::Format_Grayscale16},
            {"RGBX64", QImage::Format_RGBX64},
            {"RGBA64", QImage::Format_RGBA64},
            {"RGBA64 premultiplied", QImage::Format_RGBA64_Premultiplied},
            {"RGBA float 16", QImage::Format_RGBA16FPx4},
            {"RGBA float 32", QImage::Format_RGBA32FPx4},
            {"RGBX float 32", QImage::Format_RGBX32FPx4},
            {"indexed", QImage::Format_Indexed8},
            {"mono", QImage::Format_Mono},
        };
        for (const auto& [name, format] : formats)
            QTest::newRow(name) << format;
    }
    void asQtWritesIt()
    {
        QFETCH(QImage::Format, format);
        QImage image = test::grainyPicture(77, 41, true).convertToFormat(QImage::Format_RGBA64);
        // Bits below the eighth, so that a 16-bit file that lost them shows it.
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgba64*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x].setGreen(quint16(line[x].green() ^ ((x * 31 + y) & 0xFF)));
        }
        image = image.convertToFormat(format);
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        image.setDotsPerMeterX(11811);
        image.setDotsPerMeterY(5906);
        image.setOffset(QPoint(3, 4));
        image.setText("Title", "Vacances");
        image.setText("Comment", "Une phrase assez longue pour que le texte soit compressé.");
        image.setText("Author", QString::fromUtf8("Zoë Łukasiewicz"));

        // The metadata goes where exiv2 puts it in a file Qt wrote.
        ImageMetadata metadata;
        metadata.exif = test::exifBlock(1, true);
        metadata.xmp =
            "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
            "</x:xmpmeta><?xpacket end='w'?>";

        const auto written = encodePng(image, metadata);
        QVERIFY(written);
        const QByteArray qt = *metadata.embeddedIn(writtenByQt(image));
        QCOMPARE(aroundThePixels(*written), aroundThePixels(qt));
        const QImage back = read(*written);
        QVERIFY(!back.isNull());
        QCOMPARE(back, read(qt));
        QCOMPARE(back.text("Author"), QString::fromUtf8("Zoë Łukasiewicz"));
        TempTree tree;
        QVERIFY(!ImageMetadata::read(tree.file("written.png", *written)).exif.isEmpty());
        QCOMPARE(complaintsAbout(*written), QString());
    }

    // Sizes around the bands: one pixel, one row, one column, several bands of rows whose width
    // is no round number. Threads change nothing in the file.
    void sizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<int>("bands"); // at least
        QTest::newRow("one pixel") << QSize(1, 1) << false << 1;
        QTest::newRow("one row") << QSize(5003, 1) << true << 1;
        QTest::newRow("one column") << QSize(1, 3001) << false << 1;
        QTest::newRow("odd width, three bands") << QSize(1001, 700) << false << 3;
        QTest::newRow("odd width with alpha, many bands") << QSize(4097, 301) << true << 4;
        QTest::newRow("rows longer than a band") << QSize(300000, 4) << true << 4;
    }
    void sizes()
    {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QFETCH(int, bands);
        const QImage image = test::grainyPicture(size.width(), size.height(), alpha);
        const auto alone = encodePng(image, {}, 1);
        const auto together = encodePng(image, {}, 8);
        QVERIFY(alone && together);
        QVERIFY(*alone == *together);
        QVERIFY2(pixelChunkCount(*alone) >= bands, qPrintable(QString::number(pixelChunkCount(*alone))));
        QCOMPARE(read(*alone), image);
        QCOMPARE(complaintsAbout(*alone), QString());
    }

    // Cutting the rows into bands and compressing them with ISA-L costs next to nothing: the file
    // is at most 2 % larger than Qt's writer makes it at zlib's level 3, on a photograph as on
    // pictures that compress far better; on those, each band's own block headers (a few hundred
    // bytes a band) may come on top.
    void compression_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::newRow("grainy photograph") << test::grainyPicture(1500, 1000);
        QTest::newRow("flat quadrants") << test::quadrants(1500, 1000);
        QImage tiles(1500, 1000, QImage::Format_ARGB32);
        for (int y = 0; y < tiles.height(); ++y)
            for (int x = 0; x < tiles.width(); ++x)
                tiles.setPixel(x, y,
                               qRgba((x % 24) * 10, (y % 16) * 15, ((x / 24 + y / 16) % 5) * 60,
                                     x % 48 < 24 ? 255 : 128));
        QTest::newRow("repeated tiles with alpha") << tiles;
    }
    void compression()
    {
        QFETCH(QImage, image);
        const auto written = encodePng(image);
        QVERIFY(written);
        const qsizetype bands = pixelChunkCount(*written);
        QVERIFY(bands > 2);
        const qsizetype qt = writtenByQt(image).size();
        QVERIFY2(written->size() <= qt * 102 / 100 + 256 * bands,
                 qPrintable(QStringLiteral("%1 against %2").arg(written->size()).arg(qt)));
        QCOMPARE(read(*written), image);
    }

    // ImageMagick, another decoder, reads the same pixels as Qt.
    void imageMagickReadsIt()
    {
        TempTree tree;
        const QImage image = test::grainyPicture(1201, 899, true);
        const auto written = encodePng(image);
        QVERIFY(written);
        const QString ours = tree.file("ours.png", *written);
        const QString qt = tree.file("qt.png", writtenByQt(image));
        QCOMPARE(test::imageMagickDifferingPixels(ours, qt), std::optional<qint64>(0));
    }

    void nullImage() { QVERIFY(!encodePng(QImage())); }
};

QTEST_GUILESS_MAIN(PngEncoderTest)
#include "tst_png_encoder.moc"
