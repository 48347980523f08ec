/*
 * Describes the streams of a media file and converts chosen ones into a new file. Opening wraps a
 * file descriptor in an I/O context for libavformat and records what each stream holds. A run
 * builds one lane per requested stream, writes the header, then hands packets to their lanes:
 * copied ones go straight to the muxer, others through decoder, filter graph and encoder, each
 * drained before it gets more. At the end the lanes are flushed in that order and the trailer is
 * written. Any outcome but done deletes the file the run created.
 */
#include "execution/video/ffmpeg/FfmpegSource.h"

#include "execution/video/VideoPresets.h"
#include "execution/video/ffmpeg/FfmpegPointers.h"

#include <QByteArray>
#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvane::media {

namespace {

using Clock = std::chrono::steady_clock;

using ffmpeg::CodecContext;
using ffmpeg::Frame;
using ffmpeg::Graph;
using ffmpeg::InOut;
using ffmpeg::Packet;

// The filters that turn frames stored one way into the way they are displayed.
QByteArray turnFilters(const AffineTransform& turn)
{
    // The tests below look for coefficients of 1 and -1; the casts drop any fraction, so 0.7
    // counts as 0.
    const int a = int(turn.a), b = int(turn.b), c = int(turn.c), d = int(turn.d);
    // An empty result tells makeGraph to add no turning filter.
    if (a == 1 && d == 1)
        return {};
    if (a == -1 && d == -1)
        return "hflip,vflip";
    if (a == -1 && d == 1)
        return "hflip";
    if (a == 1 && d == -1)
        return "vflip";
    // From here on rows become columns, so width and height swap: a 1920x1080 frame leaves as
    // 1080x1920.
    if (b == 1 && c == -1)
        return "transpose=clock";
    if (b == -1 && c == 1)
        return "transpose=cclock";
    if (b == 1 && c == 1)
        return "transpose=cclock_flip"; // the plain transpose: x and y exchanged
    // This is the case of b and c both -1, and also where a matrix that matched nothing above ends
    // up.
    return "transpose=clock_flip";
}

// Writes the num/den form that filter arguments take, such as 1/90000.
QByteArray rational(AVRational value)
{
    return QByteArray::number(value.num) + '/' + QByteArray::number(value.den);
}

// One output stream and everything it needs.
struct Lane
{
    StreamJob job;
    AVStream* in = nullptr;
    AVStream* out = nullptr;
    // Subtracted from timestamps so that the output starts near zero.
    int64_t offset = 0; // the source's start time in the input stream's time base
    CodecContext decoder;
    CodecContext encoder;
    // Stays null until the first frame is decoded, which finishLane uses to tell whether there are
    // filters to flush.
    Graph graph;
    // The graph owns both filter contexts, so these pointers are valid only as long as it lives.
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    // Counts frames the encoder accepted; perform fails an encoded lane that ends with zero.
    long long framesEncoded = 0;
    int64_t frameDuration = 0;            // one frame in the video encoder's time base, 0 when unknown
    int64_t endOfFrames = AV_NOPTS_VALUE; // where the last decoded frame ends, in the filter's time base
    bool finished = false;
};

// Carries out one job, once. Its destructor does the cleanup, so perform can return from any point
// without releasing anything itself.
class Runner
{
public:
    Runner(AVFormatContext* input, const Job& job, const StopCheck& shouldStop)
        : m_input(input)
        , m_job(job)
        , m_shouldStop(shouldStop)
    {
    }

    ~Runner()
    {
        // The file is closed before its context is freed, since the context holds the handle.
        // After a successful perform the handle is already null and only the context is left.
        if (m_output) {
            if (m_output->pb)
                avio_closep(&m_output->pb);
            avformat_free_context(m_output);
        }
        // m_created guards a file that was there before: when the exclusive open failed, the path
        // is not ours to delete.
        if (m_created && m_outcome != Outcome::done)
            ::unlink(m_outputName.constData());
    }

    Outcome run()
    {
        // The outcome is kept in the object because the destructor reads it to decide whether the
        // output stays.
        m_outcome = perform();
        return m_outcome;
    }

private:
    Outcome perform()
    {
        // The encoded name must outlive this call, as the destructor needs it for the unlink.
        m_outputName = QFile::encodeName(m_job.output);
        // Claim the path first: the conversion never replaces anything.
        const int fd = ::open(m_outputName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // O_EXCL makes the open fail with EEXIST when anything has that name, which gets its own
        // outcome. The descriptor only reserves the name; avio_open opens the file again below.
        if (fd < 0)
            return errno == EEXIST ? Outcome::outputExists : Outcome::failed;
        ::close(fd);
        m_created = true;

        if (avformat_alloc_output_context2(&m_output, nullptr, m_job.muxer, m_outputName.constData()) < 0)
            return Outcome::failed;
        // All lanes are added before the header is written, because the header describes every
        // stream. Output streams are numbered in the order of the job's list.
        for (const StreamJob& streamJob : m_job.streams) {
            if (!addLane(streamJob))
                return Outcome::failed;
        }
        if (avio_open(&m_output->pb, m_outputName.constData(), AVIO_FLAG_WRITE) < 0)
            return Outcome::failed;
        AVDictionary* options = nullptr;
        // Has the MP4 family of muxers move the index to the front of the file once writing ends,
        // so that playback can begin before the whole file has arrived.
        if (m_job.fastStart)
            av_dict_set(&options, "movflags", "+faststart", 0);
        // Writing the header may change the time bases of the output streams, so packets are
        // rescaled to them only afterwards. The call also leaves unused options in the dictionary,
        // which is why it is freed whatever the result.
        const int header = avformat_write_header(m_output, &options);
        av_dict_free(&options);
        if (header < 0)
            return Outcome::headerRefused;

        // Starting the clock here means the stop check is first asked one full interval into the
        // run.
        m_lastPoll = Clock::now();
        Packet packet(av_packet_alloc());
        if (!packet)
            return Outcome::failed;
        for (;;) {
            if (stopRequested())
                return Outcome::stopped;
            const int read = av_read_frame(m_input, packet.get());
            // Only the end of the input leads on to flushing; any other read error fails the run.
            if (read == AVERROR_EOF)
                break;
            if (read < 0)
                return Outcome::failed;
            // A packet whose stream has no lane counts as handled and is dropped.
            Lane* lane = laneFor(packet->stream_index);
            const bool ok = !lane || handlePacket(*lane, packet.get());
            // Released before the result is looked at, so the packet is empty for the next read.
            // After a copy the muxer has already taken the data and this does nothing.
            av_packet_unref(packet.get());
            if (!ok)
                return Outcome::failed;
        }
        // Decoders, filters and encoders still hold frames at this point, so each lane is flushed
        // before the trailer. Flushing can take long, hence the stop check here as well.
        for (Lane& lane : m_lanes) {
            if (stopRequested())
                return Outcome::stopped;
            if (!finishLane(lane))
                return Outcome::failed;
        }
        // Undecodable packets are skipped without an error, so a stream that gave no frame at all
        // is caught here. Copied lanes don't count frames and are left out.
        for (const Lane& lane : m_lanes) {
            if (lane.job.mode != StreamJob::Mode::copy && lane.framesEncoded == 0)
                return Outcome::failed;
        }
        if (av_write_trailer(m_output) < 0)
            return Outcome::failed;
        // Buffered bytes may reach the disk only now, so a full disk can first show up as a failed
        // close.
        if (avio_closep(&m_output->pb) < 0)
            return Outcome::failed;
        return Outcome::done;
    }

    // Asks the stop check when the poll interval has passed since it was last asked.
    bool stopRequested()
    {
        // An empty check means the run cannot be stopped.
        if (!m_shouldStop)
            return false;
        const auto now = Clock::now();
        // Called for every packet, so most calls end here after a cheap look at the clock. The
        // clock is steady, so changes to the system time don't disturb the interval.
        if (now - m_lastPoll < videopresets::pollInterval)
            return false;
        m_lastPoll = now;
        return m_shouldStop();
    }

    // Null means the job does not use this input stream. The pointer refers into m_lanes, which no
    // longer grows once packets are read.
    Lane* laneFor(int inputStream)
    {
        for (Lane& lane : m_lanes) {
            if (lane.in->index == inputStream)
                return &lane;
        }
        return nullptr;
    }

    // Sets up one output stream, with its decoder and encoder unless it is copied. The lane joins
    // m_lanes only when complete; on failure its codec contexts are freed with it, and the new
    // output stream goes with m_output.
    bool addLane(const StreamJob& streamJob)
    {
        // The negative test comes first, as the cast would turn -1 into a huge number.
        if (streamJob.input < 0 || unsigned(streamJob.input) >= m_input->nb_streams)
            return false;
        Lane lane;
        lane.job = streamJob;
        lane.in = m_input->streams[streamJob.input];
        // The start time belongs to the whole container and is in microseconds, so every lane
        // shifts by the same moment and the streams stay in step. For example, 1400000 in a
        // 1/90000 time base gives 126000.
        if (m_input->start_time != AV_NOPTS_VALUE)
            lane.offset = av_rescale_q(m_input->start_time, AV_TIME_BASE_Q, lane.in->time_base);
        lane.out = avformat_new_stream(m_output, nullptr);
        if (!lane.out)
            return false;
        const AVCodecParameters* parameters = lane.in->codecpar;

        if (streamJob.mode == StreamJob::Mode::copy) {
            if (avcodec_parameters_copy(lane.out->codecpar, parameters) < 0)
                return false;
            // Keep the source's codec tag only where the container knows it for this codec.
            unsigned int tag = 0;
            // A tag of zero lets the muxer pick its own, where a foreign one could make it refuse
            // the header.
            if (!m_output->oformat->codec_tag ||
                av_codec_get_id(m_output->oformat->codec_tag, parameters->codec_tag) !=
                    parameters->codec_id ||
                !av_codec_get_tag2(m_output->oformat->codec_tag, parameters->codec_id, &tag))
                lane.out->codecpar->codec_tag = 0;
            // A wish only: the muxer may choose another time base when the header is written.
            lane.out->time_base = lane.in->time_base;
            lane.out->disposition = lane.in->disposition;
            // Side data holds such things as the display matrix, without which a copied video
            // could lose its rotation. The stream owns the buffers allocated here.
            for (int i = 0; i < lane.in->nb_side_data; ++i) {
                const AVPacketSideData& side = lane.in->side_data[i];
                uint8_t* data = av_stream_new_side_data(lane.out, side.type, side.size);
                if (!data)
                    return false;
                memcpy(data, side.data, side.size);
            }
            m_lanes.push_back(std::move(lane));
            return true;
        }

        const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
        if (!decoder)
            return false;
        lane.decoder.reset(avcodec_alloc_context3(decoder));
        if (!lane.decoder || avcodec_parameters_to_context(lane.decoder.get(), parameters) < 0)
            return false;
        // Tells the decoder the unit of the timestamps on the packets it is sent.
        lane.decoder->pkt_timebase = lane.in->time_base;
        lane.decoder->thread_count = 0; // as many as the machine has
        if (avcodec_open2(lane.decoder.get(), decoder, nullptr) < 0)
            return false;

        const bool video = streamJob.mode == StreamJob::Mode::encodeVideo;
        // The encoder is asked for by name, so this fails where the FFmpeg build doesn't include
        // it.
        const AVCodec* encoder = avcodec_find_encoder_by_name(video ? "libx264" : "aac");
        if (!encoder)
            return false;
        lane.encoder.reset(avcodec_alloc_context3(encoder));
        AVCodecContext* enc = lane.encoder.get();
        if (!enc)
            return false;
        // Some containers, MP4 among them, want the codec headers once in the stream's parameters
        // instead of in the packets. The flag has to be set before the encoder is opened.
        if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
            enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (video) {
            const VideoEncoding& settings = streamJob.video;
            enc->width = settings.size.width();
            enc->height = settings.size.height();
            // Size, pixel format and square pixels must match what the end of the filter chain in
            // makeGraph delivers.
            enc->pix_fmt = AV_PIX_FMT_YUV420P;
            enc->sample_aspect_ratio = AVRational{1, 1};
            // With a fixed rate one tick is one frame: at 30, frame 45 has timestamp 45 and shows
            // at 1.5 seconds. Otherwise the source's time base is kept, so uneven frame spacing
            // survives.
            if (settings.frameRate > 0) {
                enc->time_base = AVRational{1, settings.frameRate};
                enc->framerate = AVRational{settings.frameRate, 1};
            } else {
                enc->time_base = lane.in->time_base;
                enc->framerate = lane.in->avg_frame_rate;
            }
            // These fields only label the stream. The scale filter in makeGraph converts the
            // pixels under the same condition, and the two must change together.
            if (settings.convertToBT709) {
                enc->color_primaries = AVCOL_PRI_BT709;
                enc->color_trc = AVCOL_TRC_BT709;
                enc->colorspace = AVCOL_SPC_BT709;
            } else {
                enc->color_primaries = parameters->color_primaries;
                enc->color_trc = parameters->color_trc;
                enc->colorspace = parameters->color_space;
            }
            enc->color_range = AVCOL_RANGE_MPEG;
            enc->thread_count = 0;
            // Private options take effect when the encoder is opened, so they are set before that.
            av_opt_set(enc->priv_data, "profile", settings.profile, 0);
            // A positive bit rate wins; otherwise the encoder aims at constant quality and the
            // size follows from the content.
            if (settings.bitRate > 0)
                enc->bit_rate = settings.bitRate;
            else
                av_opt_set_int(enc->priv_data, "crf", settings.constantRate, 0);
        } else {
            const AudioEncoding& settings = streamJob.audio;
            enc->sample_rate = settings.sampleRate;
            // Planar float is what FFmpeg's aac encoder takes, and the aformat filter in makeGraph
            // delivers it.
            enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
            av_channel_layout_default(&enc->ch_layout, settings.channels);
            enc->bit_rate = settings.bitRate;
            // One tick is one sample, so timestamps count samples.
            enc->time_base = AVRational{1, settings.sampleRate};
        }
        if (avcodec_open2(enc, encoder, nullptr) < 0)
            return false;
        // For example, a rate of 30000/1001 in a 1/30000 time base gives 1001 ticks.
        if (video && enc->framerate.num > 0 && enc->framerate.den > 0)
            lane.frameDuration = av_rescale_q(1, av_inv_q(enc->framerate), enc->time_base);
        // Must follow avcodec_open2, which is what fills in the codec headers copied here.
        if (avcodec_parameters_from_context(lane.out->codecpar, enc) < 0)
            return false;
        lane.out->time_base = enc->time_base;
        if (video && settingsKeepTurn(streamJob)) {
            // Frames are written as stored: the display matrix goes along.
            size_t size = 0;
            if (const uint8_t* matrix = av_stream_get_side_data(lane.in, AV_PKT_DATA_DISPLAYMATRIX, &size)) {
                uint8_t* data = av_stream_new_side_data(lane.out, AV_PKT_DATA_DISPLAYMATRIX, size);
                if (!data)
                    return false;
                memcpy(data, matrix, size);
            }
        }
        m_lanes.push_back(std::move(lane));
        return true;
    }

    // True when makeGraph adds neither a turning nor an fps filter. Had the frames been turned,
    // passing the matrix along would make players turn them a second time.
    static bool settingsKeepTurn(const StreamJob& streamJob)
    {
        return streamJob.video.turn == AffineTransform() && streamJob.video.frameRate == 0;
    }

    // The filter graph, made when the first decoded frame shows what the decoder gives.
    bool makeGraph(Lane& lane, const AVFrame* frame)
    {
        // Called once per lane by drainDecoder. Size, pixel or sample format and layout come from
        // the frame itself, not from what the container claims.
        lane.graph.reset(avfilter_graph_alloc());
        if (!lane.graph)
            return false;
        const bool video = lane.job.mode == StreamJob::Mode::encodeVideo;
        QByteArray sourceArguments;
        QByteArray chain;
        if (video) {
            // An unset aspect, such as 0/1, is taken as square pixels.
            AVRational aspect = frame->sample_aspect_ratio;
            if (aspect.num <= 0 || aspect.den <= 0)
                aspect = AVRational{1, 1};
            // The time base given here is the unit drainDecoder uses for video timestamps.
            sourceArguments =
                "video_size=" + QByteArray::number(frame->width) + 'x' + QByteArray::number(frame->height) +
                ":pix_fmt=" + QByteArray::number(frame->format) +
                ":time_base=" + rational(lane.in->time_base) + ":pixel_aspect=" + rational(aspect);
            const VideoEncoding& settings = lane.job.video;
            QList<QByteArray> filters;
            // Turning comes before scaling, because the scale filter must end at the encoder's
            // size, which is that of the turned picture.
            if (const QByteArray turn = turnFilters(settings.turn); !turn.isEmpty())
                filters.append(turn);
            // Placed ahead of the scaling so that frames dropped to meet the rate are not scaled
            // first.
            if (settings.frameRate > 0)
                filters.append("fps=" + QByteArray::number(settings.frameRate));
            QByteArray scale = "scale=w=" + QByteArray::number(settings.size.width()) +
                               ":h=" + QByteArray::number(settings.size.height()) + ":flags=bicubic";
            if (settings.convertToBT709)
                scale += ":out_color_matrix=bt709:out_range=tv";
            filters.append(scale);
            filters.append("format=pix_fmts=yuv420p");
            // Scaling adjusts the pixel aspect to keep the displayed shape; this resets it to the
            // 1:1 the encoder was given.
            filters.append("setsar=1");
            chain = filters.join(',');
        } else {
            AVChannelLayout layout{};
            // Some sources give only a channel count. The filters need a named layout, so the
            // usual one for that count is used, such as stereo for 2.
            if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&layout, frame->ch_layout.nb_channels);
            else if (av_channel_layout_copy(&layout, &frame->ch_layout) < 0)
                return false;
            char description[128] = {};
            av_channel_layout_describe(&layout, description, sizeof description);
            av_channel_layout_uninit(&layout);
            // Timestamps in 1/sample_rate units count samples, which is how drainDecoder sets them
            // for audio.
            sourceArguments = "time_base=1/" + QByteArray::number(frame->sample_rate) +
                              ":sample_rate=" + QByteArray::number(frame->sample_rate) +
                              ":sample_fmt=" + av_get_sample_fmt_name(AVSampleFormat(frame->format)) +
                              ":channel_layout=" + description;
            char outputLayout[128] = {};
            av_channel_layout_describe(&lane.encoder->ch_layout, outputLayout, sizeof outputLayout);
            chain = "aresample=" + QByteArray::number(lane.encoder->sample_rate) +
                    ",aformat=sample_fmts=fltp:channel_layouts=" + outputLayout;
        }

        const AVFilter* sourceFilter = avfilter_get_by_name(video ? "buffer" : "abuffer");
        const AVFilter* sinkFilter = avfilter_get_by_name(video ? "buffersink" : "abuffersink");
        if (!sourceFilter || !sinkFilter)
            return false;
        if (avfilter_graph_create_filter(&lane.source, sourceFilter, "in", sourceArguments.constData(),
                                         nullptr, lane.graph.get()) < 0 ||
            avfilter_graph_create_filter(&lane.sink, sinkFilter, "out", nullptr, nullptr, lane.graph.get()) <
                0)
            return false;
        lane.graph->nb_threads = 1;

        InOut outputs(avfilter_inout_alloc());
        InOut inputs(avfilter_inout_alloc());
        if (!outputs || !inputs)
            return false;
        // The names are seen from the chain's ends: the source's open output feeds the chain's
        // input "in", and the chain's output "out" feeds the sink.
        outputs->name = av_strdup("in");
        outputs->filter_ctx = lane.source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = lane.sink;
        // Parsing takes the lists by address and may replace them, so the smart pointers give them
        // up and whatever is left is freed by hand, on failure too.
        AVFilterInOut* outputsRaw = outputs.release();
        AVFilterInOut* inputsRaw = inputs.release();
        const int parsed =
            avfilter_graph_parse_ptr(lane.graph.get(), chain.constData(), &inputsRaw, &outputsRaw, nullptr);
        avfilter_inout_free(&inputsRaw);
        avfilter_inout_free(&outputsRaw);
        if (parsed < 0 || avfilter_graph_config(lane.graph.get(), nullptr) < 0)
            return false;
        // The encoder wants a fixed number of samples in each frame but the last, while decoded
        // frames may have another size. The sink regroups them.
        if (!video)
            av_buffersink_set_frame_size(lane.sink, unsigned(lane.encoder->frame_size));
        return true;
    }

    // False ends the whole run, so it is returned for errors in writing, filtering or encoding,
    // not for damaged input.
    bool handlePacket(Lane& lane, AVPacket* packet)
    {
        if (lane.job.mode == StreamJob::Mode::copy) {
            // Missing timestamps are a special marker value, which subtraction would turn into a
            // bogus time.
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts -= lane.offset;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts -= lane.offset;
            av_packet_rescale_ts(packet, lane.in->time_base, lane.out->time_base);
            packet->stream_index = lane.out->index;
            // The byte position in the source means nothing in the output.
            packet->pos = -1;
            return av_interleaved_write_frame(m_output, packet) >= 0;
        }
        // A damaged packet is skipped, as players do; a stream that yields no frame at all fails.
        if (avcodec_send_packet(lane.decoder.get(), packet) < 0)
            return true;
        // Emptying the decoder after every packet leaves it ready to accept the next one.
        return drainDecoder(lane);
    }

    // Moves the frames that are ready from the decoder through the graph to the encoder. Used
    // after each packet and again when the lane is flushed.
    bool drainDecoder(Lane& lane)
    {
        Frame frame(av_frame_alloc());
        if (!frame)
            return false;
        for (;;) {
            const int received = avcodec_receive_frame(lane.decoder.get(), frame.get());
            // Either the decoder needs another packet or the flush is complete; neither is an
            // error.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return true; // a frame that cannot be decoded is skipped
            if (!lane.graph && !makeGraph(lane, frame.get()))
                return false;
            const int64_t timestamp = frame->best_effort_timestamp;
            if (timestamp != AV_NOPTS_VALUE) {
                // Audio goes from the stream's time base to samples, video stays in the stream's.
                // With offset 126000 in 1/90000, timestamp 135000 becomes 9000 for video, and 4800
                // for audio at 48000 Hz.
                frame->pts = lane.job.mode == StreamJob::Mode::encodeAudio
                                 ? av_rescale_q(timestamp - lane.offset, lane.in->time_base,
                                                AVRational{1, frame->sample_rate})
                                 : timestamp - lane.offset;
            }
            // Remembered for finishLane: a frame at 9000 lasting 3600 ticks ends at 12600.
            if (frame->pts != AV_NOPTS_VALUE)
                lane.endOfFrames = frame->pts + frameLength(lane, frame.get());
            // With this flag the graph takes its own reference, so the frame is still ours to
            // release below.
            const int added =
                av_buffersrc_add_frame_flags(lane.source, frame.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
            av_frame_unref(frame.get());
            if (added < 0 || !drainGraph(lane))
                return false;
        }
    }

    // A decoded frame's length in the filter's time base.
    static int64_t frameLength(const Lane& lane, const AVFrame* frame)
    {
        // In the audio filter's time base a sample is one tick, so 1024 samples last 1024.
        if (lane.job.mode == StreamJob::Mode::encodeAudio)
            return frame->nb_samples;
        if (frame->pkt_duration > 0)
            return frame->pkt_duration;
        const AVRational rate = lane.in->avg_frame_rate;
        // Falls back on the average rate: 25 frames a second in 1/90000 give 3600 ticks. Zero when
        // that is unknown too.
        return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), lane.in->time_base) : 0;
    }

    bool drainGraph(Lane& lane)
    {
        Frame filtered(av_frame_alloc());
        if (!filtered)
            return false;
        for (;;) {
            const int received = av_buffersink_get_frame(lane.sink, filtered.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // The sink's time base can differ from the source's, for instance after the fps
            // filter, so it is asked for here.
            if (filtered->pts != AV_NOPTS_VALUE)
                filtered->pts = av_rescale_q(filtered->pts, av_buffersink_get_time_base(lane.sink),
                                             lane.encoder->time_base);
            // The decoded frame still carries its old picture type, which the encoder would take
            // as an order. Clearing it lets the encoder place its own key frames.
            if (lane.job.mode == StreamJob::Mode::encodeVideo)
                filtered->pict_type = AV_PICTURE_TYPE_NONE;
            const int sent = avcodec_send_frame(lane.encoder.get(), filtered.get());
            av_frame_unref(filtered.get());
            if (sent < 0 || !drainEncoder(lane))
                return false;
            ++lane.framesEncoded;
        }
    }

    // Writes out the packets that are ready. An encoder may hold several frames before the first
    // packet appears, so finding none is normal.
    bool drainEncoder(Lane& lane)
    {
        Packet packet(av_packet_alloc());
        if (!packet)
            return false;
        for (;;) {
            const int received = avcodec_receive_packet(lane.encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            if (packet->duration <= 0 && lane.job.mode == StreamJob::Mode::encodeVideo)
                packet->duration = lane.frameDuration; // so that the last frame keeps its length
            // Uses the output time base as it stands after the header, which may not be the one
            // addLane asked for.
            av_packet_rescale_ts(packet.get(), lane.encoder->time_base, lane.out->time_base);
            packet->stream_index = lane.out->index;
            // The muxer queues packets to interleave the streams by time. It takes over the data,
            // which leaves the packet blank for the next round.
            if (av_interleaved_write_frame(m_output, packet.get()) < 0)
                return false;
        }
    }

    // Flushes the decoder, the filters and the encoder of one stream.
    bool finishLane(Lane& lane)
    {
        // Copied packets were written as they came, so nothing is held back.
        if (lane.job.mode == StreamJob::Mode::copy || lane.finished)
            return true;
        lane.finished = true;
        // A null packet puts the decoder in draining mode, after which it gives up the frames it
        // still held.
        if (avcodec_send_packet(lane.decoder.get(), nullptr) < 0 || !drainDecoder(lane))
            return false;
        // There is no graph when no frame was decoded; perform then fails the run on the frame
        // count.
        if (lane.graph) {
            // Closing at the end of the last frame (not at its start) keeps it in a constant-rate
            // output for its whole length.
            const int closed = lane.endOfFrames != AV_NOPTS_VALUE
                                   ? av_buffersrc_close(lane.source, lane.endOfFrames, AV_BUFFERSRC_FLAG_PUSH)
                                   : av_buffersrc_add_frame_flags(lane.source, nullptr, 0);
            if (closed < 0 || !drainGraph(lane))
                return false;
        }
        // A null frame likewise makes the encoder release its delayed packets. It comes last,
        // after the filters have given all their frames.
        if (avcodec_send_frame(lane.encoder.get(), nullptr) < 0)
            return false;
        return drainEncoder(lane);
    }

    // Borrowed from FfmpegSource, which closes it.
    AVFormatContext* m_input;
    // Job and stop check are held by reference and must outlive the runner.
    const Job& m_job;
    const StopCheck& m_shouldStop;
    AVFormatContext* m_output = nullptr;
    QByteArray m_outputName;
    bool m_created = false;
    // Starts as failed so that the output is deleted unless perform says otherwise.
    Outcome m_outcome = Outcome::failed;
    std::vector<Lane> m_lanes;
    Clock::time_point m_lastPoll;
};

// libavformat's reads and seeks of a source, on the descriptor the opaque value carries.
int readSource(void* opaque, uint8_t* buffer, int size)
{
    // The pointer itself holds the descriptor's number, so nothing is allocated or freed for it.
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(opaque));
    while (true) {
        const ssize_t count = ::read(fd, buffer, static_cast<size_t>(size));
        if (count > 0)
            return static_cast<int>(count);
        // libavformat expects its own end-of-file code, not a count of zero.
        if (count == 0)
            return AVERROR_EOF;
        // A read interrupted by a signal is simply tried again.
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekSource(void* opaque, int64_t offset, int whence)
{
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(opaque));
    // libavformat asks for the size through the same callback; this answers without moving the
    // position.
    if (whence & AVSEEK_SIZE) {
        struct stat status;
        return ::fstat(fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
    }
    // AVSEEK_FORCE is libavformat's own flag and unknown to lseek, so it is masked out.
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// What the file says of one of its streams.
MediaStream describe(const AVStream* stream)
{
    const AVCodecParameters* parameters = stream->codecpar;
    MediaStream described;
    switch (parameters->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        described.kind = MediaStream::Kind::video;
        break;
    case AVMEDIA_TYPE_AUDIO:
        described.kind = MediaStream::Kind::audio;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        described.kind = MediaStream::Kind::subtitle;
        break;
    default:
        break;
    }
    // Cover art is stored as a video stream, and this flag is what tells it from a real one.
    described.coverPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    described.codedSize = QSize(parameters->width, parameters->height);
    // The container's aspect goes before the codec's. If neither is set, the described value keeps
    // its default.
    AVRational aspect = stream->sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = parameters->sample_aspect_ratio;
    if (aspect.num > 0 && aspect.den > 0)
        described.pixelAspect = av_q2d(aspect);
    size_t size = 0;
    // The size is checked before nine integers are relied on. In these units 65536 is 1.0; the u,
    // v and w entries are not read.
    if (const auto* matrix = reinterpret_cast<const int32_t*>(
            av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
        matrix && size >= 9 * sizeof(int32_t)) {
        // 16.16 fixed point: [a b u; c d v; tx ty w].
        described.display = AffineTransform{matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0,
                                            matrix[4] / 65536.0, matrix[6] / 65536.0, matrix[7] / 65536.0};
    }
    described.bitRate = parameters->bit_rate;
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        described.frameRate = av_q2d(stream->avg_frame_rate);
    described.aac = parameters->codec_id == AV_CODEC_ID_AAC;
    return described;
}

} // namespace

// Returns null on any failure. Once the source object exists it owns the file and the I/O context,
// so later returns need no cleanup of their own.
std::unique_ptr<FfmpegSource> FfmpegSource::open(const Path& path)
{
    platform::RegularFile file = platform::RegularFile::open(path);
    if (!file.isOpen())
        return nullptr;
    constexpr int bufferSize = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (!buffer)
        return nullptr;
    // Set up for reading only: the zero and the null writer say so.
    AVIOContext* io = avio_alloc_context(buffer, bufferSize, 0, reinterpret_cast<void*>(intptr_t(file.fd())),
                                         &readSource, nullptr, &seekSource);
    if (!io) {
        av_free(buffer);
        return nullptr;
    }
    std::unique_ptr<FfmpegSource> input(new FfmpegSource(std::move(file), io));
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    context->pb = io;
    // The name still helps to recognise the container, as when libavformat opens a file itself. On
    // failure the context is freed, the reads' context is not.
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return nullptr;
    // Handed over only after a successful open, since a failed one has already freed the context.
    input->m_context = context;
    // Reads some packets to learn what the headers leave out, so it must come before the streams
    // are described.
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        input->m_streams.append(describe(context->streams[i]));
    return input;
}

FfmpegSource::~FfmpegSource()
{
    // The format context goes first because it still refers to the I/O context, which it leaves
    // open when the caller supplied it.
    avformat_close_input(&m_context);
    if (m_io) {
        // libavformat may have replaced the buffer since open, so the current one is freed, not
        // the one first allocated.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

QList<MediaStream> FfmpegSource::streams() const
{
    return m_streams;
}

long long FfmpegSource::bitRate() const
{
    // A negative value is reported as 0.
    return std::max<long long>(m_context->bit_rate, 0);
}

std::chrono::microseconds FfmpegSource::duration() const
{
    // AV_TIME_BASE is microseconds.
    const int64_t duration = m_context->duration;
    // An unknown or negative duration is reported as zero.
    return std::chrono::microseconds(duration != AV_NOPTS_VALUE && duration > 0 ? duration : 0);
}

bool FfmpegSource::muxerAccepts(const char* muxer, int stream) const
{
    const AVOutputFormat* format = av_guess_format(muxer, nullptr, nullptr);
    if (!format || stream < 0 || unsigned(stream) >= m_context->nb_streams)
        return false;
    // The query can also answer that it doesn't know, with a negative code; comparing with 1
    // counts that as a no.
    return avformat_query_codec(format, m_context->streams[stream]->codecpar->codec_id,
                                FF_COMPLIANCE_NORMAL) == 1;
}

Outcome FfmpegSource::run(const Job& job, const StopCheck& shouldStop)
{
    // The runner is destroyed on return, so the output is closed, and deleted if need be, before
    // the caller sees the outcome.
    Runner runner(m_context, job, shouldStop);
    return runner.run();
}

} // namespace quorvane::media
