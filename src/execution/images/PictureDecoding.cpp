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
#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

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

// Pixel fromX of row `from` copied to pixel toX of row `to`, in an image of `bytes` bytes a pixel
// (0: a bit a pixel, the most significant first when msbFirst).
template <int bytes>
void movePixel(const uchar* from, int fromX, uchar* to, int toX, bool msbFirst)
{
    if constexpr (bytes == 0) {
        const int fromBit = msbFirst ? 7 - (fromX & 7) : fromX & 7;
        const int toBit = msbFirst ? 7 - (toX & 7) : toX & 7;
        const uchar mask = uchar(1u << toBit);
        uchar& target = to[toX >> 3];
        target = ((from[fromX >> 3] >> fromBit) & 1) != 0 ? uchar(target | mask) : uchar(target & ~mask);
    } else {
        std::memcpy(to + qsizetype(toX) * bytes, from + qsizetype(fromX) * bytes, bytes);
    }
}

// Every pixel of `image` moved into `result` as the transformation (mirror and flip first, then a
// quarter turn clockwise: the order of the EXIF orientations) places it: a row at a time without a
// turn, else in squares that stay in the processor's cache.
template <int bytes>
void moveTurned(const QImage& image, QImage& result, QImageIOHandler::Transformations transformation)
{
    const bool mirror = transformation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = transformation.testFlag(QImageIOHandler::TransformationFlip);
    const bool quarter = transformation.testFlag(QImageIOHandler::TransformationRotate90);
    const bool msbFirst = image.format() == QImage::Format_Mono;
    const int width = image.width(), height = image.height();
    if (!quarter) {
        for (int y = 0; y < height; ++y) {
            const uchar* from = image.constScanLine(flip ? height - 1 - y : y);
            uchar* to = result.scanLine(y);
            if (!mirror && bytes > 0) {
                std::memcpy(to, from, std::size_t(width) * bytes);
                continue;
            }
            for (int x = 0; x < width; ++x)
                movePixel<bytes>(from, mirror ? width - 1 - x : x, to, x, msbFirst);
        }
        return;
    }
    // Result pixel (x, y) is pixel (y, height - 1 - x) of the image mirrored and flipped.
    constexpr int square = 64;
    for (int top = 0; top < width; top += square) {
        for (int left = 0; left < height; left += square) {
            for (int y = top; y < std::min(top + square, width); ++y) {
                uchar* to = result.scanLine(y);
                const int fromX = mirror ? width - 1 - y : y;
                for (int x = left; x < std::min(left + square, height); ++x) {
                    const int turnedY = height - 1 - x;
                    movePixel<bytes>(image.constScanLine(flip ? height - 1 - turnedY : turnedY), fromX, to, x,
                                     msbFirst);
                }
            }
        }
    }
}

// The image turned as the transformation says, into an image `makeImage` makes, its colours, colour
// space and resolution kept; null when none is made.
QImage applied(const QImage& image, QImageIOHandler::Transformations transformation,
               const ImageMaker& makeImage)
{
    if (transformation == QImageIOHandler::TransformationNone || image.isNull())
        return image;
    const bool quarter = transformation.testFlag(QImageIOHandler::TransformationRotate90);
    QImage result = madeImage(makeImage, quarter ? image.size().transposed() : image.size(), image.format());
    if (result.isNull())
        return {};
    // By the bits of a pixel.
    using Move = void (*)(const QImage&, QImage&, QImageIOHandler::Transformations);
    static constexpr std::array<std::pair<int, Move>, 7> moves{{{1, &moveTurned<0>},
                                                                {8, &moveTurned<1>},
                                                                {16, &moveTurned<2>},
                                                                {24, &moveTurned<3>},
                                                                {32, &moveTurned<4>},
                                                                {64, &moveTurned<8>},
                                                                {128, &moveTurned<16>}}};
    const auto move = std::find_if(moves.begin(), moves.end(),
                                   [&image](const auto& entry) { return entry.first == image.depth(); });
    if (move == moves.end())
        return {};
    move->second(image, result, transformation);
    result.setColorTable(image.colorTable());
    result.setColorSpace(image.colorSpace());
    result.setDotsPerMeterX(quarter ? image.dotsPerMeterY() : image.dotsPerMeterX());
    result.setDotsPerMeterY(quarter ? image.dotsPerMeterX() : image.dotsPerMeterY());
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

// The image reduced to `target`, in its colour space: a small one by Qt's scaling (on the heap), a
// larger one into an image `makeImage` makes.
QImage reducedTo(const QImage& image, QSize target, const ImageMaker& makeImage)
{
    if (DecodingAllowance::bytesOf(image.size(), image.format()) <= reducedByRowsAbove)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImageReducer reducer(image.size(), target, makeImage);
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
// it is. Into the image makeImage makes, when there is one: none when it makes none.
std::optional<QImage> readWhole(QImageReader& reader, qint64 mostBytes, const ImageMaker& makeImage = {})
{
    const QSize stored = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 bytes = DecodingAllowance::bytesOf(stored, format);
    if (bytes > mostBytes)
        return std::nullopt;
    QImage image = makeImage && bytes > 0 ? makeImage(stored, format) : QImage();
    if (makeImage && bytes > 0 && image.isNull())
        return std::nullopt;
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
                            mostBytes, makeImage);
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
        return readReducedPng(input, target, makeImage);
    const auto whole = readWhole(reader, mostBytes);
    if (!whole)
        return std::nullopt;
    return reducedTo(*whole, fitted(whole->size(), *maxPixelSide), makeImage);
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
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), makeImage);
    const auto transformation = readerOrients ? reader.transformation()
                                              : transformationFor(decoded.metadata.orientation().value_or(1));
    // The picture as decoded goes once it is turned: the two are held at once, both within the
    // allowance.
    decoded.image = applied(std::exchange(decoded.image, QImage()), transformation, makeImage);
    return decoded;
}

// libheif decodes the picture whole into its own memory, then it is reduced.
std::optional<Decoded> decodeHeif(const Path& input, std::optional<int> maxPixelSide, qint64 mostBytes,
                                  const ImageMaker& makeImage)
{
    auto picture = readHeifFile(input, mostBytes);
    if (!picture)
        return std::nullopt;
    Decoded decoded{picture->image, picture->metadata};
    picture.reset();
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), makeImage);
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
                                       bool wantMetadata, qint64 mostBytes, const ImageMaker& makeImage)
{
    if (decoder == Decoder::heif)
        return decodeHeif(input, maxPixelSide, mostBytes, makeImage);
    std::optional<QImage> image;
    switch (decoder) {
    case Decoder::raw:
        image = developRawFile(input, maxPixelSide, mostBytes, makeImage);
        break;
    case Decoder::jpeg2000:
        image = readJpeg2000File(input, maxPixelSide, mostBytes, makeImage);
        break;
    case Decoder::exr:
        image = readExrFile(input, maxPixelSide, mostBytes, makeImage);
        break;
    case Decoder::qt:
    case Decoder::heif:
        break;
    }
    if (!image)
        return std::nullopt;
    // The decoders apply the orientation themselves (LibRaw) or the format has none.
    Decoded decoded{*image, wantMetadata ? ImageMetadata::read(input) : ImageMetadata()};
    image.reset();
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), makeImage);
    return decoded;
}

// `image` in an image `makeImage` made: itself when it is one (its pixels where one of `made`
// lies), else copied into one, its colours, colour space and resolution kept. Null when none is
// made.
QImage inMadeImage(const QImage& image, const ImageMaker& makeImage, const std::vector<const uchar*>& made)
{
    if (image.isNull() || std::find(made.begin(), made.end(), image.constBits()) != made.end())
        return image;
    QImage result = makeImage(image.size(), image.format());
    if (result.isNull())
        return {};
    const qsizetype row = std::min(image.bytesPerLine(), result.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(result.scanLine(y), image.constScanLine(y), std::size_t(row));
    result.setColorTable(image.colorTable());
    result.setColorSpace(image.colorSpace());
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    return result;
}

} // namespace

std::optional<DecodedPicture> decodePictureHere(const Path& input, const QString& name,
                                                std::optional<int> maxPixelSide, bool wantMetadata,
                                                qint64 mostBytes, const ImageMaker& makeImage)
{
    // The images the maker made, known by their pixels.
    std::vector<const uchar*> made;
    const ImageMaker maker =
        !makeImage ? ImageMaker() : [&made, &makeImage](QSize size, QImage::Format format) {
            QImage image = makeImage(size, format);
            if (!image.isNull())
                made.push_back(image.constBits());
            return image;
        };
    const Decoder decoder = decoderFor(input, name);
    std::optional<Decoded> decoded;
    if (decoder != Decoder::qt) {
        decoded = decodeElsewhere(decoder, input, maxPixelSide, wantMetadata, mostBytes, maker);
    } else {
        // The name the reader sees has no extension: the source's own tells it which format to try
        // first, as a name would, before the content decides.
        QImageReader reader(input, pathExtension(name).toLower().toLatin1());
        if (!reader.canRead())
            return std::nullopt;
        decoded = decodeWithQt(reader, input, maxPixelSide, wantMetadata, mostBytes, maker);
    }
    if (!decoded || decoded->image.isNull())
        return std::nullopt;
    if (makeImage) {
        decoded->image = inMadeImage(std::exchange(decoded->image, QImage()), maker, made);
        if (decoded->image.isNull())
            return std::nullopt;
    }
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
