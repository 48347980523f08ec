#include "execution/video/VideoFacts.h"

#include "execution/video/MediaPipeline.h"
#include "execution/video/VideoPresets.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace media {

std::optional<VideoFacts> factsOf(const InputFile& input)
{
    const AVFormatContext* context = input.context();
    VideoFacts facts;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const AVMediaType type = stream->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && facts.videoStream < 0 &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            facts.videoStream = int(i);
        else if (type == AVMEDIA_TYPE_AUDIO && !facts.audioStream)
            facts.audioStream = int(i);
    }
    if (facts.videoStream < 0)
        return std::nullopt;
    const AVStream* video = context->streams[facts.videoStream];
    const AVCodecParameters* parameters = video->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0)
        return std::nullopt;

    AVRational aspect = video->sample_aspect_ratio;
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = parameters->sample_aspect_ratio;
    const double pixelAspect = aspect.num > 0 && aspect.den > 0 ? av_q2d(aspect) : 1.0;
    facts.naturalSize = QSizeF(parameters->width * pixelAspect, parameters->height);

    size_t size = 0;
    if (const auto* matrix = reinterpret_cast<const int32_t*>(
            av_stream_get_side_data(video, AV_PKT_DATA_DISPLAYMATRIX, &size));
        matrix && size >= 9 * sizeof(int32_t)) {
        // 16.16 fixed point: [a b u; c d v; tx ty w].
        facts.transform = AffineTransform{matrix[0] / 65536.0, matrix[1] / 65536.0, matrix[3] / 65536.0,
                                          matrix[4] / 65536.0, matrix[6] / 65536.0, matrix[7] / 65536.0};
    }

    long long bitRate = parameters->bit_rate;
    if (bitRate <= 0 && context->bit_rate > 0) {
        // Containers that keep no per-stream rate: the whole file's rate less the sound's.
        long long others = 0;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            if (int(i) != facts.videoStream)
                others += std::max<int64_t>(context->streams[i]->codecpar->bit_rate, 0);
        }
        bitRate = std::max<long long>(context->bit_rate - others, 0);
    }
    facts.bitRate = float(bitRate);
    if (video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0)
        facts.frameRate = float(av_q2d(video->avg_frame_rate));
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        facts.duration = std::chrono::microseconds(context->duration); // AV_TIME_BASE is microseconds
    if (facts.audioStream)
        facts.audioIsAAC = context->streams[*facts.audioStream]->codecpar->codec_id == AV_CODEC_ID_AAC;
    return facts;
}

} // namespace media

std::optional<VideoFacts> loadVideoFacts(const Path& path)
{
    const auto input = media::InputFile::open(path);
    if (!input)
        return std::nullopt;
    return media::factsOf(*input);
}

QSizeF displayedSize(const VideoFacts& facts)
{
    return facts.transform.appliedTo(facts.naturalSize);
}

QSize reducedVideoSize(const QSizeF& displayed, int maxPixelSide)
{
    const double longer = std::max(displayed.width(), displayed.height());
    const double scale = longer > 0 ? std::min(maxPixelSide / longer, 1.0) : 1.0;
    auto side = [scale](double length) {
        return std::max(2, 2 * int(std::round(length * scale / 2))); // std::round: halves away from zero
    };
    return QSize(side(displayed.width()), side(displayed.height()));
}

long long reducedBitRate(float bitRate)
{
    if (bitRate <= 0)
        return videopresets::reductionMaximumBitRate;
    return std::min(static_cast<long long>(std::trunc(double(bitRate) * videopresets::reductionBitRateShare)),
                    videopresets::reductionMaximumBitRate);
}

int reducedFrameRate(float frameRate)
{
    if (frameRate <= 0)
        return videopresets::reductionDefaultFrameRate;
    return std::max(1, int(std::round(frameRate)));
}

} // namespace quorvane
