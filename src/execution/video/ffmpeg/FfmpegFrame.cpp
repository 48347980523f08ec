#include "execution/video/ffmpeg/FfmpegFrame.h"

#include "execution/video/ffmpeg/FfmpegPointers.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

namespace quorvane::media {

namespace {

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

bool exceedsBudget(const AVStream* stream)
{
    return qint64(stream->codecpar->width) * stream->codecpar->height > VideoFrame::mostPixels;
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

// The decoded frame in RGB rows that fit largestSide pixels, its pixel aspect applied.
std::optional<VideoFrame> rgbFrame(const AVFrame* frame, AVRational sampleAspect, int largestSide)
{
    if (frame->width < 1 || frame->height < 1)
        return std::nullopt;
    double width = frame->width;
    if (sampleAspect.num > 0 && sampleAspect.den > 0)
        width *= av_q2d(sampleAspect);
    const double scale = std::min(1.0, largestSide / std::max<double>(width, frame->height));
    const int outWidth = std::max(1, int(std::lround(width * scale)));
    const int outHeight = std::max(1, int(std::lround(frame->height * scale)));
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), outWidth,
                                        outHeight, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!scaler)
        return std::nullopt;
    VideoFrame picture{QSize(outWidth, outHeight), QByteArray(qsizetype(outWidth) * 3 * outHeight, '\0'), 0};
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(picture.rgb.data()), nullptr, nullptr, nullptr};
    int strides[4] = {outWidth * 3, 0, 0, 0};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    if (rows != outHeight)
        return std::nullopt;
    return picture;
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

} // namespace

std::optional<VideoFrame> readVideoFrame(const Path& file, int largestSide)
{
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return std::nullopt;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, QFile::encodeName(opened.procPath()).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    const ffmpeg::Input context(raw);
    // The size a container declares is checked before anything is decoded. FFmpeg decodes the first
    // frames of some streams (H.264's) to learn them: its decoders refuse frames beyond the budget
    // there too.
    if (const AVStream* declared = videoStream(context.get()); declared && exceedsBudget(declared))
        return std::nullopt;
    std::vector<AVDictionary*> options(context->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options)
        av_dict_set_int(&streamOptions, "max_pixels", VideoFrame::mostPixels, 0);
    const int found = avformat_find_stream_info(context.get(), options.data());
    for (AVDictionary*& streamOptions : options)
        av_dict_free(&streamOptions);
    if (found < 0)
        return std::nullopt;
    AVStream* stream = videoStream(context.get());
    // The decoder refuses any frame beyond the budget, whatever the stream said.
    if (!stream || exceedsBudget(stream))
        return std::nullopt;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::nullopt;
    const ffmpeg::CodecContext decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return std::nullopt;
    decoder->thread_count = 1;
    decoder->max_pixels = VideoFrame::mostPixels;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    const double seconds = frameTime(context.get(), stream);
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target = start + av_rescale_q(int64_t(std::llround(seconds * 1000000)),
                                                AVRational{1, 1000000}, stream->time_base);
    if (seconds > 0)
        av_seek_frame(context.get(), stream->index, target, AVSEEK_FLAG_BACKWARD);

    // Decodes up to the first frame at or after the time; the last one when the video ends before.
    const ffmpeg::Packet packet(av_packet_alloc());
    const ffmpeg::Frame decoded(av_frame_alloc());
    const ffmpeg::Frame chosen(av_frame_alloc());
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
    auto picture = rgbFrame(chosen.get(),
                            stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                                : chosen->sample_aspect_ratio,
                            largestSide);
    if (picture)
        picture->clockwiseTurn = clockwiseTurn(stream);
    return picture;
}

} // namespace quorvane::media
