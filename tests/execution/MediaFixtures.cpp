/*
 * Encodes short clips with FFmpeg and reads media files back as plain facts or as a picture.
 * writeClip opens up to two encoders, writes the header, feeds frames in time order, then flushes
 * the encoders and writes the trailer. probeMedia describes the streams and hashes their packets
 * as stored, while firstVideoFrame decodes. The writing side stops the test program at a failed
 * check, whereas the reading side reports an unreadable file through an empty result.
 */
#include "MediaFixtures.h"

#include <QCryptographicHash>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cmath>

namespace quorvane::test {

namespace {

// qFatal ends the whole test program by default, so code after a check can rely on its condition.
void check(bool ok, const char* what)
{
    if (!ok)
        qFatal("media fixture: %s", what);
}

// Owns the codec context and frees it at scope end; a context that was never created stays null,
// which FFmpeg accepts. The stream belongs to the output context and is not freed here.
struct Encoder
{
    AVCodecContext* context = nullptr;
    AVStream* stream = nullptr;
    ~Encoder() { avcodec_free_context(&context); }
};

// Moves finished packets from the encoder to the file. It runs after each frame sent, since one
// frame may yield no packet or several. The loop ends when the encoder wants more input or, after
// a flush, has nothing left.
void drain(AVFormatContext* output, Encoder& encoder)
{
    AVPacket* packet = av_packet_alloc();
    while (avcodec_receive_packet(encoder.context, packet) == 0) {
        if (packet->duration <= 0 && encoder.context->codec_type == AVMEDIA_TYPE_VIDEO)
            packet->duration = 1; // one frame: the encoder's time base is the frame rate's inverse
        // The muxer may choose its own time base when the header is written, so encoder ticks
        // can't be stored as they are. With an encoder base of 1/30 and a stream base of 1/15360,
        // timestamp 3 (0.1 s) becomes 1536.
        av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
        packet->stream_index = encoder.stream->index;
        // The muxer takes over the packet's data and leaves the packet blank, so it can be
        // received into again without an unref.
        check(av_interleaved_write_frame(output, packet) >= 0, "write packet");
    }
    av_packet_free(&packet);
}

// Fills a YUV 4:2:0 frame, whose two colour planes have half the width and height of the
// brightness plane. Rows are reached through linesize because they may be padded beyond the
// visible width.
void paintFrame(AVFrame* frame, int index)
{
    check(av_frame_make_writable(frame) >= 0, "writable frame");
    const int w = frame->width, h = frame->height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // At a width of 320 the block covers columns 0 to 79 here and 0 to 39 in the colour
            // planes, which is the same area of the picture.
            const bool marker = x < w / 4 && y < h / 4;
            // Outside the block the brightness stays between 40 and 199 and shifts with the frame
            // number. For x = 10, y = 50 and index 3 it is 40 + (10 + 100 + 9) % 160 = 159.
            frame->data[0][y * frame->linesize[0] + x] =
                uint8_t(marker ? 81 : 40 + ((x + 2 * y + 3 * index) % 160));
        }
    }
    for (int y = 0; y < h / 2; ++y) {
        for (int x = 0; x < w / 2; ++x) {
            const bool marker = x < w / 8 && y < h / 8;
            // 128 in both colour planes is neutral, so the gradient is grey and the block is the
            // one coloured area.
            frame->data[1][y * frame->linesize[1] + x] = uint8_t(marker ? 90 : 128);
            frame->data[2][y * frame->linesize[2] + x] = uint8_t(marker ? 240 : 128);
        }
    }
}

} // namespace

void writeClip(const QString& path, const Clip& clip)
{
    av_log_set_level(AV_LOG_ERROR);
    const QByteArray name = QFile::encodeName(path);
    AVFormatContext* output = nullptr;
    // The container follows clip.muxer, not the extension of the path.
    check(avformat_alloc_output_context2(&output, nullptr, clip.muxer, name.constData()) >= 0, "muxer");

    Encoder video;
    if (clip.video) {
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        check(codec, "libx264");
        video.context = avcodec_alloc_context3(codec);
        video.context->width = clip.width;
        video.context->height = clip.height;
        video.context->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick is one frame, which lets the frame number serve as its timestamp below.
        video.context->time_base = AVRational{1, clip.frameRate};
        video.context->framerate = AVRational{clip.frameRate, 1};
        video.context->gop_size = 15;
        if (clip.bitRate > 0)
            video.context->bit_rate = clip.bitRate;
        // Containers such as MP4 keep the codec's setup data in their header instead of in the
        // packets. The flag has to be set before the encoder is opened, because that is when this
        // data is produced.
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            video.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(video.context->priv_data, "preset", "veryfast", 0); // with B-frames, as cameras write
        check(avcodec_open2(video.context, codec, nullptr) >= 0, "open libx264");
        video.stream = avformat_new_stream(output, nullptr);
        // Copied after opening, so that the stream also receives the setup data the encoder has
        // just made.
        avcodec_parameters_from_context(video.stream->codecpar, video.context);
        video.stream->time_base = video.context->time_base;
        // The matrix must be attached before the header is written. It changes how players show
        // the clip; the stored frames stay unturned.
        if (clip.clockwiseTurn != 0) {
            auto* matrix = reinterpret_cast<int32_t*>(
                av_stream_new_side_data(video.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
            // FFmpeg's setter takes the angle of this matrix with the opposite sign to its getter:
            // 90 gives the matrix of a recording shown turned a quarter clockwise.
            av_display_rotation_set(matrix, clip.clockwiseTurn);
        }
    }

    Encoder audio;
    if (clip.sound != Clip::Sound::none) {
        const bool aac = clip.sound == Clip::Sound::aac;
        const AVCodec* codec = avcodec_find_encoder(aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_S16LE);
        check(codec, "audio encoder");
        audio.context = avcodec_alloc_context3(codec);
        audio.context->sample_rate = 44100;
        audio.context->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
        // AAC gets two channels and PCM one, matching the planar and the interleaved sample layout
        // that the sine loop fills.
        av_channel_layout_default(&audio.context->ch_layout, aac ? 2 : 1);
        audio.context->bit_rate = aac ? 128000 : 0;
        audio.context->time_base = AVRational{1, 44100};
        if (output->oformat->flags & AVFMT_GLOBALHEADER)
            audio.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(audio.context, codec, nullptr) >= 0, "open audio encoder");
        audio.stream = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(audio.stream->codecpar, audio.context);
        audio.stream->time_base = audio.context->time_base;
    }

    check(avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE) >= 0, "open output");
    // Both streams must exist with their parameters by now, since the header describes them. This
    // call may also replace the time bases set above.
    check(avformat_write_header(output, nullptr) >= 0, "header");

    // The sound's length comes from the frame count even when the clip has no video: 30 frames at
    // 30 per second give 1 s, or 44100 samples.
    const double seconds = double(clip.frames) / clip.frameRate;
    AVFrame* frame = av_frame_alloc();
    int64_t nextVideo = 0;
    int64_t nextAudio = 0;
    const int64_t audioSamples = int64_t(seconds * 44100);
    for (;;) {
        const bool videoLeft = clip.video && nextVideo < clip.frames;
        const bool audioLeft = audio.context && nextAudio < audioSamples;
        if (!videoLeft && !audioLeft)
            break;
        // Sends whichever stream is behind in time, with video first on a tie. At 30 frames per
        // second with 1024-sample audio blocks the order starts video 0, audio 0, audio 1024, then
        // video 1, since 1/30 s lies between 1024 and 2048 samples.
        const bool takeVideo =
            videoLeft && (!audioLeft || double(nextVideo) / clip.frameRate <= double(nextAudio) / 44100);
        // Clears the format, size and buffers of the previous round, as the same frame object
        // serves video and audio in turn. Each branch therefore sets every field it needs.
        av_frame_unref(frame);
        if (takeVideo) {
            frame->width = clip.width;
            frame->height = clip.height;
            frame->format = AV_PIX_FMT_YUV420P;
            check(av_frame_get_buffer(frame, 0) >= 0, "video frame");
            paintFrame(frame, int(nextVideo));
            frame->pts = nextVideo++;
            check(avcodec_send_frame(video.context, frame) >= 0, "send video");
            drain(output, video);
        } else {
            // PCM reports a frame size of 0 because it takes blocks of any length; 1024 is used
            // for it instead.
            const int size = audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
            frame->nb_samples = int(std::min<int64_t>(size, audioSamples - nextAudio));
            // For 44100 samples, 43 blocks of 1024 leave 68. AAC gets a full last block with 956
            // zero samples, while PCM gets a block of 68.
            if (audio.context->frame_size > 0 && frame->nb_samples < size)
                frame->nb_samples = size; // AAC takes whole frames; the tail is silence
            frame->format = audio.context->sample_fmt;
            frame->sample_rate = 44100;
            av_channel_layout_copy(&frame->ch_layout, &audio.context->ch_layout);
            check(av_frame_get_buffer(frame, 0) >= 0, "audio frame");
            for (int i = 0; i < frame->nb_samples; ++i) {
                // The phase comes from the absolute sample position, so the tone runs on without a
                // jump between blocks.
                const double t = double(nextAudio + i) / 44100;
                const double value = nextAudio + i < audioSamples ? 0.3 * std::sin(2 * M_PI * 440 * t) : 0;
                if (audio.context->sample_fmt == AV_SAMPLE_FMT_FLTP) {
                    for (int c = 0; c < frame->ch_layout.nb_channels; ++c)
                        reinterpret_cast<float*>(frame->data[c])[i] = float(value);
                } else {
                    reinterpret_cast<int16_t*>(frame->data[0])[i] = int16_t(value * 32767);
                }
            }
            // The audio time base is 1/44100, so timestamps count samples.
            frame->pts = nextAudio;
            nextAudio += frame->nb_samples;
            check(avcodec_send_frame(audio.context, frame) >= 0, "send audio");
            drain(output, audio);
        }
    }
    // A null frame tells the encoder that no more input follows. libx264 holds frames back for
    // B-frames and lookahead, and without this flush the end of the clip would be missing. It must
    // come before the trailer.
    for (Encoder* encoder : {&video, &audio}) {
        if (encoder->context) {
            avcodec_send_frame(encoder->context, nullptr);
            drain(output, *encoder);
        }
    }
    av_frame_free(&frame);
    // For MP4-like containers this writes the index, so it needs the file still open and every
    // packet already written.
    check(av_write_trailer(output) >= 0, "trailer");
    avio_closep(&output->pb);
    avformat_free_context(output);
}

// Returns a pointer into this object's own list, or null when no stream has the type. It is valid
// as long as the MediaFacts lives and its list is unchanged.
const StreamFacts* MediaFacts::first(const QString& type) const
{
    for (const StreamFacts& stream : streams) {
        if (stream.type == type)
            return &stream;
    }
    return nullptr;
}

std::optional<MediaFacts> probeMedia(const QString& path)
{
    AVFormatContext* input = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to close here, unlike after
    // the next call.
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::nullopt;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return std::nullopt;
    }
    MediaFacts facts;
    facts.format = QString::fromLatin1(input->iformat->name);
    // FFmpeg counts the duration in microseconds, so 1000000 becomes 1.0. An unknown duration is
    // negative and is reported as 0.
    facts.seconds = input->duration > 0 ? input->duration / double(AV_TIME_BASE) : 0;
    QList<QCryptographicHash*> digests;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        StreamFacts s;
        s.type = QString::fromLatin1(av_get_media_type_string(p->codec_type));
        s.codec = QString::fromLatin1(avcodec_get_name(p->codec_id));
        s.width = p->width;
        s.height = p->height;
        s.profile = p->profile;
        s.colorPrimaries = QString::fromLatin1(av_color_primaries_name(p->color_primaries));
        s.colorTransfer = QString::fromLatin1(av_color_transfer_name(p->color_trc));
        s.colorMatrix = QString::fromLatin1(av_color_space_name(p->color_space));
        s.sampleRate = p->sample_rate;
        s.channels = p->ch_layout.nb_channels;
        // Streams without a frame rate, such as audio, may carry a zero denominator; the test
        // avoids dividing by it.
        s.frameRate = stream->avg_frame_rate.den > 0 ? av_q2d(stream->avg_frame_rate) : 0;
        s.hasDisplayMatrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr) != nullptr;
        facts.streams.append(s);
        // Digests and facts are appended together, so a packet's stream index finds its entry in
        // both lists.
        digests.append(new QCryptographicHash(QCryptographicHash::Sha256));
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(input, packet) >= 0) {
        // Just the payload bytes are hashed. Timestamps and packet boundaries don't enter, so a
        // stream copied unchanged into another file with the same packet bytes keeps its digest.
        digests[packet->stream_index]->addData(QByteArrayView(packet->data, packet->size));
        ++facts.streams[packet->stream_index].packets;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    for (int i = 0; i < digests.size(); ++i) {
        facts.streams[i].packetsDigest = digests[i]->result();
        delete digests[i];
    }
    avformat_close_input(&input);

    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // A plain byte search of the first MiB, not a walk through the boxes. An index that starts
        // later gives false; one found with no "mdat" in this range gives true.
        const QByteArray head = file.read(1 << 20);
        const qsizetype moov = head.indexOf("moov");
        const qsizetype mdat = head.indexOf("mdat");
        facts.indexBeforeData = moov >= 0 && (mdat < 0 || moov < mdat);
    }
    return facts;
}

// Gives a null image when the file can't be opened, has no video stream or yields no frame. The
// picture is the stored one, without the turn a display matrix asks for.
QImage firstVideoFrame(const QString& path)
{
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return {};
    QImage image;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        const int index = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (index >= 0) {
            const AVCodecParameters* p = input->streams[index]->codecpar;
            const AVCodec* codec = avcodec_find_decoder(p->codec_id);
            AVCodecContext* decoder = avcodec_alloc_context3(codec);
            avcodec_parameters_to_context(decoder, p);
            avcodec_open2(decoder, codec, nullptr);
            AVPacket* packet = av_packet_alloc();
            AVFrame* frame = av_frame_alloc();
            bool got = false;
            // A decoder may need several packets before it hands out a frame, so packets are fed
            // until one arrives or the file ends.
            while (!got && av_read_frame(input, packet) >= 0) {
                if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                    got = avcodec_receive_frame(decoder, frame) == 0;
                av_packet_unref(packet);
            }
            if (!got) {
                // The null packet makes the decoder release frames it still holds, which matters
                // for clips too short to fill its delay.
                avcodec_send_packet(decoder, nullptr);
                got = avcodec_receive_frame(decoder, frame) == 0;
            }
            if (got) {
                image = QImage(frame->width, frame->height, QImage::Format_RGB888);
                // The size stays the same; the scaler is used to convert the decoder's pixel
                // format to packed RGB.
                SwsContext* scaler =
                    sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                   frame->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
                // QImage aligns its rows to 4 bytes, so the stride can exceed 3 bytes per pixel: a
                // width of 321 needs 963 bytes but takes 964.
                int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(scaler);
            }
            av_frame_free(&frame);
            av_packet_free(&packet);
            avcodec_free_context(&decoder);
        }
    }
    avformat_close_input(&input);
    return image;
}

} // namespace quorvane::test
