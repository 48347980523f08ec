#include "MediaInput.h"

#include <QFile>
#include <QImageReader>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace quorvane {

namespace {

QSize fitted(QSize size, int side)
{
    if (size.width() <= side && size.height() <= side)
        return size;
    return size.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

bool overBudget(QSize size)
{
    return qint64(size.width()) * qint64(size.height()) > MediaInput::pixelBudget;
}

struct CloseInput
{
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct FreeCodec
{
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FreeResampler
{
    void operator()(SwrContext* context) const { swr_free(&context); }
};
struct FreePacket
{
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FreeFrame
{
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// What FFmpeg's blocking reads ask between two steps: stop for the caller, or once the byte budget
// of the file has been read.
struct Interrupt
{
    const std::stop_token* stop;
    AVFormatContext* input = nullptr;

    static int check(void* opaque)
    {
        const auto* self = static_cast<const Interrupt*>(opaque);
        if (self->stop->stop_requested())
            return 1;
        return self->input && self->input->pb && avio_tell(self->input->pb) > MediaInput::soundBytes ? 1 : 0;
    }
};

} // namespace

bool MediaInput::isOversizedPicture(const QString& file)
{
    QImageReader reader(file);
    return reader.canRead() && overBudget(reader.size());
}

std::optional<QImage> MediaInput::picture(const QString& file, int side)
{
    QImageReader reader(file);
    if (!reader.canRead())
        return std::nullopt;
    const QSize declared = reader.size();
    if (!declared.isValid() || overBudget(declared))
        return std::nullopt;
    reader.setAutoTransform(true);
    reader.setScaledSize(fitted(declared, side));
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > side || image.height() > side)
        image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<std::vector<float>> MediaInput::sound(const QString& file, int sampleRate,
                                                    const std::stop_token& stop)
{
    if (sampleRate <= 0 || stop.stop_requested())
        return std::nullopt;
    Interrupt interrupt{&stop};
    AVFormatContext* opening = avformat_alloc_context();
    if (!opening)
        return std::nullopt;
    opening->interrupt_callback = {&Interrupt::check, &interrupt};
    if (avformat_open_input(&opening, QFile::encodeName(file).constData(), nullptr, nullptr) < 0)
        return std::nullopt; // FFmpeg freed the context
    const std::unique_ptr<AVFormatContext, CloseInput> input(opening);
    interrupt.input = input.get();
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        return std::nullopt;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return std::nullopt;
    const std::unique_ptr<AVCodecContext, FreeCodec> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), input->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    SwrContext* resampling = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&resampling, &mono, AV_SAMPLE_FMT_FLT, sampleRate, &decoder->ch_layout,
                            decoder->sample_fmt, decoder->sample_rate, 0, nullptr) < 0)
        return std::nullopt;
    const std::unique_ptr<SwrContext, FreeResampler> resampler(resampling);
    if (swr_init(resampler.get()) < 0)
        return std::nullopt;

    const std::size_t most = std::size_t(sampleRate) * soundSeconds;
    std::vector<float> samples;
    const std::unique_ptr<AVPacket, FreePacket> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FreeFrame> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;
    // Appends what the resampler gives for the frame (none: what it still holds).
    const auto convert = [&](const AVFrame* decoded) {
        const int room = swr_get_out_samples(resampler.get(), decoded ? decoded->nb_samples : 0);
        if (room <= 0)
            return;
        const std::size_t at = samples.size();
        samples.resize(at + std::size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(samples.data() + at);
        const int made = swr_convert(resampler.get(), &out, room,
                                     decoded ? const_cast<const uint8_t**>(decoded->extended_data) : nullptr,
                                     decoded ? decoded->nb_samples : 0);
        samples.resize(at + std::size_t(std::max(made, 0)));
    };
    const auto drain = [&] {
        while (samples.size() < most && avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            convert(frame.get());
            av_frame_unref(frame.get());
        }
    };
    while (samples.size() < most && !stop.stop_requested() && av_read_frame(input.get(), packet.get()) >= 0) {
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) >= 0)
            drain();
        av_packet_unref(packet.get());
    }
    if (stop.stop_requested())
        return std::nullopt;
    if (samples.size() < most) {
        avcodec_send_packet(decoder.get(), nullptr);
        drain();
        convert(nullptr);
    }
    if (samples.size() > most)
        samples.resize(most);
    if (samples.empty())
        return std::nullopt;
    return samples;
}

} // namespace quorvane
