#include "execution/images/ImageConversion.h"

#include "core/Paths.h"
#include "execution/ConversionHelpers.h"
#include "execution/FileFailure.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/ExrCodec.h"
#include "execution/images/HeifCodec.h"
#include "execution/images/ImageCodecs.h"
#include "execution/images/ImageDataChecks.h"
#include "execution/images/ImageMetadata.h"
#include "execution/images/ImageReducer.h"
#include "execution/images/Jpeg2000Codec.h"
#include "execution/images/PngEncoder.h"
#include "execution/images/RawCodec.h"
#include "execution/images/ReducedPng.h"
#include "execution/images/StoppableFile.h"
#include "execution/images/WebpReading.h"
#include "platform/FileDescriptor.h"
#include "platform/TypeRegistry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quorvane {

using platform::TypeRegistry;
using platform::UniformType;

namespace {

enum class Encoder
{
    jpeg,
    png,
    heic,
    pdf,
    qt
};

struct Output
{
    Encoder encoder = Encoder::jpeg;
    QByteArray qtFormat; // for Encoder::qt
    bool holdsMetadata = false;
};

// The encoder for an output type; none for a type no encoder writes.
std::optional<Output> outputFor(const UniformType& type)
{
    if (type.dynamic || type.mimeName.isEmpty())
        return Output{Encoder::jpeg, {}, true};
    if (TypeRegistry::conforms(type, QStringLiteral("public.jpeg")))
        return Output{Encoder::jpeg, {}, true};
    if (TypeRegistry::conforms(type, QStringLiteral("public.png")))
        return Output{Encoder::png, {}, true};
    if (TypeRegistry::conforms(type, QStringLiteral("public.heic")))
        return Output{Encoder::heic, {}, true};
    if (TypeRegistry::conforms(type, QStringLiteral("com.adobe.pdf")))
        return Output{Encoder::pdf, {}, false};
    const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.mimeName.toLatin1());
    if (formats.isEmpty())
        return std::nullopt;
    const QByteArray format = formats.first();
    return Output{Encoder::qt, format, format == "webp" || format == "tiff" || format == "tif"};
}

// The step's output file, created exclusively; removed again unless the step completes.
class TemporaryOutput
{
public:
    explicit TemporaryOutput(const Path& path)
        : m_path(QFile::encodeName(path))
        , m_fd(::open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666))
        , m_created(m_fd.isValid())
    {
    }
    ~TemporaryOutput()
    {
        if (m_created && !m_complete)
            ::unlink(m_path.constData());
    }
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    bool isOpen() const { return m_fd.isValid(); }

    // Writes the whole output, its pieces one after the other, and closes the file.
    bool complete(const QByteArrayList& pieces)
    {
        for (const QByteArray& data : pieces) {
            qsizetype written = 0;
            while (written < data.size()) {
                const ssize_t n = ::write(m_fd.get(), data.constData() + written,
                                          static_cast<size_t>(data.size() - written));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return false;
                written += n;
            }
        }
        if (m_fd.close())
            return false;
        m_complete = true;
        return true;
    }

private:
    QByteArray m_path;
    platform::FileDescriptor m_fd;
    bool m_created = false;
    bool m_complete = false;
};

[[noreturn]] void fail(int code)
{
    throw FileFailure(FailureReason::other(code));
}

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

// The image reduced to `target`, in its colour space; a null image once the stop token is triggered
// (looked at between two bands of rows).
QImage reducedTo(const QImage& image, QSize target, const std::stop_token& stop = {})
{
    if (DecodingAllowance::bytesOf(image.size(), image.format()) <= reducedByRowsAbove)
        return image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ImageReducer reducer(image.size(), target);
    constexpr int band = 64;
    for (int y = 0; y < image.height(); y += band) {
        if (stop.stop_requested())
            return {};
        reducer.addRows(y, image.copy(0, y, image.width(), std::min(band, image.height() - y)));
    }
    return reducer.result(image.colorSpace());
}

// Image 0 decoded whole by Qt's reader, when it takes at most mostBytes. Qt's readers refuse on
// their own what takes more than QImageReader::allocationLimit(), counting every pixel as 32 bits
// at least (QImageIOHandler::allocateImage) even where they decode grey or palette pictures into a
// byte a pixel: a larger picture that the read allows is decoded into an image made here (the
// readers fill an image of the right size and format as it is), which leaves the process's limit as
// it is.
std::optional<QImage> readWhole(QImageReader& reader, qint64 mostBytes)
{
    const QSize stored = reader.size();
    const QImage::Format format = reader.imageFormat();
    const qint64 bytes = DecodingAllowance::bytesOf(stored, format);
    if (bytes > mostBytes)
        return std::nullopt;
    QImage image;
    const qint64 qtLimit = qint64(QImageReader::allocationLimit()) << 20;
    const bool narrow = bytes >= 0 && QImage::toPixelFormat(format).bitsPerPixel() < 32;
    const qint64 qtBytes = narrow ? DecodingAllowance::bytesOf(stored, QImage::Format_RGB32) : bytes;
    if (qtLimit > 0 && qtBytes > qtLimit) {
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
// and then reduced. The rows, WebP's pieces and the reduction end once the stop token is triggered.
std::optional<QImage> readWithQt(QImageReader& reader, const Path& input, std::optional<int> maxPixelSide,
                                 qint64 mostBytes, const std::stop_token& stop = {})
{
    const QSize stored = reader.size();
    const bool asStored = !maxPixelSide || !stored.isValid() || fitted(stored, *maxPixelSide) == stored;
    const QByteArray content = QImageReader::imageFormat(input);
    if (content == "webp")
        return readWebpFile(input, asStored ? std::nullopt : std::optional(fitted(stored, *maxPixelSide)),
                            mostBytes, stop);
    if (asStored) {
        // libjpeg's coefficients of a progressive picture are held beside the picture it decodes.
        return readWhole(reader, content == "jpeg"
                                     ? mostBytes - std::max<qint64>(jpegFileCoefficientBytes(input), 0)
                                     : mostBytes);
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
        return readReducedPng(input, target, stop);
    const auto whole = readWhole(reader, mostBytes);
    if (!whole)
        return std::nullopt;
    return reducedTo(*whole, fitted(whole->size(), *maxPixelSide), stop);
}

struct Decoded
{
    QImage image;
    ImageMetadata metadata;
};

// Image 0 of a file Qt reads, upright and reduced when asked; its metadata when asked.
std::optional<Decoded> decodeWithQt(QImageReader& reader, const Path& input, std::optional<int> maxPixelSide,
                                    bool wantMetadata, qint64 mostBytes, const std::stop_token& stop = {})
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
    const auto image = readWithQt(reader, input, maxPixelSide, mostBytes, stop);
    if (!image)
        return std::nullopt;
    decoded.image = *image;
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), stop);
    const auto transformation = readerOrients ? reader.transformation()
                                              : transformationFor(decoded.metadata.orientation().value_or(1));
    decoded.image = applied(decoded.image, transformation);
    return decoded;
}

// libheif decodes the picture whole, looking at no stop: only its reduction ends once the stop token
// is triggered.
std::optional<Decoded> decodeHeif(const Path& input, std::optional<int> maxPixelSide, qint64 mostBytes,
                                  const std::stop_token& stop)
{
    auto picture = readHeifFile(input, mostBytes);
    if (!picture)
        return std::nullopt;
    Decoded decoded{picture->image, picture->metadata};
    if (maxPixelSide && fitted(decoded.image.size(), *maxPixelSide) != decoded.image.size())
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), stop);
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

// The picture decoded by the codecs' plug-in, and reduced; the decoding (but libheif's) and the
// reduction end once the stop token is triggered.
std::optional<Decoded> decodeElsewhere(Decoder decoder, const Path& input, std::optional<int> maxPixelSide,
                                       bool wantMetadata, qint64 mostBytes, const std::stop_token& stop = {})
{
    if (decoder == Decoder::heif)
        return decodeHeif(input, maxPixelSide, mostBytes, stop);
    std::optional<QImage> image;
    switch (decoder) {
    case Decoder::raw:
        image = developRawFile(input, maxPixelSide, mostBytes, stop);
        break;
    case Decoder::jpeg2000:
        image = readJpeg2000File(input, maxPixelSide, mostBytes, stop);
        break;
    case Decoder::exr:
        image = readExrFile(input, maxPixelSide, mostBytes, stop);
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
        decoded.image = reducedTo(decoded.image, fitted(decoded.image.size(), *maxPixelSide), stop);
    return decoded;
}

// The image in a format Qt writes (JPEG, WebP, TIFF, …) with the metadata written in.
std::optional<QByteArray> encodeWithQt(const QImage& image, const QByteArray& format,
                                       const ImageMetadata& metadata)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(imageQuality);
    if (!writer.write(image) || data.isEmpty())
        return std::nullopt;
    return metadata.embeddedIn(data);
}

// One page the size of the image at its resolution (72 pixels per inch when it declares none),
// the image filling it.
std::optional<QByteArray> encodePdf(const QImage& image)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Quorvane"));
    const auto pointsPerPixel = [](int dotsPerMeter) {
        return dotsPerMeter > 0 ? 72.0 / (dotsPerMeter * 0.0254) : 1.0;
    };
    QSizeF page(image.width() * pointsPerPixel(image.dotsPerMeterX()),
                image.height() * pointsPerPixel(image.dotsPerMeterY()));
    // PDF readers accept pages up to 200 inches a side.
    const double largest = std::max(page.width(), page.height());
    if (largest > 14400.0)
        page *= 14400.0 / largest;
    if (!writer.setPageSize(QPageSize(page, QPageSize::Point, QString(), QPageSize::ExactMatch)))
        return std::nullopt;
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    QPainter painter;
    if (!painter.begin(&writer))
        return std::nullopt;
    painter.drawImage(QRectF(0, 0, writer.width(), writer.height()), image);
    if (!painter.end() || data.isEmpty())
        return std::nullopt;
    return data;
}

} // namespace

UniformType imageOutputType(const Path& destination)
{
    const QString extension = pathExtension(lastComponent(destination)).toLower();
    return TypeRegistry::dataTypeForExtension(extension).value_or(
        UniformType{QStringLiteral("image/jpeg"), false});
}

void convertImageFile(const Path& source, const Path& temporary, const UniformType& type,
                      std::optional<int> maxPixelSide)
{
    // 1. The source, read by libheif, LibRaw, OpenJPEG or OpenEXR when it is theirs, and by Qt
    // otherwise. Every reader reads the one file opened here, whatever takes the source's name.
    const platform::RegularFile opened = openSource(source, FailureReason::imageUnreadable);
    const Path input = opened.procPath();
    const Decoder decoder = decoderFor(input, source);
    QImageReader reader;
    if (decoder == Decoder::qt) {
        reader.setFileName(input);
        // The name the reader sees has no extension: the source's own tells it which format to try
        // first, as a name would, before the content decides.
        reader.setFormat(pathExtension(lastComponent(source)).toLower().toLatin1());
        if (!reader.canRead())
            throw FileFailure(unreadableSourceReason(source, FailureReason::imageUnreadable));
    }

    // 2. The output.
    const auto output = outputFor(type);
    if (!output)
        fail(FailureReason::imageOutputNotCreatable);
    TemporaryOutput file(temporary);
    if (!file.isOpen())
        fail(FailureReason::imageOutputNotCreatable);

    // 3. Image 0, upright, scaled down when asked.
    const bool keepMetadata = !maxPixelSide && output->holdsMetadata;
    // The metadata is read and written by the codecs' plug-in: never a copy silently without it.
    if (keepMetadata && ImageCodecs::loaded() == nullptr)
        fail(FailureReason::imageOutputNotFinalised);
    // Large photographs are converted whole, within what one decode may take.
    const qint64 mostBytes = DecodingAllowance::whenConverted;
    const auto decoded = decoder == Decoder::qt
                             ? decodeWithQt(reader, input, maxPixelSide, keepMetadata, mostBytes)
                             : decodeElsewhere(decoder, input, maxPixelSide, keepMetadata, mostBytes);
    if (!decoded)
        throw FileFailure(unreadableSourceReason(source, FailureReason::imageUnreadable));
    QImage image = decoded->image;

    // 4. JPEG has no transparency: what was transparent becomes white.
    if (output->encoder == Encoder::jpeg && image.hasAlphaChannel()) {
        const auto flattened = flattenOnWhite(image);
        if (!flattened)
            fail(FailureReason::imageUnreadable);
        image = *flattened;
    }

    // 5. Encoded with the metadata that goes along.
    const ImageMetadata metadata = keepMetadata ? decoded->metadata.upright(image.size()) : ImageMetadata();
    std::optional<QByteArray> encoded;
    std::optional<QByteArrayList> pieces;
    switch (output->encoder) {
    case Encoder::jpeg:
        encoded = encodeWithQt(image, "jpeg", metadata);
        break;
    case Encoder::png:
        pieces = encodePngPieces(image, metadata);
        break;
    case Encoder::qt:
        encoded = encodeWithQt(image, output->qtFormat, metadata);
        break;
    case Encoder::heic:
        encoded = encodeHeif(image, metadata, imageQuality);
        break;
    case Encoder::pdf:
        encoded = encodePdf(image);
        break;
    }
    if (encoded)
        pieces = QByteArrayList{*encoded};
    if (!pieces)
        fail(FailureReason::imageOutputNotFinalised);

    // 6. Written whole, or removed.
    if (!file.complete(*pieces))
        fail(FailureReason::imageOutputNotFinalised);
}

std::optional<QImage> readImageFile(const Path& source, int maxPixelSide, const std::stop_token& stop)
{
    const auto opened = platform::RegularFile::open(source);
    if (!opened.isOpen())
        return std::nullopt;
    const Path input = opened.procPath();
    const Decoder decoder = decoderFor(input, source);
    const qint64 mostBytes = DecodingAllowance::whenLookedAt;
    std::optional<Decoded> decoded;
    if (decoder != Decoder::qt) {
        decoded = decodeElsewhere(decoder, input, maxPixelSide, false, mostBytes, stop);
    } else {
        // Qt's readers read through a file that fails once stopped, unbuffered so that each of their
        // reads looks: they give up at their next read (the JPEG reader ends the picture there,
        // grey, which is not kept).
        StoppableFile file(input, stop);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return std::nullopt;
        QImageReader reader(&file, pathExtension(lastComponent(source)).toLower().toLatin1());
        if (!reader.canRead())
            return std::nullopt;
        decoded = decodeWithQt(reader, input, maxPixelSide, false, mostBytes, stop);
    }
    if (!decoded || stop.stop_requested())
        return std::nullopt;
    return decoded->image;
}

std::optional<QSize> declaredImageSize(const Path& source)
{
    const auto opened = platform::RegularFile::open(source, O_NONBLOCK);
    if (!opened.isOpen())
        return std::nullopt;
    const Path input = opened.procPath();
    std::optional<QSize> size;
    switch (decoderFor(input, source)) {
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
        QImageReader reader(input, pathExtension(lastComponent(source)).toLower().toLatin1());
        if (reader.canRead())
            size = reader.size();
        break;
    }
    }
    return size && !size->isEmpty() ? size : std::nullopt;
}

std::optional<QImage> flattenOnWhite(const QImage& image)
{
    if (image.isNull())
        return std::nullopt;
    QList<QColorSpace> candidates;
    if (image.colorSpace().isValid())
        candidates.append(image.colorSpace());
    candidates.append(QColorSpace(QColorSpace::SRgb));
    for (const QColorSpace& space : candidates) {
        QImage canvas(image.size(), QImage::Format_RGB32);
        if (canvas.isNull())
            continue;
        canvas.setColorSpace(space);
        canvas.setDotsPerMeterX(image.dotsPerMeterX());
        canvas.setDotsPerMeterY(image.dotsPerMeterY());
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.drawImage(QRect(QPoint(0, 0), image.size()), image);
        painter.end();
        return canvas;
    }
    return std::nullopt;
}

} // namespace quorvane
