#include "execution/images/ImageConversion.h"

#include "core/Paths.h"
#include "execution/ConversionHelpers.h"
#include "execution/FileFailure.h"
#include "execution/images/DecoderProcesses.h"
#include "execution/images/DecodingAllowance.h"
#include "execution/images/HeifCodec.h"
#include "execution/images/ImageCodecs.h"
#include "execution/images/ImageMetadata.h"
#include "execution/images/PngEncoder.h"
#include "platform/FileDescriptor.h"
#include "platform/TypeRegistry.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <cerrno>
#include <fcntl.h>
#include <future>
#include <sys/mman.h>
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
    // 1. The source, opened here, decoded in a decoder process held to what a conversion asked for
    // may take: libheif, LibRaw, OpenJPEG or OpenEXR read it when it is theirs, Qt otherwise.
    const platform::RegularFile opened = openSource(source, FailureReason::imageUnreadable);
    const auto output = outputFor(type);
    const bool keepMetadata = !maxPixelSide && output && output->holdsMetadata;
    PictureRequest request;
    request.name = lastComponent(source);
    request.maxPixelSide = maxPixelSide;
    // The metadata is read here by exiv2, as the output's is written, but for HEIF files, whose
    // metadata libheif gives with the picture: the decoder process then needs no codecs of its own
    // for the pictures Qt's readers orient themselves (JPEG).
    const bool heif = keepMetadata && isHeifFile(opened.procPath());
    request.wantMetadata = heif;
    request.mostBytes = DecodingAllowance::whenConverted;
    // While the decoder process works (or starts), the codecs are opened and the metadata read beside
    // it (here, after the decode, when no thread can be started).
    struct Kept
    {
        bool codecsLoaded = true;
        ImageMetadata metadata;
    };
    std::future<Kept> kept =
        std::async(std::launch::async | std::launch::deferred, [&opened, keepMetadata, heif] {
            Kept read;
            read.codecsLoaded = !keepMetadata || ImageCodecs::loaded() != nullptr;
            if (keepMetadata && !heif && read.codecsLoaded)
                read.metadata = ImageMetadata::read(opened.procPath());
            return read;
        });
    const PictureAnswer answer =
        DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenConverted);
    const Kept beside = kept.get();
    if (!answer.picture)
        throw FileFailure(unreadableSourceReason(source, FailureReason::imageUnreadable));

    // 2. The output.
    if (!output)
        fail(FailureReason::imageOutputNotCreatable);
    TemporaryOutput file(temporary);
    if (!file.isOpen())
        fail(FailureReason::imageOutputNotCreatable);
    // The metadata is read and written by the codecs' plug-in: never a copy silently without it.
    if (!beside.codecsLoaded)
        fail(FailureReason::imageOutputNotFinalised);

    // 3. Image 0, upright, scaled down when asked.
    QImage image = answer.picture->image;

    // 4. JPEG has no transparency: what was transparent becomes white.
    if (output->encoder == Encoder::jpeg && image.hasAlphaChannel()) {
        const auto flattened = flattenOnWhite(image);
        if (!flattened)
            fail(FailureReason::imageUnreadable);
        image = *flattened;
    }

    // 5. Encoded with the metadata that goes along.
    ImageMetadata metadata;
    if (keepMetadata)
        metadata = (heif ? answer.picture->metadata : beside.metadata).upright(image.size());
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
    return readImageFileWithin(source, maxPixelSide, 0, stop);
}

std::optional<QImage> readImageFileWithin(const Path& source, int maxPixelSide, qint64 mostPixels,
                                          const std::stop_token& stop)
{
    const auto opened = platform::RegularFile::open(source);
    if (!opened.isOpen())
        return std::nullopt;
    PictureRequest request;
    request.name = lastComponent(source);
    request.maxPixelSide = maxPixelSide;
    request.mostBytes = DecodingAllowance::whenLookedAt;
    request.mostPixels = mostPixels;
    PictureAnswer answer = DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenLookedAt, stop);
    if (!answer.picture || stop.stop_requested())
        return std::nullopt;
    return std::move(answer.picture->image);
}

std::optional<QImage> readImageData(const QByteArray& data, const QString& name, int maxPixelSide,
                                    const std::stop_token& stop)
{
    // Handed to the decoder process as a file of its own, in memory.
    const platform::FileDescriptor file(::memfd_create("quorvane-picture-data", MFD_CLOEXEC));
    if (!file.isValid())
        return std::nullopt;
    for (qsizetype written = 0; written < data.size();) {
        const ssize_t count =
            ::write(file.get(), data.constData() + written, std::size_t(data.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt;
        written += count;
    }
    PictureRequest request;
    request.name = name;
    request.maxPixelSide = maxPixelSide;
    request.mostBytes = DecodingAllowance::whenLookedAt;
    PictureAnswer answer = DecoderProcesses::ask(file.get(), request, DecodingAllowance::whenLookedAt, stop);
    if (!answer.picture || stop.stop_requested())
        return std::nullopt;
    return std::move(answer.picture->image);
}

std::optional<QSize> declaredImageSize(const Path& source)
{
    const auto opened = platform::RegularFile::open(source, O_NONBLOCK);
    if (!opened.isOpen())
        return std::nullopt;
    PictureRequest request;
    request.kind = PictureRequest::Kind::declare;
    request.name = lastComponent(source);
    request.mostBytes = DecodingAllowance::whenLookedAt;
    return DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenLookedAt).declared;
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
