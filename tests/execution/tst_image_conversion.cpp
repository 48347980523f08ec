/*
 * Puts image conversion through its whole path: a test writes a source picture into a fresh
 * temporary folder, calls convertImageFile with a path for the result, then reads the result back
 * and checks its size, colours, transparency, metadata or the failure thrown. Many of the pictures
 * are four coloured quadrants, so a turned or mirrored result shows at four sample points. A
 * result file already there makes a conversion fail, so tests that convert several times to one
 * path remove the file in between. Some checks rest on the state of the process, such as mapped
 * libraries, peak memory and resource limits, so the order of the tests and running them one at a
 * time matter.
 */
#include "HeldDecoder.h"
#include "ImageFiles.h"
#include "ProcessMemory.h"
#include "TempTree.h"
#include "TiffDirectory.h"
#include "core/ConvertImages.h"
#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/images/HeifCodec.h"
#include "execution/images/ImageCodecs.h"
#include "execution/images/ImageConversion.h"
#include "execution/images/ImageMetadata.h"
#include "platform/TypeRegistry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtTest>
#include <libheif/heif.h>
#include <poppler-qt6.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <Imath/half.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <csignal>
#include <future>
#include <sys/resource.h>

using namespace quorvane;
using test::TempTree;

// FailureReason is a column type in failures_data, and Qt Test keeps column values by their
// meta-type. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(FailureReason)

namespace {

// The leading dot makes the file hidden on Unix, so a folder listing shows it only when hidden
// entries are asked for, as Run::entries does.
const QString temporaryName = QStringLiteral(".quorvane-7.partial");

platform::UniformType typeOf(const QString& extension)
{
    return imageOutputType("/x/result." + extension);
}

// The upright pixels of a written file (HEIF through libheif, the rest through Qt).
QImage decoded(const QString& path)
{
    // A converted file carries the temporary's name, so nothing in that name tells HEIF from the
    // rest and the format has to come from the file itself. A HEIF file that cannot be read gives
    // a null image, which then fails the size checks of the callers.
    if (isHeifFile(path)) {
        const auto picture = readHeifFile(path);
        return picture ? picture->image : QImage();
    }
    QImageReader reader(path);
    // The pixels are wanted as they are stored. A result left on its side, with only an
    // orientation tag to set it right, would look correct if the reader applied the tag here.
    reader.setAutoTransform(false);
    return reader.read();
}

// The single page of a PDF file rendered at 72 dots per inch.
QImage renderedPdf(const QString& path, QSizeF* pageSize = nullptr)
{
    const auto document = Poppler::Document::load(path);
    // A file that does not load, or that has more or fewer pages than one, gives a null image and
    // leaves pageSize untouched, so a caller checks the image before it uses the size.
    if (!document || document->numPages() != 1)
        return {};
    const auto page = document->page(0);
    if (pageSize)
        *pageSize = page->pageSizeF();
    // PDF lengths are in points of 1/72 inch, so at this resolution one point becomes one pixel
    // and the rendering has about the page's size in points.
    return page->renderToImage(72, 72);
}

QRgb sample(const QImage& image, double fx, double fy)
{
    return image.pixel(std::min(int(fx * image.width()), image.width() - 1),
                       std::min(int(fy * image.height()), image.height() - 1));
}

// Each of the three channels must lie within the tolerance by itself; the differences are not
// added up. Alpha is not looked at, so tests of transparency check qAlpha separately. With the
// default of 48, a channel of 200 matches 152 to 248, which leaves room for lossy compression.
bool near(QRgb a, QRgb b, int tolerance = 48)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Compares the colours at the centres of the four quadrants.
bool sameQuadrants(const QImage& actual, const QImage& expected, int tolerance = 48)
{
    // For a picture of 96×64 the points are (24,16), (72,16), (24,48) and (72,48). They lie far
    // from the borders between the colours, where scaling and lossy coding mix neighbours. Both
    // pictures are sampled at the same fractions, so the result may be smaller than the expected
    // picture.
    for (const double fy : {0.25, 0.75})
        for (const double fx : {0.25, 0.75})
            if (!near(sample(actual, fx, fy), sample(expected, fx, fy), tolerance)) {
                // The first mismatch is logged with its place and both colours, because the
                // caller's QVERIFY would only report that the comparison was false.
                qWarning("at %.2f,%.2f: %08x, expected %08x", fx, fy, sample(actual, fx, fy),
                         sample(expected, fx, fy));
                return false;
            }
    return true;
}

// Nothing is returned when the file had no EXIF block, which keeps that case apart from a block
// that lacks a given key. Callers that dereference the result at once count on the block being
// there.
std::optional<Exiv2::ExifData> exifOf(const ImageMetadata& metadata)
{
    if (metadata.exif.isEmpty())
        return std::nullopt;
    Exiv2::ExifData data;
    Exiv2::ExifParser::decode(data, reinterpret_cast<const Exiv2::byte*>(metadata.exif.constData()),
                              uint32_t(metadata.exif.size()));
    return data;
}

// Exiv2 throws when it cannot parse a key's name, so a misspelt key ends the test with an
// exception and does not pass for a missing entry.
bool hasKey(const Exiv2::ExifData& data, const char* key)
{
    return data.findKey(Exiv2::ExifKey(key)) != data.end();
}

// A HEIC file whose stored pixels are the image, shown turned by the orientation (irot/imir).
QByteArray heicWithOrientation(const QImage& image, heif_orientation orientation)
{
    // Three bytes a pixel with no alpha is the layout that the interleaved RGB plane below
    // expects, so rows can be copied as they are.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder);
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_image* pixels = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &pixels);
    heif_image_add_plane(pixels, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    // libheif chooses the row length of its plane and may pad it, and QImage pads its rows to four
    // bytes. Each row is therefore copied from its own start, and just its pixels: 96 pixels make
    // 288 bytes.
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(pixels, heif_channel_interleaved, &stride);
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    heif_encoding_options* options = heif_encoding_options_alloc();
    options->image_orientation = orientation;
    heif_context_encode_image(context, pixels, encoder, options, nullptr);
    QByteArray out;
    // libheif takes a plain C function pointer, so the lambda captures nothing and the byte array
    // reaches it through the user data argument. It appends, so the result is right even if the
    // data comes in several pieces.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* userdata) {
                           static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data),
                                                                      qsizetype(size));
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    heif_context_write(context, &writer, &out);
    heif_encoding_options_free(options);
    heif_image_release(pixels);
    heif_encoder_release(encoder);
    heif_context_free(context);
    return out;
}

// A JPEG photograph with an EXIF block (camera, orientation, GPS) and an XMP packet.
QByteArray photograph(const QImage& image, int orientation)
{
    ImageMetadata metadata;
    // Only the tag says how the picture is to be turned; the pixels are stored just as they are
    // given. The upright picture is therefore the given image turned by the orientation.
    metadata.exif = test::exifBlock(orientation, true);
    // The creator's name in this packet is what the tests search for to tell whether the XMP came
    // through a conversion.
    metadata.xmp = "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                   "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                   "xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:creator><rdf:Seq><rdf:li>Ana</rdf:li>"
                   "</rdf:Seq></dc:creator></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    const auto data = metadata.embeddedIn(test::encodedImage(image, "jpeg", 95));
    // QVERIFY cannot be used here, since it returns without a value and this function has to give
    // one. A fixture that cannot be made ends the whole run.
    if (!data)
        qFatal("cannot make the photograph fixture");
    return *data;
}

// Where each kind of source comes from.
QByteArray sourceFile(const QString& format, const QImage& image)
{
    // Qt reads GIF but has no writer for it, so the file is put together by a helper.
    if (format == "gif")
        return test::gifFile({image});
    // Gives a second kind of TIFF beside the one Qt's writer makes, which is reached under the
    // name "tiff" by the last line.
    if (format == "tiff-strips")
        return test::tiffFile({image});
    if (format == "heic") {
        // An encoding that fails gives an empty array, which then shows up as a source that cannot
        // be read.
        const auto data = encodeHeif(image, {}, 90);
        return data ? *data : QByteArray();
    }
    if (format == "webp")
        return test::encodedImage(image, "webp", 90);
    // A quality of -1 leaves the choice to Qt's writer. JPEG is given 95 so that losses in the
    // source itself take up little of the tolerance in the comparisons.
    return test::encodedImage(image, format.toLatin1().constData(), format == "jpeg" ? 95 : -1);
}

// The picture as a viewer shows it under one of the EXIF orientations that only turn it (1, 3, 6, 8).
QImage shownWith(const QImage& stored, int orientation)
{
    // Orientation 6 asks for a quarter turn clockwise, so a stored picture of 120×80 is shown as
    // 80×120; 8 asks for the opposite turn and 3 for a half turn. Any other value leaves the
    // picture as it is, so the mirrored orientations must not be passed.
    const int angle = orientation == 3 ? 180 : orientation == 6 ? 90 : orientation == 8 ? 270 : 0;
    return angle ? stored.transformed(QTransform().rotate(angle)) : stored;
}

// Whether the image codecs' plug-in is mapped into this process.
bool codecsMapped()
{
    // Linux lists in this file each library mapped into the process, with its path. The kernel
    // makes up the content as it is read, so it is read to its end without relying on the file's
    // size. If it cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libquorvane_plugin_imagecodecs.so");
}

// The name "tiff-strips" is a label of these tests and not a format, so it needs an extension of
// its own. The two kinds of TIFF end up with different extensions, "tif" and "tiff".
QString extensionOf(const QString& format)
{
    return format == "tiff-strips" ? QStringLiteral("tif")
           : format == "jpeg"      ? QStringLiteral("jpg")
                                   : format;
}

} // namespace

// Qt Test calls the private slots in the order they are declared, and runs a slot with a partner
// ending in _data once for each row of that partner's table. Moving a slot can therefore change
// what has already been loaded when it runs.
class ImageConversionTest : public QObject
{
    Q_OBJECT

    // Converts in a fresh folder; the temporary lies beside the source.
    struct Run
    {
        // Members are initialised in the order they are declared, and both paths below are made
        // from the tree, so it has to stay first.
        TempTree tree;
        QString source;
        QString temporary;
        Run(const QString& name, const QByteArray& data)
            : source(tree.file(name, data))
            , temporary(tree.path(temporaryName))
        {
        }
        // Hidden entries are included so that a temporary left behind cannot go unseen. Sorting by
        // name puts the dotted temporary ahead of the source, and comparisons with a fixed list
        // rely on that.
        QStringList entries() const
        {
            return QDir(tree.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        }
    };

    // Writes a picture to the output folder under the name of its case. No test here reads these
    // files back, and one that cannot be written fails nothing.
    static void save(const QImage& image, const QString& name)
    {
        image.save(test::testOutputFolder() + "/image_conversion_" + name + ".png");
    }

private slots:
    // The first case, before any other opens the codecs: the files Qt reads on its own, the most
    // common ones, never open the plug-in; the first file that needs it does.
    void codecsOpenedByTheFirstFileThatNeedsThem()
    {
        // Fails if anything earlier in the process has opened the plug-in, which is why this slot
        // has to stay the first.
        QVERIFY(!codecsMapped());
        const QImage original = test::quadrants(96, 64);
        Run run("photo.jpg", test::encodedImage(original, "jpeg", 95));
        QVERIFY(!isHeifFile(run.source));
        // Falling back on a null image turns a failed read into a plain size mismatch, where
        // reading an empty optional would be undefined. The longer side of 96 goes to 48, so 64
        // goes to 32.
        QCOMPARE(readImageFile(run.source, 48).value_or(QImage()).size(), QSize(48, 32));
        convertImageFile(run.source, run.temporary, typeOf("jpg"), 48);
        QVERIFY(!codecsMapped());
        // The fixture is encoded by calling libheif directly, without going through the program's
        // own codec functions. The question asked next is the first here that needs the plug-in.
        const QString heic =
            run.tree.file("photo.heic", heicWithOrientation(original, heif_orientation_normal));
        QVERIFY(isHeifFile(heic));
        QVERIFY(codecsMapped());
        QCOMPARE(readImageFile(heic, 48).value_or(QImage()).size(), QSize(48, 32));
    }

    void everySourceToEveryTarget_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        // Nine kinds of source and four targets give 36 rows, each converted in a folder of its
        // own.
        for (const char* source : {"jpeg", "png", "gif", "webp", "tiff", "tiff-strips", "bmp", "ppm", "heic"})
            for (const char* target : {"jpg", "png", "heic", "pdf"})
                QTest::addRow("%s to %s", source, target) << QString(source) << QString(target);
    }
    void everySourceToEveryTarget()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        const QImage original = test::quadrants(96, 64);
        Run run("picture." + extensionOf(source), sourceFile(source, original));
        // Without a limit on the longer side the picture keeps its full size.
        convertImageFile(run.source, run.temporary, typeOf(target), std::nullopt);
        // The folder must hold the source and the result and nothing else, so any working file
        // that the conversion left beside them fails the test.
        QCOMPARE(run.entries(), (QStringList{temporaryName, "picture." + extensionOf(source)}));

        if (target == "pdf") {
            QSizeF page;
            const QImage rendered = renderedPdf(run.temporary, &page);
            QVERIFY(!rendered.isNull());
            // The test fixes only the proportions of the page, 96 / 64 = 1.5, and not its size in
            // points.
            QVERIFY(qAbs(page.width() / page.height() - 1.5) < 0.01);
            QVERIFY(sameQuadrants(rendered, original));
            return;
        }
        const QImage result = decoded(run.temporary);
        QCOMPARE(result.size(), original.size());
        QVERIFY(sameQuadrants(result, original));
        // ConvertImages finds the longer side by its own means, and it has to agree with a HEIC
        // file that this conversion wrote.
        if (target == "heic")
            QCOMPARE(ConvertImages::longestSide(run.temporary), 96);
    }

    void orientations_data()
    {
        QTest::addColumn<int>("orientation");
        // All eight values are tried, including the mirrored ones 2, 4, 5 and 7. From 5 on, the
        // width and height of the upright picture are exchanged.
        for (int orientation = 1; orientation <= 8; ++orientation)
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void orientations()
    {
        QFETCH(int, orientation);
        const QImage stored = test::quadrants(96, 64);
        Run run("IMG_0001.jpg", photograph(stored, orientation));
        QImageReader reference(run.source);
        reference.setAutoTransform(true); // Qt's own reading of the tag, as the expected picture
        const QImage upright = reference.read();

        // Kept at full size: upright pixels, the tag reset, camera and GPS kept.
        convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
        const QImage full = decoded(run.temporary);
        // For orientations 5 to 8 this is 64×96. The size alone cannot tell a quarter turn one way
        // from the other, nor a mirrored picture from a plain one, which is what the quadrants are
        // compared for.
        QCOMPARE(full.size(), upright.size());
        QVERIFY(sameQuadrants(full, upright));
        const ImageMetadata kept = ImageMetadata::read(run.temporary);
        // With the pixels already turned, a viewer that obeyed the old tag would turn them a
        // second time.
        QCOMPARE(kept.orientation(), 1);
        const auto exif = exifOf(kept);
        QVERIFY(exif && hasKey(*exif, "Exif.Image.Make") && hasKey(*exif, "Exif.GPSInfo.GPSLatitude"));
        QVERIFY(kept.xmp.contains("Ana"));
        // The next conversion goes to the same path, and convertImageFile refuses to write where a
        // file exists.
        QFile::remove(run.temporary);

        // Reduced: upright, the longer side at the limit, no metadata at all.
        convertImageFile(run.source, run.temporary, typeOf("jpg"), 48);
        const QImage small = decoded(run.temporary);
        // An upright picture of 96×64 becomes 48×32 and one of 64×96 becomes 32×48, so the limit
        // has to apply to the longer side after turning.
        QCOMPARE(small.size(), upright.size().scaled(48, 48, Qt::KeepAspectRatio));
        QVERIFY(sameQuadrants(small, upright));
        QVERIFY(ImageMetadata::read(run.temporary).isEmpty());
        QFile::remove(run.temporary);

        // HEIC: upright pixels and EXIF that no longer turns them.
        convertImageFile(run.source, run.temporary, typeOf("heic"), std::nullopt);
        const auto heic = readHeifFile(run.temporary);
        QVERIFY(heic);
        QVERIFY(sameQuadrants(heic->image, upright));
        QCOMPARE(heic->metadata.orientation(), 1);
        // One orientation is enough for pictures to look at, and the names of two of the files
        // carry its number.
        if (orientation == 6) {
            save(stored, "orientation_stored");
            save(full, "orientation_6_to_png");
            save(small, "orientation_6_reduced");
        }
    }

    void heicOrientation()
    {
        const QImage stored = test::quadrants(96, 64);
        // The turn is recorded in the container's own properties here, and the fixture writes no
        // EXIF block, so a conversion that looked only for an EXIF tag would miss it.
        Run run("IMG_0002.heic", heicWithOrientation(stored, heif_orientation_rotate_90_cw));
        convertImageFile(run.source, run.temporary, typeOf("jpg"), std::nullopt);
        const QImage result = decoded(run.temporary);
        // The exchanged sides show that the turn was applied; the colours checked next show that
        // it went clockwise, since the other direction gives the same size.
        QCOMPARE(result.size(), QSize(64, 96));
        QVERIFY(sameQuadrants(result, stored.transformed(QTransform().rotate(90))));
    }

    // Formats with decoders of their own, from files other programs wrote: the full picture, never a
    // preview, upright.
    void otherDecoders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        // Tells whether the left half of the picture is fully transparent, which decides what the
        // test expects there: clear pixels in PNG, white ones in JPEG.
        QTest::addColumn<bool>("transparentLeft");
        QTest::newRow("JP2 by ImageMagick")
            << "photo.jp2" << test::imageDataFile("imagemagick-quadrants.jp2") << false;
        QTest::newRow("codestream by OpenJPEG")
            << "photo.j2k" << test::imageDataFile("openjpeg-quadrants.j2k") << false;
        QTest::newRow("JP2 with alpha by OpenJPEG")
            << "photo.jp2" << test::imageDataFile("openjpeg-transparent.jp2") << true;
        QTest::newRow("EXR with alpha by ImageMagick")
            << "render.exr" << test::imageDataFile("imagemagick-transparent.exr") << true;
        QTest::newRow("DNG edited by exiftool")
            << "IMG_0003.dng" << test::imageDataFile("exiftool-quadrants.dng") << false;
    }
    void otherDecoders()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(bool, transparentLeft);
        const QImage original = test::quadrants(96, 64);
        Run run(name, data);
        // PNG can hold transparency and JPEG cannot, so the two targets cover both ways of
        // treating it after the same decoder.
        for (const char* target : {"png", "jpg"}) {
            convertImageFile(run.source, run.temporary, typeOf(target), std::nullopt);
            const QImage result = decoded(run.temporary);
            QCOMPARE(result.size(), original.size());
            // On the left only the alpha is checked, because the colour behind a fully transparent
            // pixel is never seen. On the right near ignores alpha, so only the colours are
            // compared.
            if (transparentLeft && QByteArray(target) == "png") {
                QCOMPARE(qAlpha(sample(result, 0.25, 0.25)), 0);
                QCOMPARE(qAlpha(sample(result, 0.25, 0.75)), 0);
                QVERIFY(near(sample(result, 0.75, 0.25), sample(original, 0.75, 0.25)));
                QVERIFY(near(sample(result, 0.75, 0.75), sample(original, 0.75, 0.75)));
            } else if (transparentLeft) {
                // The clear half has to come out white. Dropping the alpha alone would show
                // whatever colour lay behind it, often black.
                QVERIFY(near(sample(result, 0.25, 0.25), qRgb(255, 255, 255)));
                QVERIFY(near(sample(result, 0.75, 0.25), sample(original, 0.75, 0.25)));
            } else {
                QVERIFY(sameQuadrants(result, original));
            }
            QFile::remove(run.temporary);
        }
        // Reduced (a lower resolution level for JPEG 2000, half the sensor for raw files).
        convertImageFile(run.source, run.temporary, typeOf("jpg"), 48);
        const QImage small = decoded(run.temporary);
        QCOMPARE(small.size(), QSize(48, 32));
        // The quadrants of the original do not apply to the sources with a transparent left half,
        // which is white in this JPEG.
        if (!transparentLeft)
            QVERIFY(sameQuadrants(small, original));
    }

    // Camera raw files: the sensor data developed at full size, not the preview the file holds, the
    // orientation applied, the camera's metadata kept for the upright picture.
    void cameraRaw_data()
    {
        QTest::addColumn<int>("orientation");
        // Only the orientations that turn without mirroring are used, since shownWith can make the
        // expected picture for no others.
        for (const int orientation : {1, 3, 6, 8})
            QTest::addRow("orientation %d", orientation) << orientation;
    }
    void cameraRaw()
    {
        QFETCH(int, orientation);
        const QImage stored = test::quadrants(120, 80);
        const QImage upright = shownWith(stored, orientation);
        Run run("IMG_0004.DNG", test::dngFile(stored, qRgb(128, 128, 128), orientation));

        convertImageFile(run.source, run.temporary, typeOf("jpg"), std::nullopt);
        const QImage full = decoded(run.temporary);
        QCOMPARE(full.size(), upright.size());
        QVERIFY(sameQuadrants(full, upright));
        const auto exif = exifOf(ImageMetadata::read(run.temporary));
        QVERIFY(exif && hasKey(*exif, "Exif.Image.Make"));
        // A missing tag means upright just as the value 1 does, so both are accepted here.
        QCOMPARE(ImageMetadata::read(run.temporary).orientation().value_or(1), 1);
        QFile::remove(run.temporary);

        // The reduction goes to a different format than the full-size result above, so this case
        // also takes developed sensor data through the HEIF encoder. A picture of 120×80 becomes
        // 60×40, and one of 80×120 becomes 40×60.
        convertImageFile(run.source, run.temporary, typeOf("heic"), 60);
        const auto reduced = readHeifFile(run.temporary);
        QVERIFY(reduced);
        QCOMPARE(reduced->image.size(), upright.size().scaled(60, 60, Qt::KeepAspectRatio));
        QVERIFY(sameQuadrants(reduced->image, upright));
        if (orientation == 6)
            save(full, "dng_orientation_6_to_jpeg");
    }

    // A high dynamic range picture whose data window covers part of its frame: values above white
    // are clipped, the premultiplied alpha undone, the rest of the frame transparent.
    void exrWindowsAndRange()
    {
        TempTree tree;
        const QString path = tree.path("render.exr");
        {
            // OpenEXR windows include both corners: 0 to 39 by 0 to 29 is a frame of 40×30, and
            // the data window of 10 to 29 by 5 to 24 covers 20×20 pixels of it.
            const Imath::Box2i display(Imath::V2i(0, 0), Imath::V2i(39, 29));
            const Imath::Box2i data(Imath::V2i(10, 5), Imath::V2i(29, 24));
            Imf::RgbaOutputFile out(QFile::encodeName(path).constData(), Imf::Header(display, data),
                                    Imf::WRITE_RGBA);
            // Straight colour (4.0, 0.2140, 0) at alpha one half: sRGB (255, 128, 0).
            std::vector<Imf::Rgba> pixels(20 * 20, Imf::Rgba(2.0f, 0.1070f, 0.0f, 0.5f));
            // OpenEXR finds pixel (x, y) at base + x + y × 20 with these strides. The first pixel
            // of the data window is (10, 5), 10 + 5 × 20 = 110 places on, so the base is moved
            // back by as much to make it land on the start of the vector.
            out.setFrameBuffer(pixels.data() - 10 - 5 * 20, 1, 20);
            // The output file is closed at the end of this block, which completes it on disk
            // before the conversion reads it.
            out.writePixels(20);
        }
        const QString temporary = tree.path(temporaryName);
        convertImageFile(path, temporary, typeOf("png"), std::nullopt);
        const QImage result = decoded(temporary);
        // The size comes from the display window. Following the data window would give 20×20.
        QCOMPARE(result.size(), QSize(40, 30));
        QCOMPARE(qAlpha(result.pixel(5, 15)), 0);
        QCOMPARE(qAlpha(result.pixel(35, 15)), 0);
        // Column 20 lies inside the data window, while columns 5 and 35 above lie to the left and
        // right of it. Alpha has no transfer curve, so one half becomes 127.5 of 255, and a
        // difference of one from 128 allows for either rounding.
        const QRgb inside = result.pixel(20, 15);
        QVERIFY2(near(inside, qRgb(255, 128, 0), 3) && std::abs(qAlpha(inside) - 128) <= 1,
                 qPrintable(QString::number(inside, 16)));
    }

    void progressiveJpeg()
    {
        const QImage original = test::quadrants(200, 120);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        QVERIFY(writer.write(original));
        Run whole("progressive.jpg", data);
        convertImageFile(whole.source, whole.temporary, typeOf("png"), std::nullopt);
        QVERIFY(sameQuadrants(decoded(whole.temporary), original));

        // The first scans of a progressive JPEG already give a coarse picture of the whole area,
        // so a decoder could return something plausible from 60 % of the file. It has to be
        // refused, and no temporary may stay behind.
        Run cut("cut.jpg", data.left(data.size() * 6 / 10));
        QVERIFY_THROWS_EXCEPTION(FileFailure,
                                 convertImageFile(cut.source, cut.temporary, typeOf("png"), std::nullopt));
        QCOMPARE(cut.entries(), QStringList{"cut.jpg"});
    }

    void metadataAndColour()
    {
        QImage image = test::quadrants(96, 64);
        // This only labels the image: the pixel values stay the same and are now read as Display
        // P3.
        image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        ImageMetadata metadata;
        metadata.exif = test::exifBlock(1, true);
        Run run("P3.jpg", *metadata.embeddedIn(test::encodedImage(image, "jpeg", 95)));

        convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
        // The colour space has to be carried over as it is. A conversion to sRGB might look right
        // but would not compare equal.
        QCOMPARE(decoded(run.temporary).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(hasKey(*exifOf(ImageMetadata::read(run.temporary)), "Exif.GPSInfo.GPSLatitude"));
        QFile::remove(run.temporary);

        convertImageFile(run.source, run.temporary, typeOf("heic"), std::nullopt);
        const auto heic = readHeifFile(run.temporary);
        QCOMPARE(heic->image.colorSpace(), QColorSpace(QColorSpace::DisplayP3));
        QVERIFY(hasKey(*exifOf(heic->metadata), "Exif.Image.Make"));
        QFile::remove(run.temporary);

        // A reduction drops the metadata but keeps the colours' meaning.
        convertImageFile(run.source, run.temporary, typeOf("jpg"), 32);
        QVERIFY(ImageMetadata::read(run.temporary).isEmpty());
        // Without its profile a Display P3 picture would be shown as sRGB, with duller colours, so
        // the profile does not count as metadata to be dropped.
        QCOMPARE(decoded(run.temporary).colorSpace(), QColorSpace(QColorSpace::DisplayP3));
    }

    // A small picture whose XMP packet holds 250,000 items (5.5 MB, beyond its bound): the metadata is read
    // in the decoder process, and only what is bounded comes back to be written. The conversion keeps the
    // EXIF block, leaves the packet behind, and this process grows by little.
    void largeXmpPacketLeftBehind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("to PNG") << "png";
        QTest::newRow("to JPEG") << "jpg";
    }
    void largeXmpPacketLeftBehind()
    {
        QFETCH(QString, target);
        // Built on first use and shared by both rows, since the packet takes some work to put
        // together.
        static const QByteArray source = [] {
            ImageMetadata metadata;
            metadata.exif = test::exifBlock(1, true);
            // The EXIF block goes in through embeddedIn, while the large packet is added below as
            // a chunk of its own, so the source has both.
            const auto png = metadata.embeddedIn(test::encodedImage(test::quadrants(64, 64), "png"));
            // An iTXt chunk holds its keyword, a zero byte to end it, the compression flag, the
            // compression method, and then a language tag and a translated keyword that each end
            // in a zero byte. With both of those empty and no compression, that makes the five
            // zero bytes, and the text follows.
            QByteArray xmp = "XML:com.adobe.xmp" + QByteArray(5, '\0') +
                             "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta "
                             "xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
                             "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:subject><rdf:Bag>";
            // An item takes 17 bytes of tags and at most 6 digits, so 250,000 of them stay below
            // 5.75 million bytes and the array does not have to grow again and again.
            xmp.reserve(xmp.size() + 6'000'000);
            for (int i = 0; i < 250'000; ++i)
                xmp.append("<rdf:li>").append(QByteArray::number(i)).append("</rdf:li>");
            xmp.append("</rdf:Bag></dc:subject></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>");
            return test::withPngChunk(*png, "iTXt", xmp);
        }();
        QVERIFY(ImageCodecs::loaded()); // its libraries mapped before the peak is measured
        Run run("keywords.png", source);
        const qint64 pid = QCoreApplication::applicationPid();
        // The high mark left by earlier tests would hide or inflate the growth, so it is reset
        // just before the starting size is read. The order matters: reset, read, convert, read
        // again.
        QVERIFY(test::ProcessMemory::resetPeak(pid));
        const qint64 before = test::ProcessMemory::of(pid, "VmRSS");
        convertImageFile(run.source, run.temporary, typeOf(target), std::nullopt);
        const qint64 grown = test::ProcessMemory::of(pid) - before;
        // The allowance covers what an ordinary conversion of a picture of 64×64 needs and is far
        // more than the file itself. Parsing the 250,000 items in this process would count against
        // it.
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
        QCOMPARE(decoded(run.temporary).size(), QSize(64, 64));
        const ImageMetadata kept = ImageMetadata::read(run.temporary);
        QVERIFY(hasKey(*exifOf(kept), "Exif.GPSInfo.GPSLatitude"));
        QCOMPARE(kept.xmp, QByteArray());
    }

    // A photograph of 24 megapixels, stored on its side with an EXIF tag that turns it upright, to
    // PNG: a sound file, the very pixels of the decoded JPEG turned upright, its metadata kept,
    // and at most 2 % larger than Qt's own writer makes it at the same level.
    void largePhotographToPng()
    {
        const QImage stored = test::grainyPicture(6000, 4000);
        Run run("IMG_0024.jpg", photograph(stored, 6));
        convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
        // The helper returns what pngcheck objects to, and an empty string when it finds nothing
        // wrong.
        QCOMPARE(test::pngcheckComplaints(run.temporary), QString());

        QImageReader reference(run.source);
        reference.setAutoTransform(true);
        // QImage compares as different when the formats differ, so both pictures are brought to
        // the same one. PNG loses nothing, which is why they can be required to be equal and not
        // merely close.
        const QImage upright = reference.read().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(upright.size(), QSize(4000, 6000));
        QVERIFY(decoded(run.temporary).convertToFormat(QImage::Format_RGB32) == upright);

        const ImageMetadata metadata = ImageMetadata::read(run.temporary);
        QCOMPARE(metadata.orientation(), std::optional<int>(1));
        QVERIFY(hasKey(*exifOf(metadata), "Exif.GPSInfo.GPSLatitude"));
        QVERIFY(metadata.xmp.contains("Ana"));

        QByteArray qt;
        QBuffer buffer(&qt);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(31); // zlib level 3, as Qt maps it
        QVERIFY(writer.write(upright));
        const qint64 size = QFileInfo(run.temporary).size();
        // The bound is worked out in whole numbers: if Qt's file has 1,000,000 bytes, the
        // converted one may have up to 1,020,000.
        QVERIFY2(size <= qt.size() * 102 / 100,
                 qPrintable(QStringLiteral("%1 against %2").arg(size).arg(qt.size())));
    }

    // A photograph larger than Qt's readers decode on their own (256 MiB) is converted whole all the
    // same, and without changing what they allow for the rest of the process.
    void photographBeyondQtsLimit()
    {
        TempTree tree;
        const QString source = tree.path("panorama.jpg");
        {
            // The picture lives only in this block, so its memory is given back before the
            // conversion starts.
            QImage picture =
                test::gradientPicture(QSize(8200, 8000), QColor(200, 60, 20), QColor(20, 80, 220));
            QPainter painter(&picture);
            // Covers the upper left quarter of the picture with white over the gradient, which
            // gives the two sample points below clearly different colours.
            painter.fillRect(QRect(0, 0, 4100, 4000), Qt::white);
            painter.end();
            QVERIFY(picture.save(source, "jpeg", 90));
        }
        // The limit belongs to the whole process, so a conversion that raised it and left it
        // raised would change what every later read accepts.
        const int limit = QImageReader::allocationLimit();
        const QString temporary = tree.path(temporaryName);
        convertImageFile(source, temporary, typeOf("png"), std::nullopt);
        QCOMPARE(QImageReader::allocationLimit(), limit);
        QCOMPARE(test::pngcheckComplaints(temporary), QString());
        QImageReader written(temporary);
        QCOMPARE(written.size(), QSize(8200, 8000));
        // Read at a tenth of its size, the white quarter ends at (410, 400): the point (100, 100)
        // lies inside it and (700, 700) lies in the gradient. A result that was cut short or
        // filled with one colour fails one of the two.
        written.setScaledSize(QSize(820, 800));
        const QImage seen = written.read();
        QVERIFY(near(seen.pixel(100, 100), qRgb(255, 255, 255), 4));
        QVERIFY(!near(seen.pixel(700, 700), qRgb(255, 255, 255), 40));
    }

    // Headers that lie about their components or channels are refused from what they declare,
    // before anything is decoded: at once and in little memory, where their decoders would take
    // gigabytes and tens of seconds. A second is the aim; five leave room for a loaded machine, and
    // 100 MB for what the sanitizers keep, where the decoders would take more than a gigabyte.
    void liesAboutComponentsOrChannels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        // The two uses report a refusal differently: convertImageFile throws, and readImageFile
        // returns nothing. Rows with the same data and another side check both.
        QTest::addColumn<int>("side"); // 0: converted whole, else read reduced to be looked at
        // Made once and used by two rows, like the EXR file further down.
        const QByteArray components = test::jpeg2000Codestream(QSize(6120, 6500), 4096, 255, 1);
        QTest::newRow("JPEG 2000, 4096 components subsampled 255×1, converted")
            << "scan.j2k" << components << 0;
        QTest::newRow("JPEG 2000, 4096 components subsampled 255×1, looked at")
            << "scan.j2k" << components << 4000;
        QTest::newRow("JPEG 2000, 64×64 samples subsampled 255×255, looked at")
            << "scan.j2k" << test::jpeg2000Codestream(QSize(16320, 16320), 1, 255, 255) << 20000;
        QTest::newRow("JP2 whose palette maps to 255 channels, converted")
            << "scan.jp2" << test::paletteJp2File(QSize(1000, 1000), 255) << 0;
        const QByteArray channels = test::manyChannelExrFile(QSize(6000, 6600), 3997);
        QTest::newRow("EXR, 4000 half channels, converted") << "rendu.exr" << channels << 0;
        QTest::newRow("EXR, 4000 half channels, looked at") << "rendu.exr" << channels << 4000;
        // Not a lie, but a picture whose decoder keeps 512 MB of coefficients, however reduced.
        QTest::newRow("progressive JPEG of 16000², looked at")
            << "scan.jpg" << test::progressiveGreyJpeg(QSize(16000, 16000)) << 4000;
    }
    void liesAboutComponentsOrChannels()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, side);
        // The file is written before the clock and the memory are read, so making it does not
        // count against the decoder.
        Run run(name, data);
        const qint64 pid = QCoreApplication::applicationPid();
        QVERIFY(test::ProcessMemory::resetPeak(pid));
        const qint64 before = test::ProcessMemory::of(pid, "VmRSS");
        QElapsedTimer timer;
        timer.start();
        // Stays empty if the conversion ends without throwing, and an empty value does not equal
        // the expected reason, so an unexpected success fails the comparison.
        std::optional<FailureReason> failure;
        std::optional<QImage> seen;
        if (side == 0) {
            try {
                convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
            } catch (const FileFailure& thrown) {
                failure = thrown.reason;
            }
        } else {
            seen = readImageFile(run.source, side);
        }
        const qint64 elapsed = timer.elapsed();
        // Time and memory are both taken before any comparison. The memory is that of the test's
        // own process, identified by its pid.
        const qint64 grown = test::ProcessMemory::of(pid) - before;
        if (side == 0)
            QCOMPARE(failure, FailureReason::other(FailureReason::imageUnreadable));
        else
            QCOMPARE(seen, std::nullopt);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QVERIFY2(grown < 100 * 1024 * 1024, qPrintable(QString::number(grown)));
        // A refused picture must leave no temporary, so only the source remains.
        QCOMPARE(run.entries(), QStringList{name});
    }

    // Pictures of the sizes people have, made by other programs, that Qt's readers refuse past their
    // allocation limit (grey and palette pictures, which they count as 32 bits a pixel whatever they
    // decode them into; WebP, whose reader decodes into a picture of its own) or that compress a
    // thousandfold: each converted whole, with the very pixels ImageMagick decodes from it, and
    // reduced.
    void largePicturesOfOtherPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // Just past Qt's limit (128 MB in Qt 6.4, 33.5 megapixels at 32 bits), or far past it.
        QTest::newRow("grey PNG by ImageMagick") << "plan.png" << QSize(7000, 5000);
        QTest::newRow("palette PNG by ImageMagick") << "schema.png" << QSize(7000, 5000);
        QTest::newRow("grey JPEG by ImageMagick") << "scan.jpg" << QSize(8000, 6000);
        QTest::newRow("WebP by cwebp") << "photo.webp" << QSize(7000, 4800);
        QTest::newRow("flat JPEG 2000 by opj_compress, 1 byte for 1000 and more")
            << "plan.jp2" << QSize(3000, 2000);
        // Read through a stream of a few kilobytes, a tile at a time.
        QTest::newRow("JPEG 2000 in tiles of 512² by opj_compress") << "tuiles.jp2" << QSize(3000, 2000);
    }
    void largePicturesOfOtherPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        TempTree tree;
        const QString source = tree.path(name);
        // A drawing: a light ground, a dark rectangle and a circle; a plan of two flat areas for
        // JPEG 2000.
        const QString suffix = pathExtension(name);
        // ImageMagick draws a circle from its centre to a point on its edge, here with a radius of
        // 400 pixels. The rectangle for JPEG 2000 runs from 0,0 to 1499,999 with both corners
        // included, which is exactly the upper left quarter of 3000×2000.
        const QStringList drawing =
            QStringList{"-size", QStringLiteral("%1x%2").arg(size.width()).arg(size.height())} +
            (suffix == "jp2"
                 ? QStringList{"xc:#4080c0", "-fill", "white", "-draw", "rectangle 0,0 1499,999"}
                 : QStringList{"xc:#f0e0c0", "-fill", "#c03020", "-draw", "rectangle 500,500 2000,1500",
                               "-fill", "#2060c0", "-draw", "circle 2500,1500 2500,1900"}) +
            QStringList{"-depth", "8"};
        // ImageMagick chooses the kind of PNG by the content of the picture. The colour type is
        // fixed here to get grey, and the PNG8 prefix in the next branch gets a palette.
        if (name == "plan.png") {
            QCOMPARE(test::imageMagickConvert(
                         drawing + QStringList{"-colorspace", "Gray", "-define", "png:color-type=0", source}),
                     QString());
        } else if (name == "schema.png") {
            QCOMPARE(test::imageMagickConvert(drawing + QStringList{"PNG8:" + source}), QString());
        } else if (suffix == "jpg") {
            QCOMPARE(test::imageMagickConvert(drawing +
                                              QStringList{"-colorspace", "Gray", "-quality", "90", source}),
                     QString());
        } else {
            // cwebp and opj_compress do not draw, so ImageMagick first writes the drawing without
            // compression and the other program encodes that file.
            const QString pixels = tree.path("drawing.ppm");
            QCOMPARE(test::imageMagickConvert(drawing + QStringList{pixels}), QString());
            if (suffix == "webp")
                QCOMPARE(test::otherProgram("/usr/bin/cwebp",
                                            {"-quiet", "-q", "80", "-m", "0", pixels, "-o", source}),
                         QString());
            else
                QCOMPARE(test::otherProgram(
                             "/usr/bin/opj_compress",
                             QStringList{"-i", pixels, "-o", source} +
                                 (name == "tuiles.jp2" ? QStringList{"-t", "512,512"} : QStringList())),
                         QString());
            QFile::remove(pixels);
        }
        // The size is read before any conversion, which also shows that the file made is the one
        // the row describes.
        QCOMPARE(declaredImageSize(source), std::optional<QSize>(size));
        // As raw samples the picture takes 3000 × 2000 × 3 = 18,000,000 bytes, so the file has to
        // be smaller than 18,000 bytes. Otherwise it would not test a thousandfold compression.
        if (name == "plan.jp2")
            QVERIFY(QFileInfo(source).size() * 1000 < qint64(size.width()) * size.height() * 3);

        const QString temporary = tree.path(temporaryName);
        // Why it failed, when it does: the kind and code of the failure.
        try {
            convertImageFile(source, temporary, typeOf("png"), std::nullopt);
        } catch (const FileFailure& failure) {
            QFAIL(qPrintable(QStringLiteral("failure of kind %1, code %2")
                                 .arg(int(failure.reason.kind))
                                 .arg(failure.reason.code)));
        }
        const auto pixels = test::imageMagickPixelDigest(source);
        // Must come before the comparison: if neither file could be read by ImageMagick, two empty
        // results would be equal and the test would pass.
        QVERIFY(pixels);
        QCOMPARE(test::imageMagickPixelDigest(temporary), pixels);
        QFile::remove(temporary);
        QVERIFY_THROWS_NO_EXCEPTION(convertImageFile(source, temporary, typeOf("jpg"), 2048));
        // For 7000×5000 the shorter side is 2048 × 5000 / 7000 = 1462.9, rounded to 1463. The size
        // is read without decoding the picture.
        QCOMPARE(QImageReader(temporary).size(), QSize(2048, qRound(2048.0 * size.height() / size.width())));
    }

    // A read given up on ends at once, whatever its decoder is doing: the decoder process is killed
    // with its work, in libwebp (an 80-megapixel lossless WebP, held whole however reduced), in
    // OpenJPEG (a pass over a million tile-part headers) or in libheif. The decoder is held where it is
    // once it is at work on the picture, so that the read cannot have ended before the stop: it ends
    // within a second of it and says it was stopped, its decoder gone.
    void stoppedReadEndsSoon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("side"); // the longer side it is read reduced to
        QTest::newRow("lossless WebP of 80 megapixels by cwebp")
            << "panorama.webp" << test::imageDataFile("cwebp-gradient-10000.webp") << 896;
        QTest::newRow("JPEG 2000 of a million tile-parts")
            << "scan.j2k" << test::jpeg2000ManyTilePartsCodestream(1'000'000) << 4000;
        QTest::newRow("HEIF of 7000×5000 in 4:4:4")
            << "photo.heic" << test::imageDataFile("libheif-flat-444-7000x5000.heic") << 4000;
    }
    void stoppedReadEndsSoon()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(int, side);
        Run run(name, data);
        std::stop_source stop;
        // Written by the reading thread and looked at only after read.get(), which waits for that
        // thread. Looking earlier would be a data race.
        PictureAnswer::Failure failure = PictureAnswer::Failure::none;
        // The launch policy is given because a deferred call would not start before get(), and
        // there would be no decoder to hold. The future waits for its thread when it is destroyed,
        // and what the thread refers to is declared before it, so a check that fails early does
        // not leave the thread with dangling references.
        auto read = std::async(std::launch::async,
                               [&] { return readImageFile(run.source, side, stop.get_token(), &failure); });
        std::optional<test::HeldDecoder> decoder = test::HeldDecoder::hold(run.source);
        QVERIFY2(decoder, "no decoder was seen at work on the picture");
        // The stop is passed in as a function, so the helper decides when it is requested in
        // relation to letting the decoder go, and it reports whether the read ended within the
        // second.
        const bool ended =
            decoder->stopAndLetGo([&stop] { stop.request_stop(); }, read, std::chrono::seconds(1));
        // Collected before the checks, so that the thread has ended and its failure can be read
        // whichever of them fails.
        const std::optional<QImage> seen = read.get();
        QVERIFY2(ended, "still under way a second after the stop");
        QCOMPARE(seen, std::nullopt);
        // An unreadable picture would also give no image. Only this value shows that the read
        // ended because of the stop.
        QCOMPARE(failure, PictureAnswer::Failure::stopped);
        QVERIFY(decoder->isGone());
    }

    // Large PNG files are reduced row by row as libpng reads them, with their depth, palette,
    // transparency and colour profile understood as Qt's reader understands them.
    void largePngReducedByRows_data()
    {
        QTest::addColumn<QImage>("original");
        // Sixteen bits a channel with alpha. The left half is then made fully clear, and the
        // colour space is set last, which labels the pixels without changing them.
        QImage deep = test::quadrants(2400, 1600, QImage::Format_RGBA64);
        for (int y = 0; y < deep.height(); ++y)
            for (int x = 0; x < deep.width() / 2; ++x)
                deep.setPixel(x, y, qRgba(0, 0, 0, 0));
        deep.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        QTest::newRow("16-bit RGBA, left half transparent, Display P3") << deep;
        QTest::newRow("palette") << test::quadrants(5000, 4000).convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("16-bit grey")
            << test::quadrants(3000, 3000).convertToFormat(QImage::Format_Grayscale16);
    }
    void largePngReducedByRows()
    {
        QFETCH(QImage, original);
        Run run("grand.png", test::encodedImage(original, "png"));
        // Qt's writer chooses how to store an image, so the file is checked to read back in the
        // format of the original. Without that a palette or 16-bit row could test an ordinary PNG
        // unnoticed.
        QVERIFY2(QImageReader(run.source).imageFormat() == original.format(), "not the PNG meant");
        convertImageFile(run.source, run.temporary, typeOf("png"), 480);
        const QImage result = decoded(run.temporary);
        // The three originals become 480×320, 480×384 and 480×480.
        QCOMPARE(result.size(), original.size().scaled(480, 480, Qt::KeepAspectRatio));
        // The expected value is what Qt itself finds in the source, so a file without a profile is
        // compared by the same rule as one with Display P3.
        QCOMPARE(result.colorSpace(), QImage(run.source).colorSpace());
        if (original.hasAlphaChannel()) {
            QCOMPARE(qAlpha(sample(result, 0.25, 0.5)), 0);
            QCOMPARE(qAlpha(sample(result, 0.75, 0.5)), 255);
            QVERIFY(near(sample(result, 0.75, 0.25), sample(original, 0.75, 0.25), 8));
            QVERIFY(near(sample(result, 0.75, 0.75), sample(original, 0.75, 0.75), 8));
        } else {
            // A tolerance of 8 is enough because PNG loses nothing on either side; what remains is
            // rounding in the reduction and in the change of depth.
            QVERIFY(sameQuadrants(result, original, 8));
        }
    }

    // A JPEG that ImageMagick wrote with a camera's chroma sampling (4:2:2) comes out with the very
    // pixels ImageMagick decodes from it.
    void imageMagickJpegToPng()
    {
        TempTree tree;
        const QString source = tree.path("DSC_0042.jpg");
        // The fixed seed gives the same fractal on each run, and its fine colour changes make
        // differences in how the reduced chroma is enlarged show up.
        QCOMPARE(test::imageMagickConvert({"-seed", "5", "-size", "1800x1200", "plasma:fractal",
                                           "-sampling-factor", "2x1", "-quality", "92", source}),
                 QString());
        const QString temporary = tree.path(temporaryName);
        convertImageFile(source, temporary, typeOf("png"), std::nullopt);
        QCOMPARE(test::pngcheckComplaints(temporary), QString());
        // The count is optional, so a comparison that could not be made fails here and does not
        // pass as zero differences.
        QCOMPARE(test::imageMagickDifferingPixels(source, temporary), std::optional<qint64>(0));
    }

    void transparency()
    {
        // The left half is transparent.
        QImage image = test::quadrants(96, 64, QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width() / 2; ++x)
                image.setPixel(x, y, qRgba(0, 0, 0, 0));
        // The conversion serves to get a picture of the same size without alpha. It is filled with
        // white and the original is drawn over it, so Qt's own painting gives the expected result.
        QImage onWhite = image.convertToFormat(QImage::Format_RGB32);
        onWhite.fill(Qt::white);
        QPainter(&onWhite).drawImage(0, 0, image);

        Run run("transparent.png", test::encodedImage(image, "png"));
        convertImageFile(run.source, run.temporary, typeOf("jpg"), std::nullopt);
        const QImage jpeg = decoded(run.temporary);
        QVERIFY(!jpeg.hasAlphaChannel());
        QVERIFY(sameQuadrants(jpeg, onWhite));
        save(jpeg, "transparent_to_jpeg");
        QFile::remove(run.temporary);

        // The reduced picture has to be flattened as well, and its clear half must not darken when
        // pixels are combined during scaling.
        convertImageFile(run.source, run.temporary, typeOf("jpg"), 40);
        QVERIFY(sameQuadrants(decoded(run.temporary), onWhite));
        QFile::remove(run.temporary);

        // Both of these formats can hold alpha, so the clear half has to stay clear and the other
        // half fully opaque.
        for (const char* keeping : {"png", "heic"}) {
            convertImageFile(run.source, run.temporary, typeOf(keeping), std::nullopt);
            const QImage kept = decoded(run.temporary);
            QVERIFY2(kept.hasAlphaChannel(), keeping);
            QCOMPARE(qAlpha(sample(kept, 0.25, 0.25)), 0);
            QCOMPARE(qAlpha(sample(kept, 0.75, 0.75)), 255);
            save(kept, QString("transparent_to_%1").arg(keeping));
            QFile::remove(run.temporary);
        }

        // Poppler draws on white paper unless told otherwise, so the clear half appears white
        // whether the PDF keeps the transparency or holds a flattened picture.
        convertImageFile(run.source, run.temporary, typeOf("pdf"), std::nullopt);
        const QImage page = renderedPdf(run.temporary);
        QVERIFY(sameQuadrants(page, onWhite));
        save(page, "transparent_to_pdf_rendered");
        QFile::remove(run.temporary);

        // Grey with alpha and no colour profile: flattened in sRGB.
        Run grey("grey.png", test::grayAlphaPngFile(image));
        convertImageFile(grey.source, grey.temporary, typeOf("jpg"), std::nullopt);
        const QImage flattened = decoded(grey.temporary);
        QVERIFY(near(sample(flattened, 0.25, 0.5), qRgb(255, 255, 255), 6));
        // The upper right quadrant is the green (0, 200, 0), and qGray weighs it as 200 × 16 / 32
        // = 100, so a grey of about 100 is expected on all three channels.
        QVERIFY(near(sample(flattened, 0.75, 0.25),
                     qRgb(qGray(0, 200, 0), qGray(0, 200, 0), qGray(0, 200, 0)), 12));
        save(flattened, "grey_alpha_to_jpeg");
    }

    void flattening()
    {
        // Alpha 128 over white leaves 127/255 of the white in green and blue, and red is full in
        // both layers, so the result is (255, 127, 127).
        QImage halfRed(10, 6, QImage::Format_ARGB32);
        halfRed.fill(qRgba(255, 0, 0, 128));
        const auto plain = flattenOnWhite(halfRed);
        QVERIFY(plain);
        QCOMPARE(plain->size(), halfRed.size());
        QVERIFY(!plain->hasAlphaChannel());
        // The source has no colour space, and the flattened picture is labelled sRGB. One that is
        // already set is kept, as the Adobe RGB case below checks.
        QCOMPARE(plain->colorSpace(), QColorSpace(QColorSpace::SRgb));
        QVERIFY(near(plain->pixel(3, 3), qRgb(255, 127, 127), 2));

        halfRed.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
        QCOMPARE(flattenOnWhite(halfRed)->colorSpace(), QColorSpace(QColorSpace::AdobeRgb));
        // A null image has nothing to flatten and gives an empty result, which callers have to
        // allow for.
        QCOMPARE(flattenOnWhite(QImage()), std::nullopt);
    }

    void reductions_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("maxPixelSide");
        QTest::addColumn<QSize>("expected");
        // The shorter side is rounded and not cut off: 1000 × 2048 / 3000 = 682.7 becomes 683, and
        // in the rows of 320×200, 62.5 becomes 63.
        QTest::newRow("wide jpeg") << "jpeg" << QSize(3000, 1000) << 2048 << QSize(2048, 683);
        QTest::newRow("tall png") << "png" << QSize(700, 2100) << 2048 << QSize(683, 2048);
        QTest::newRow("heic") << "heic" << QSize(320, 200) << 100 << QSize(100, 63);
        QTest::newRow("gif") << "gif" << QSize(320, 200) << 100 << QSize(100, 63);
        QTest::newRow("never enlarged") << "jpeg" << QSize(500, 400) << 2048 << QSize(500, 400);
        QTest::newRow("exactly the limit") << "png" << QSize(2048, 10) << 2048 << QSize(2048, 10);
        // A side is never reduced to nothing: the single row of this picture has to stay one pixel
        // high.
        QTest::newRow("thin line") << "png" << QSize(4000, 1) << 2048 << QSize(2048, 1);
    }
    void reductions()
    {
        QFETCH(QString, format);
        QFETCH(QSize, size);
        QFETCH(int, maxPixelSide);
        QFETCH(QSize, expected);
        const QImage original = test::quadrants(size.width(), size.height());
        Run run("big." + extensionOf(format), sourceFile(format, original));
        convertImageFile(run.source, run.temporary, typeOf("jpg"), maxPixelSide);
        const QImage result = decoded(run.temporary);
        QCOMPARE(result.size(), expected);
        // A picture one pixel high has no upper and lower quadrants to compare.
        if (size.height() > 1)
            QVERIFY(sameQuadrants(result, original));
    }

    void firstImageOnly_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        // The first image is red and the later ones are blue, so the colour in the middle tells
        // which was taken. A mix of the frames would not pass either.
        QImage red(40, 30, QImage::Format_RGB32);
        red.fill(qRgb(255, 0, 0));
        QImage blue = red;
        blue.fill(qRgb(0, 0, 255));
        QTest::newRow("animated gif") << "anime.gif" << test::gifFile({red, blue, blue});
        QTest::newRow("multi-page tiff") << "pages.tiff" << test::tiffFile({red, blue});
        QTest::newRow("animated webp") << "anime.webp" << test::animatedWebpFile({red, blue});
    }
    void firstImageOnly()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        Run run(name, data);
        convertImageFile(run.source, run.temporary, typeOf("png"), std::nullopt);
        const QImage result = decoded(run.temporary);
        QCOMPARE(result.size(), QSize(40, 30));
        QVERIFY(near(result.pixel(20, 15), qRgb(255, 0, 0), 8));
    }

    void outputTypes()
    {
        // The extension counts whatever its case, and a name without one is given the JPEG type.
        QCOMPARE(imageOutputType("/a/b/photo.JPG").mimeName, QString("image/jpeg"));
        QCOMPARE(imageOutputType("/a/b/sans extension").mimeName, QString("image/jpeg"));
        QVERIFY(platform::TypeRegistry::conforms(imageOutputType("/a/IMG.heic"), "public.heic"));

        // An extension without a known type is written as JPEG; a WebP destination as WebP.
        const QImage original = test::quadrants(32, 32);
        Run run("source.png", test::encodedImage(original, "png"));
        convertImageFile(run.source, run.temporary, typeOf("qvzx"), std::nullopt);
        QFile unknown(run.temporary);
        QVERIFY(unknown.open(QIODevice::ReadOnly));
        // JPEG files begin with these three bytes. Looking at them directly shows what was
        // written, as the temporary's name says nothing about it.
        QVERIFY(unknown.read(3) == QByteArray("\xFF\xD8\xFF"));
        unknown.close();
        QFile::remove(run.temporary);
        convertImageFile(run.source, run.temporary, typeOf("webp"), std::nullopt);
        QImageReader webp(run.temporary);
        QCOMPARE(webp.format(), QByteArray("webp"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("target");
        QTest::addColumn<FailureReason>("reason");
        // All the damaged sources share this reason, so a caller cannot tell a cut file from one
        // that was never a picture.
        const FailureReason unreadable = FailureReason::other(FailureReason::imageUnreadable);
        const QImage image = test::quadrants(120, 80);
        QTest::newRow("fake jpeg") << "fake.jpg" << QByteArray("Bonjour, je ne suis pas une image.") << "png"
                                   << unreadable;
        QTest::newRow("empty") << "empty.png" << QByteArray() << "jpg" << unreadable;
        QTest::newRow("jpeg header only")
            << "header.jpg" << QByteArray("\xFF\xD8\xFF\xE0", 4) << "png" << unreadable;
        for (const char* format : {"jpeg", "png", "gif", "webp", "tiff", "tiff-strips", "bmp", "heic"}) {
            const QByteArray whole = sourceFile(format, image);
            // A cut at 97 % leaves nearly the whole picture decodable. It is still a failure,
            // because a result with its last rows missing could otherwise pass for a good one.
            for (const double fraction : {0.5, 0.97}) {
                QTest::addRow("%s cut at %d%%", format, int(fraction * 100))
                    << "cut." + extensionOf(format) << whole.left(qsizetype(whole.size() * fraction)) << "png"
                    << unreadable;
            }
        }
        // These formats are not among those that sourceFile makes, so their data is given here
        // along with names whose extensions fit it.
        const QList<std::pair<const char*, QByteArray>> decodedElsewhere{
            {"photo.jp2", test::imageDataFile("imagemagick-quadrants.jp2")},
            {"render.exr", test::imageDataFile("imagemagick-transparent.exr")},
            {"IMG_0005.dng", test::dngFile(image, qRgb(128, 128, 128), 1)}};
        for (const auto& [file, whole] : decodedElsewhere)
            for (const double fraction : {0.3, 0.9})
                QTest::addRow("%s cut at %d%%", file, int(fraction * 100))
                    << file << whole.left(qsizetype(whole.size() * fraction)) << "png" << unreadable;
        // A raw name on other data: the camera's preview or a plain picture is never taken instead.
        QTest::newRow("tiff named as raw")
            << "IMG_0006.NEF" << test::tiffFile({image}) << "png" << unreadable;
        QTest::newRow("text named as raw")
            << "IMG_0007.cr2" << QByteArray("pas une photo") << "jpg" << unreadable;
        QTest::newRow("text named as jp2") << "x.jp2" << QByteArray("pas une photo") << "jpg" << unreadable;
        // Files that declare pictures larger than one decode may take, whatever their data.
        QTest::newRow("EXR framing 20000² around 2² of data")
            << "rendu.exr" << test::sparseExrFile(20000) << "png" << unreadable;
        const QByteArray png = test::encodedImage(image, "png");
        // A text type is known but is no image type, so it is refused even with a sound source. An
        // extension with no known type is written as JPEG instead, as outputTypes checks.
        QTest::newRow("type that holds no image")
            << "fine.png" << png << "txt" << FailureReason::other(FailureReason::imageOutputNotCreatable);
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, data);
        QFETCH(QString, target);
        QFETCH(FailureReason, reason);
        Run run(name, data);
        try {
            convertImageFile(run.source, run.temporary, typeOf(target), std::nullopt);
            // Reached only when nothing was thrown, since a conversion that succeeds is the
            // failure here. An exception of any other type is not caught and fails the row too.
            QFAIL("converted");
        } catch (const FileFailure& failure) {
            QCOMPARE(failure.reason, reason);
        }
        QCOMPARE(run.entries(), QStringList{name});
    }

    void failuresAroundTheFiles()
    {
        const QByteArray png = test::encodedImage(test::quadrants(64, 64), "png");
        // Turns a thrown FileFailure into a value so that several cases can be compared in turn.
        // An empty result means the conversion succeeded, which equals none of the expected
        // reasons.
        const auto failureOf = [](const QString& source, const QString& temporary) {
            try {
                convertImageFile(source, temporary, typeOf("jpg"), std::nullopt);
            } catch (const FileFailure& failure) {
                return std::optional<FailureReason>(failure.reason);
            }
            return std::optional<FailureReason>();
        };
        Run run("source.png", png);
        // A source that is not there has its own kind of failure, apart from one that exists but
        // cannot be read as an image.
        QCOMPARE(failureOf(run.tree.path("gone.png"), run.temporary),
                 FailureReason(FailureReason::Kind::sourceMissing));
        QCOMPARE(failureOf(run.source, run.tree.path("missing folder/" + temporaryName)),
                 FailureReason::other(FailureReason::imageOutputNotCreatable));

        // A temporary already there is never overwritten.
        run.tree.file(temporaryName, "earlier");
        QCOMPARE(failureOf(run.source, run.temporary),
                 FailureReason::other(FailureReason::imageOutputNotCreatable));
        QFile earlier(run.temporary);
        // The refusal must neither empty the earlier file nor remove it while clearing up, so its
        // content is read back in full.
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        // If it stayed, the next case would fail because the file exists and would never reach the
        // writing.
        QFile::remove(run.temporary);

        // The output cannot be written whole (the file size limit stands for a full disk).
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // By default this signal ends the process when a write goes past the limit. While it is
        // ignored, the write fails with an error that the conversion can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered, because a process without privileges can raise it again
        // up to the hard one. With 100 bytes the file can be created but not finished, which
        // separates this failure from one of creation.
        small.rlim_cur = 100;
        setrlimit(RLIMIT_FSIZE, &small);
        const auto full = failureOf(run.source, run.temporary);
        // Both settings are put back before anything is compared. A failing QCOMPARE returns at
        // once, and the rest of the run would keep the small limit.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(full, FailureReason::other(FailureReason::imageOutputNotFinalised));
        QCOMPARE(run.entries(), QStringList{"source.png"});
    }
};

// Supplies main with an application object and runs the slots. The moc output is included after it
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(ImageConversionTest)
#include "tst_image_conversion.moc"
