#include "MediaInput.h"

#include "execution/images/ImageConversion.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <fcntl.h>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace quorvane {

namespace {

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

bool MediaInput::isOversizedPicture(const QString& file, const std::stop_token& stop)
{
    const std::optional<QSize> declared = declaredImageSize(file, stop);
    return declared && overBudget(*declared);
}

std::optional<QImage> MediaInput::picture(const QString& file, int side, const std::stop_token& stop)
{
    // Refused in the decoder process, from what the header declares, before anything is decoded.
    return readImageFileWithin(file, side, MediaInput::pixelBudget, stop);
}

std::optional<std::vector<float>> MediaInput::sound(const QString& file, int sampleRate,
                                                    const std::stop_token& stop)
{
    if (sampleRate <= 0 || stop.stop_requested())
        return std::nullopt;
    // What is not a regular file (a named pipe would hold FFmpeg's open for good) is turned down at
    // once; FFmpeg reads this very file.
    const auto opened = platform::RegularFile::open(file, O_NONBLOCK);
    if (!opened.isOpen())
        return std::nullopt;
    Interrupt interrupt{&stop};
    AVFormatContext* opening = avformat_alloc_context();
    if (!opening)
        return std::nullopt;
    opening->interrupt_callback = {&Interrupt::check, &interrupt};
    if (avformat_open_input(&opening, QFile::encodeName(opened.procPath()).constData(), nullptr, nullptr) < 0)
        return std::nullopt; // FFmpeg freed the context
    const std::unique_ptr<AVFormatContext, CloseInput> input(opening);
    interrupt.input = input.get();
    // FFmpeg decodes the first frames of some streams (H.264's) to learn them: a video stream beside
    // the sound has its frames refused beyond the picture budget.
    std::vector<AVDictionary*> options(input->nb_streams, nullptr);
    for (AVDictionary*& streamOptions : options)
        av_dict_set_int(&streamOptions, "max_pixels", pixelBudget, 0);
    const int found = avformat_find_stream_info(input.get(), options.data());
    for (AVDictionary*& streamOptions : options)
        av_dict_free(&streamOptions);
    if (found < 0)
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
    // One resampling call takes so many input samples that about 50 ms of output come of it: a
    // frame of a low rate (one sample a second makes 16,000 at the output) is never converted whole,
    // and the stop is looked at between two calls.
    const int64_t inputStep =
        std::max<int64_t>(1, av_rescale(sampleRate / 20, decoder->sample_rate, sampleRate));
    const bool planar = av_sample_fmt_is_planar(decoder->sample_fmt);
    const int sampleBytes = av_get_bytes_per_sample(decoder->sample_fmt);
    std::vector<const uint8_t*> planes;
    // Appends what the resampler gives for the frame (none: what it still holds), up to the most.
    const auto convert = [&](const AVFrame* decoded) {
        const int total = decoded ? decoded->nb_samples : 0;
        const int channels = decoded ? decoded->ch_layout.nb_channels : 0;
        int offset = 0;
        do {
            if (samples.size() >= most || stop.stop_requested())
                return;
            const int count = int(std::min<int64_t>(inputStep, total - offset));
            const int room =
                std::min(swr_get_out_samples(resampler.get(), count), int(most - samples.size()) + 1);
            if (room <= 0)
                return;
            if (decoded) {
                planes.assign(planar ? std::size_t(channels) : 1, nullptr);
                for (std::size_t plane = 0; plane < planes.size(); ++plane)
                    planes[plane] = decoded->extended_data[plane] + std::size_t(offset) *
                                                                        std::size_t(sampleBytes) *
                                                                        (planar ? 1 : std::size_t(channels));
            }
            const std::size_t at = samples.size();
            samples.resize(at + std::size_t(room));
            auto* out = reinterpret_cast<uint8_t*>(samples.data() + at);
            const int made =
                swr_convert(resampler.get(), &out, room, decoded ? planes.data() : nullptr, count);
            samples.resize(at + std::size_t(std::max(made, 0)));
            offset += count;
            if (made < 0)
                return;
        } while (offset < total);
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
