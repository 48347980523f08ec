// Reducing a 30-second 1080p clip (H.264 at 8 Mbit/s with AAC sound) to 1280 × 720.
//
//   bench_video_compress                      Google Benchmark run (makes the clip in /tmp)
//   bench_video_compress --make-clip PATH     writes the clip
//   bench_video_compress --compress SRC DST   one reduction, for timing as a whole process
//
// The comparison with the ffmpeg program uses the same settings (see bench/execution/README.md).

#include "execution/FileFailure.h"
#include "execution/video/VideoConversion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;
constexpr int frameRate = 30;
constexpr int seconds = 30;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "cannot make the clip: %s\n", what);
        std::exit(1);
    }
}

void drain(AVFormatContext* output, AVCodecContext* encoder, AVStream* stream)
{
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(encoder, packet) == 0) {
        if (packet->duration <= 0 && encoder->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1;
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(output, packet) >= 0, "write");
    }
    av_packet_free(&packet);
}

// Moving shapes over a drifting gradient with a little grain, so the encoder has real work.
void paint(AVFrame* frame, int n)
{
    check(av_frame_make_writable(frame) >= 0, "frame");
    uint32_t seed = 2166136261u + uint32_t(n);
    const int cx = (n * 7) % width, cy = height / 2 + int(300 * std::sin(n / 20.0));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = frame->data[0] + y * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int dx = x - cx, dy = y - cy;
            const bool disc = dx * dx + dy * dy < 200 * 200;
            const int base = disc ? 200 : 30 + ((x + y + 4 * n) >> 3) % 150;
            row[x] = uint8_t(std::clamp(base + int(seed >> 29) - 4, 16, 235));
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        for (int x = 0; x < width / 2; ++x) {
            frame->data[1][y * frame->linesize[1] + x] = uint8_t(128 + ((x - n) >> 4) % 40);
            frame->data[2][y * frame->linesize[2] + x] = uint8_t(128 + ((y + n) >> 4) % 40);
        }
    }
}

void makeClip(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    check(avformat_alloc_output_context2(&output, nullptr, "mp4", name.constData()) >= 0, "muxer");

    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    AVCodecContext* video = avcodec_alloc_context3(x264);
    video->width = width;
    video->height = height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, frameRate};
    video->framerate = AVRational{frameRate, 1};
    video->bit_rate = 8'000'000;
    video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", "veryfast", 0);
    check(avcodec_open2(video, x264, nullptr) >= 0, "libx264");
    AVStream* videoStream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(videoStream->codecpar, video);
    videoStream->time_base = video->time_base;

    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    AVCodecContext* audio = avcodec_alloc_context3(aac);
    audio->sample_rate = 48000;
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    av_channel_layout_default(&audio->ch_layout, 2);
    audio->bit_rate = 128000;
    audio->time_base = AVRational{1, 48000};
    audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(audio, aac, nullptr) >= 0, "aac");
    AVStream* audioStream = avformat_new_stream(output, nullptr);
    avcodec_parameters_from_context(audioStream->codecpar, audio);
    audioStream->time_base = audio->time_base;

    check(avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE) >= 0, "open");
    check(avformat_write_header(output, nullptr) >= 0, "header");
    AVFrame* frame = av_frame_alloc();
    int64_t samples = 0;
    for (int n = 0; n < seconds * frameRate; ++n) {
        av_frame_unref(frame);
        frame->width = width;
        frame->height = height;
        frame->format = AV_PIX_FMT_YUV420P;
        check(av_frame_get_buffer(frame, 0) >= 0, "video frame");
        paint(frame, n);
        frame->pts = n;
        check(avcodec_send_frame(video, frame) >= 0, "send video");
        drain(output, video, videoStream);
        while (samples * frameRate < int64_t(n + 1) * 48000) {
            av_frame_unref(frame);
            frame->nb_samples = audio->frame_size;
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = 48000;
            av_channel_layout_default(&frame->ch_layout, 2);
            check(av_frame_get_buffer(frame, 0) >= 0, "audio frame");
            for (int i = 0; i < frame->nb_samples; ++i) {
                const float value = float(0.2 * std::sin(2 * M_PI * 330 * double(samples + i) / 48000));
                reinterpret_cast<float*>(frame->data[0])[i] = value;
                reinterpret_cast<float*>(frame->data[1])[i] = value;
            }
            frame->pts = samples;
            samples += frame->nb_samples;
            check(avcodec_send_frame(audio, frame) >= 0, "send audio");
            drain(output, audio, audioStream);
        }
    }
    avcodec_send_frame(video, nullptr);
    drain(output, video, videoStream);
    avcodec_send_frame(audio, nullptr);
    drain(output, audio, audioStream);
    check(av_write_trailer(output) >= 0, "trailer");
    av_frame_free(&frame);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avio_closep(&output->pb);
    avformat_free_context(output);
}

int compress(const QString& source, const QString& destination)
{
    try {
        quorvane::convertVideoFile(source, destination, QStringLiteral("mp4"), 1280, {});
    } catch (const quorvane::FileFailure& failure) {
        std::fprintf(stderr, "reduction failed: kind %d code %d\n", int(failure.reason.kind),
                     failure.reason.code);
        return 1;
    }
    return 0;
}

QString benchmarkClip()
{
    const QString path = QDir::temp().filePath(QStringLiteral("quorvane-bench-1080p30.mp4"));
    if (!QFileInfo::exists(path))
        makeClip(path);
    return path;
}

void BM_ReduceVideo1080p(benchmark::State& state)
{
    const QString source = benchmarkClip();
    const QString out = QDir::temp().filePath(QStringLiteral(".quorvane-bench-reduced.mp4"));
    for (auto _ : state) {
        QFile::remove(out);
        if (compress(source, out) != 0)
            state.SkipWithError("reduction failed");
    }
    state.counters["output MB"] = double(QFileInfo(out).size()) / 1e6;
    QFile::remove(out);
}
BENCHMARK(BM_ReduceVideo1080p)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-clip") == 0) {
        makeClip(QString::fromLocal8Bit(argv[2]));
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "--compress") == 0)
        return compress(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
