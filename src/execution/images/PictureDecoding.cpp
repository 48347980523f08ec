#include "execution/images/PictureDecoding.h"

#include "core/Paths.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/ExrCodec.h"
#include "execution/images/HeifCodec.h"
#include "execution/images/ImageCodecs.h"
#include "execution/images/ImageDataChecks.h"
#include "execution/images/ImageReducer.h"
#include "execution/images/Jpeg2000Codec.h"
#include "execution/images/RawCodec.h"
#include "execution/images/ReducedPng.h"
#include "execution/images/WebpReading.h"
#include "platform/TypeRegistry.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>

namespace quorvane {

using platform::TypeRegistry;

namespace {

// The transformation an EXIF orientation (1 to 8) stands for, as Qt's readers report it.
QImageIOHandler::Transformations transformationFor(int orientation)
{
    switch (orientation) {
    case 2:
        return QImageIOHandler::TransformationMirror;
    case 3:
        return QImageIOHandler::TransformationRotate180;
    case 4:
        return QImageIOHandler::TransformationFlip;
    case 5:
        return QImageIOHandler::TransformationFlipAndRotate90;
    case 6:
        return QImageIOHandler::TransformationRotate90;
    case 7:
        return QImageIOHandler::TransformationMirrorAndRotate90;
    case 8:
        return QImageIOHandler::TransformationRotate270;
    default:
        return QImageIOHandler::TransformationNone;
    }
}

// Mirror and flip first, then a quarter turn clockwise: the order of the EXIF orientations.
QImage applied(const QImage& image, QImageIOHandler::Transformations transformation)
{
    if (transformation == QImageIOHandler::TransformationNone)
        return image;
    if (transformation == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    QImage result = image;
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        result = result.mirrored(mirror, flip);
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        result = result.transformed(QTransform().rotate(90));
    return result;
}

// ImageReducer::fitted, the one rounding of every reduced size.
QSize fitted(QSize size, int maxPixelSide)
{
    return ImageReducer::fitted(size, maxPixelSide);
}

// A picture of more bytes than this decoded is reduced a band of rows at a time (ImageReducer)
// rather than by QImage::scaled, which copies the whole of it into another format first.
constexpr qint64 reducedByRowsAbove = qint64(16) << 20;

// The image reduced to `target`, in its colour space.
QImage reducedTo(const QImage& image, QSize target)
{
    if (DecodingAllowance::bytesOf(image.size(), image.format()) <= reducedByRowsAbove)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImageReducer reducer(image.size(), target);
    constexpr int band = 64;
    for (int y = 0; y < image.height(); y += band) {
        reducer.addRows(y, image.copy(0, y, image.width(), std::min(band, image.height() - y)));
    }
    return reducer.result(image.colorSpace());
}

// Image 0 decoded whole by Qt's reader, when it takes at most mostBytes. Qt's readers refuse on
// their own what takes more than QImageReader::allocationLimit(), counting every pixel as 32 bits
// at least (QImageIOHandler::allocateImage) even where they decode grey or palette pictures into a
// byte a pixel: a larger picture that the read allows is decoded into an image made here (the
// readers fill an image of the right size and format as it is), which leaves the process's limit as
// it is. Into the image makeImage gives, when it gives one.
std::optional<QImage> readWhole(QImageReader& reader, qint64 mostBytes, const ImageMaker& makeImage = {})
{
    const QSize stored = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 bytes = DecodingAllowance::bytesOf(stored, format);
    if (bytes > mostBytes)
        return std::nullopt;
    QImage image = makeImage && bytes > 0 ? makeImage(stored, format) : QImage();
    const qint64 qtLimit = qint64(QImageReader::allocationLimit()) << 20;
    const bool narrow = bytes >= 0 && QImage::toPixelFormat(format).bitsPerPixel() < 32;
    const qint64 qtBytes = narrow ? DecodingAllowance::bytesOf(stored, QImage::Format_RGB32) : bytes;
    if (image.isNull() && qtLimit > 0 && qtBytes > qtLimit) {
        image = QImage(stored, format);
        if (image.isNull())
            return std::nullopt;
    }
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    return image;
}

// Image 0 of a file Qt reads, reduced to fit maxPixelSide when asked: decoded reduced by the
// readers that can (JPEG), row by row when the file is a large PNG, else whole (within mostBytes)
// and then reduced.
std::optional<QImage> readWithQt(QImageReader& reader, const Path& input, std::optional<int> maxPixelSide,
                                 qint64 mostBytes, const ImageMaker& makeImage)
{
    const QSize stored = reader.size();
    const bool asStored = !maxPixelSide || !stored.isValid() || fitted(stored, *maxPixelSide) == stored;
    const QByteArray content = QImageReader::imageFormat(input);
    if (content == "webp")
        return readWebpFile(input, asStored ? std::nullopt : std::optional(fitted(stored, *maxPixelSide)),
                            mostBytes);
    if (asStored) {
        // libjpeg's coefficients of a progressive picture are held beside the picture it decodes.
        return readWhole(reader,
                         content == "jpeg" ? mostBytes - std::max<qint64>(jpegFileCoefficientBytes(input), 0)
                                           : mostBytes,
                         makeImage);
    }
    const QSize target = fitted(stored, *maxPixelSide);
    // Qt's JPEG reader decodes reduced (libjpeg's scaled decoding, to an eighth of each side at the
    // most, then Qt's scaling); the others that take a scaled size decode the whole picture first.
    if (content == "jpeg") {
        const QSize eighth((stored.width() + 7) / 8, (stored.height() + 7) / 8);
        const QSize decoded = target.width() * 2 > eighth.width() ? target * 2 : eighth;
        const qint64 bytes = DecodingAllowance::plus(
            jpegFileCoefficientBytes(input),
            DecodingAllowance::plus(DecodingAllowance::bytesOf(decoded, QImage::Format_RGB32),
                                    DecodingAllowance::bytesOf(target, QImage::Format_RGB32)));
        if (bytes > mostBytes)
            return std::nullopt;
    }
    if (content == "jpeg" || DecodingAllowance::bytesOf(stored, reader.imageFormat()) <= reducedByRowsAbove) {
        reader.setScaledSize(target);
        const QImage image = reader.read();
        return image.isNull() ? std::nullopt : std::optional(image);
    }
    if (content == "png" && !isInterlacedPng(input))
        return readReducedPng(input, target);
    const auto whole = readWhole(reader, mostBytes);
    if (!whole)
        return std::nullopt;
    return reducedTo(*whole, fitted(whole->size(), *maxPixelSide));
}

struct Decoded
{
    QImage image;
    ImageMetadata metadata;
};

// Image 0 of a file Qt reads, upright and reduced when asked; its metadata when asked.
std::optional<Decoded> decodeWithQt(QImageReader& reader, const Path& input, std::optional<int> maxPixelSide,
                                    bool wantMetadata, qint64 mostBytes, const ImageMaker& makeImage)
{
    if (!imageFileIsComplete(input, reader.format()))
        return std::nullopt;
    Decoded decoded;
    const bool readerOrients = reader.supportsOption(QImageIOHandler::ImageTransformation);
    if (wantMetadata || !readerOrients) {
        // Without the codecs the orientation the reader leaves to the metadata is unknown: the
        // image would come out turned.
        if (ImageCodecs::loaded() == nullptr)
            return std::nullopt;
        decoded.metadata = ImageMetadata::read(input);
    }
    reader.setAutoTransform(false);
    const auto image = readWithQt(reader, input, maxPixelSide, mostBytes, makeImage);
    if (!image)
        return std::nullopt;
    decoded.image = *image;
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide));
    const auto transformation = readerOrients ? reader.transformation()
                                              : transformationFor(decoded.metadata.orientation().value_or(1));
    decoded.image = applied(decoded.image, transformation);
    return decoded;
}

// libheif decodes the picture whole, then it is reduced.
std::optional<Decoded> decodeHeif(const Path& input, std::optional<int> maxPixelSide, qint64 mostBytes)
{
    auto picture = readHeifFile(input, mostBytes);
    if (!picture)
        return std::nullopt;
    Decoded decoded{picture->image, picture->metadata};
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide));
    return decoded;
}

// Where the pixels of a source come from: the file's content (read at `input`) decides, except for
// camera raw files, which are TIFF files to Qt (whose reader would take their small preview) and
// are known by the source's name.
enum class Decoder
{
    qt,
    heif,
    raw,
    jpeg2000,
    exr
};

Decoder decoderFor(const Path& input, const Path& source)
{
    if (isHeifFile(input))
        return Decoder::heif;
    const auto type = TypeRegistry::dataTypeForExtension(pathExtension(lastComponent(source)));
    if (type && TypeRegistry::conforms(*type, QStringLiteral("public.camera-raw-image")))
        return Decoder::raw;
    if (isJpeg2000File(input))
        return Decoder::jpeg2000;
    if (isExrFile(input))
        return Decoder::exr;
    return Decoder::qt;
}

// The picture decoded by the codecs' plug-in, and reduced.
std::optional<Decoded> decodeElsewhere(Decoder decoder, const Path& input, std::optional<int> maxPixelSide,
                                       bool wantMetadata, qint64 mostBytes)
{
    if (decoder == Decoder::heif)
        return decodeHeif(input, maxPixelSide, mostBytes);
    std::optional<QImage> image;
    switch (decoder) {
    case Decoder::raw:
        image = developRawFile(input, maxPixelSide, mostBytes);
        break;
    case Decoder::jpeg2000:
        image = readJpeg2000File(input, maxPixelSide, mostBytes);
        break;
    case Decoder::exr:
        image = readExrFile(input, maxPixelSide, mostBytes);
        break;
    case Decoder::qt:
    case Decoder::heif:
        break;
    }
    if (!image)
        return std::nullopt;
    // The decoders apply the orientation themselves (LibRaw) or the format has none.
    Decoded decoded{*image, wantMetadata ? ImageMetadata::read(input) : ImageMetadata()};
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide));
    return decoded;
}

} // namespace

std::optional<DecodedPicture> decodePictureHere(const Path& input, const QString& name,
                                                std::optional<int> maxPixelSide, bool wantMetadata,
                                                qint64 mostBytes, const ImageMaker& makeImage)
{
    const Decoder decoder = decoderFor(input, name);
    std::optional<Decoded> decoded;
    if (decoder != Decoder::qt) {
        decoded = decodeElsewhere(decoder, input, maxPixelSide, wantMetadata, mostBytes);
    } else {
        // The name the reader sees has no extension: the source's own tells it which format to try
        // first, as a name would, before the content decides.
        QImageReader reader(input, pathExtension(name).toLower().toLatin1());
        if (!reader.canRead())
            return std::nullopt;
        decoded = decodeWithQt(reader, input, maxPixelSide, wantMetadata, mostBytes, makeImage);
    }
    if (!decoded)
        return std::nullopt;
    return DecodedPicture{decoded->image, decoded->metadata};
}

std::optional<QSize> declaredPictureSizeHere(const Path& input, const QString& name)
{
    std::optional<QSize> size;
    switch (decoderFor(input, name)) {
    case Decoder::heif:
        size = heifFileSize(input);
        break;
    case Decoder::raw:
        size = rawFileSize(input);
        break;
    case Decoder::jpeg2000:
        size = jpeg2000FileSize(input);
        break;
    case Decoder::exr:
        size = exrFileSize(input);
        break;
    case Decoder::qt: {
        QImageReader reader(input, pathExtension(name).toLower().toLatin1());
        if (reader.canRead())
            size = reader.size();
        break;
    }
    }
    return size && !size->isEmpty() ? size : std::nullopt;
}

} // namespace quorvane
