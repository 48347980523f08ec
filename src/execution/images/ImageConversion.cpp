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
#include <condition_variable>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sys/mman.h>
#include <system_error>
#include <thread>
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

// The XMP packet one JPEG segment holds: 65,533 bytes less its namespace's name.
constexpr qsizetype mostJpegXmpBytes = 65'533 - 29;

// The run's stop check, asked every 20 ms while the conversion lasts, as the stop token the decoder
// process takes: a stop kills the decoder whatever it is doing.
class StopWatch
{
public:
    explicit StopWatch(const StopCheck& shouldStop)
        : m_shouldStop(shouldStop)
    {
        if (!shouldStop)
            return;
        try {
            m_asking = std::jthread([this](const std::stop_token& ended) {
                std::mutex mutex;
                std::condition_variable_any wake;
                std::unique_lock lock(mutex);
                while (!ended.stop_requested()) {
                    if (m_shouldStop()) {
                        m_stop.request_stop();
                        return;
                    }
                    wake.wait_for(lock, ended, std::chrono::milliseconds(20), [] { return false; });
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the stop is asked between the steps only.
        }
    }

    // None that a stop can reach when no thread watches: the decoder's deadline then ends the wait.
    std::stop_token token() const { return m_asking.joinable() ? m_stop.get_token() : std::stop_token(); }

    // Throws FileFailure(stopped) once the stop came.
    void throwIfStopped()
    {
        if (m_shouldStop && !m_stop.stop_requested() && m_shouldStop())
            m_stop.request_stop();
        if (m_stop.stop_requested())
            throw FileFailure(FailureReason::Kind::stopped);
    }

private:
    StopCheck m_shouldStop;
    std::stop_source m_stop;
    std::jthread m_asking; // last: ends first, before what it uses
};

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
                      std::optional<int> maxPixelSide, const StopCheck& shouldStop)
{
    // 1. The source, opened here, decoded in a decoder process held to what a conversion asked for
    // may take: libheif, LibRaw, OpenJPEG or OpenEXR read it when it is theirs, Qt otherwise. The
    // metadata to keep is read there too, and comes back bounded and upright (forOutput): this
    // process parses nothing of the source.
    const platform::RegularFile opened = openSource(source, FailureReason::imageUnreadable);
    const auto output = outputFor(type);
    const bool keepMetadata = !maxPixelSide && output && output->holdsMetadata;
    PictureRequest request;
    request.name = lastComponent(source);
    request.maxPixelSide = maxPixelSide;
    request.wantMetadata = keepMetadata;
    request.mostBytes = DecodingAllowance::whenConverted;
    // The codecs that write the metadata are opened while the decoder process works (or starts);
    // here, after the decode, when no thread can be started.
    std::future<bool> codecsLoaded = std::async(std::launch::async | std::launch::deferred, [keepMetadata] {
        return !keepMetadata || ImageCodecs::loaded() != nullptr;
    });
    StopWatch stop(shouldStop);
    const PictureAnswer answer =
        DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenConverted, stop.token());
    const bool canWriteMetadata = codecsLoaded.get();
    stop.throwIfStopped();
    if (answer.failure == PictureAnswer::Failure::noDecoder)
        fail(FailureReason::noPictureDecoder);
    // The metadata is written by the codecs' plug-in: never a copy silently without it.
    if (!canWriteMetadata)
        fail(FailureReason::imageOutputNotFinalised);
    if (!answer.picture)
        throw FileFailure(unreadableSourceReason(source, FailureReason::imageUnreadable));

    // 2. The output.
    if (!output)
        fail(FailureReason::imageOutputNotCreatable);
    TemporaryOutput file(temporary);
    if (!file.isOpen())
        fail(FailureReason::imageOutputNotCreatable);

    // 3. Image 0, upright, scaled down when asked.
    QImage image = answer.picture->image;

    // 4. JPEG has no transparency: what was transparent becomes white.
    if (output->encoder == Encoder::jpeg && image.hasAlphaChannel()) {
        const auto flattened = flattenOnWhite(image);
        if (!flattened)
            fail(FailureReason::imageUnreadable);
        image = *flattened;
    }

    // 5. Encoded with the metadata that goes along, as the decoder process made it ready.
    ImageMetadata metadata;
    if (keepMetadata)
        metadata = answer.picture->metadata;
    // One JPEG segment holds the XMP packet: a larger one is left behind rather than fail the copy.
    if (output->encoder == Encoder::jpeg && metadata.xmp.size() > mostJpegXmpBytes)
        metadata.xmp.clear();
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
    stop.throwIfStopped();

    // 6. Written whole, or removed.
    if (!file.complete(*pieces))
        fail(FailureReason::imageOutputNotFinalised);
}

std::optional<QImage> readImageFile(const Path& source, int maxPixelSide, const std::stop_token& stop,
                                    PictureAnswer::Failure* failure)
{
    return readImageFileWithin(source, maxPixelSide, 0, stop, failure);
}

std::optional<QImage> readImageFileWithin(const Path& source, int maxPixelSide, qint64 mostPixels,
                                          const std::stop_token& stop, PictureAnswer::Failure* failure)
{
    PictureAnswer::Failure ignored = PictureAnswer::Failure::none;
    PictureAnswer::Failure& why = failure != nullptr ? *failure : ignored;
    why = PictureAnswer::Failure::unreadable;
    const auto opened = platform::RegularFile::open(source);
    if (!opened.isOpen())
        return std::nullopt;
    PictureRequest request;
    request.name = lastComponent(source);
    request.maxPixelSide = maxPixelSide;
    request.mostBytes = DecodingAllowance::whenLookedAt;
    request.mostPixels = mostPixels;
    PictureAnswer answer = DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenLookedAt, stop);
    why = stop.stop_requested() ? PictureAnswer::Failure::stopped : answer.failure;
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

std::optional<QSize> declaredImageSize(const Path& source, const std::stop_token& stop)
{
    const auto opened = platform::RegularFile::open(source, O_NONBLOCK);
    if (!opened.isOpen())
        return std::nullopt;
    PictureRequest request;
    request.kind = PictureRequest::Kind::declare;
    request.name = lastComponent(source);
    request.mostBytes = DecodingAllowance::whenLookedAt;
    const PictureAnswer answer =
        DecoderProcesses::ask(opened.fd(), request, DecodingAllowance::whenLookedAt, stop);
    return answer.failure == PictureAnswer::Failure::none ? answer.declared : std::nullopt;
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
