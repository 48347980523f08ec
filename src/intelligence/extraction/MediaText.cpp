#include "intelligence/extraction/MediaText.h"

#include "execution/images/ImageConversion.h"
#include "platform/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTransform>
#include <QUrl>
#include <algorithm>
#include <cld2/public/compact_lang_det.h>
#include <cmath>
#include <memory>
#include <sys/stat.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace quorvane {

namespace {

constexpr int largestFrameSide = 896;

struct FormatCloser
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecCloser
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// The first video stream that is not a cover picture.
AVStream* videoStream(AVFormatContext* context)
{
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return stream;
    }
    return nullptr;
}

// When the frame is taken, in seconds.
double frameTime(const AVFormatContext* context, const AVStream* stream)
{
    double seconds = -1;
    if (context->duration > 0)
        seconds = double(context->duration) / AV_TIME_BASE;
    else if (stream->duration > 0)
        seconds = double(stream->duration) * av_q2d(stream->time_base);
    // An unknown length counts as a long one.
    if (seconds < 0)
        return 1.0;
    return std::min(seconds * 0.5, 1.0);
}

// The decoded frame as an RGB image that fits 896 pixels, its pixel aspect applied.
std::optional<QImage> rgbImage(const AVFrame* frame, AVRational sampleAspect)
{
    if (frame->width < 1 || frame->height < 1)
        return std::nullopt;
    double width = frame->width;
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        width *= av_q2d(sampleAspect);
    const double scale = std::min(1.0, largestFrameSide / std::max<double>(width, frame->height));
    const int outWidth = std::max(1, int(std::lround(width * scale)));
    const int outHeight = std::max(1, int(std::lround(frame->height * scale)));
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), outWidth,
                                        outHeight, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return std::nullopt;
    QImage image(outWidth, outHeight, QImage::Format_RGB888);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    if (rows != outHeight)
        return std::nullopt;
    return image;
}

// How the stream's frames are turned for display, clockwise, in degrees.
double clockwiseTurn(const AVStream* stream)
{
    size_t size = 0;
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isnan(angle) ? 0 : -angle;
}

// The freedesktop cache's folder.
QString thumbnailCache()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

} // namespace

QString MediaText::labels(const QImage&)
{
    return {};
}

QString MediaText::transcript(const Path&, qsizetype)
{
    return {};
}

std::optional<QImage> MediaText::cachedThumbnail(const Path& file)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return std::nullopt;
    const QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    for (const char* size : {"large", "x-large", "xx-large", "normal"}) {
        const QString path =
            thumbnailCache() + QLatin1Char('/') + QLatin1String(size) + QLatin1Char('/') + name;
        const auto opened = platform::RegularFile::open(path);
        if (!opened.isOpen())
            continue;
        QImage thumbnail(opened.procPath(), "png");
        if (thumbnail.isNull() || thumbnail.text(QStringLiteral("Thumb::URI")).toUtf8() != uri)
            continue;
        // A thumbnail of an older version of the file is stale.
        bool known = false;
        const qint64 modified = thumbnail.text(QStringLiteral("Thumb::MTime")).toLongLong(&known);
        if (!known || modified != qint64(status.st_mtime))
            continue;
        return thumbnail;
    }
    return std::nullopt;
}

std::optional<QImage> MediaText::frame(const Path& file)
{
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return std::nullopt;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(opened.procPath()).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    const std::unique_ptr<AVFormatContext, FormatCloser> context(raw);
    if (avformat_find_stream_info(context.get(), nullptr) < 0)
        return std::nullopt;
    AVStream* stream = videoStream(context.get());
    if (!stream)
        return std::nullopt;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    const double seconds = frameTime(context.get(), stream);
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + av_rescale_q(int64_t(std::llround(seconds * 1000000)),
                                                AVRational{1, 1000000}, stream->time_base);
    if (seconds > 0)
        av_seek_frame(context.get(), stream->index, target, AVSEEK_FLAG_BACKWARD);

    // Decodes up to the first frame at or after the time; the last one when the video ends before.
    const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> decoded(av_frame_alloc());
    const std::unique_ptr<AVFrame, FrameFreer> chosen(av_frame_alloc());
    bool haveFrame = false;
    bool reached = false;
    bool draining = false;
    while (!reached) {
        if (!draining) {
            const int read = av_read_frame(context.get(), packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == stream->index;
                const int sent = ours ? avcodec_send_packet(decoder.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN))
                    continue;
            }
        }
        for (;;) {
            const int received = avcodec_receive_frame(decoder.get(), decoded.get());
            if (received == AVERROR(EAGAIN)) {
                reached = draining; // a drained decoder has nothing more to give
                break;
            }
            if (received < 0) {
                reached = true; // the end of the stream, or a decoder that gave up
                break;
            }
            av_frame_unref(chosen.get());
            av_frame_move_ref(chosen.get(), decoded.get());
            haveFrame = true;
            const int64_t time = chosen->best_effort_timestamp;
            if (time == AV_NOPTS_VALUE || time >= target) {
                reached = true;
                break;
            }
        }
    }
    if (!haveFrame)
        return std::nullopt;
    auto image = rgbImage(chosen.get(), stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                            : chosen->sample_aspect_ratio);
    if (!image)
        return std::nullopt;
    if (const double turn = clockwiseTurn(stream); turn != 0)
        image = image->transformed(QTransform().rotate(turn));
    return image;
}

std::optional<QImage> MediaText::thumbnail(const Path& file, int maxPixelSize)
{
    return readImageFile(file, maxPixelSize);
}

bool MediaText::languageMatches(const QString& text, const QLocale& locale)
{
    if (text.isEmpty())
        return false;
    const QString code = QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
    if (code.isEmpty() || locale.language() == QLocale::C)
        return false;
    const QByteArray utf8 = text.toUtf8();
    bool reliable = false;
    const CLD2::Language language = CLD2::DetectLanguage(utf8.constData(), int(utf8.size()), true, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE)
        return false;
    const QString detected =
        QString::fromLatin1(CLD2::LanguageCode(language)).section(QLatin1Char('-'), 0, 0);
    return detected == code;
}

} // namespace quorvane
