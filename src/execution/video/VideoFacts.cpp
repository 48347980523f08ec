/*
 * Reads from an opened source the few facts a reduction depends on, and derives the reduced size,
 * bit rate and frame rate from them. The stream facts come from one pass over the list, and the
 * rate helpers accept the 0 that stands for an unknown value.
 */
#include "execution/video/VideoFacts.h"

#include "execution/video/MediaEngine.h"
#include "execution/video/MediaSource.h"
#include "execution/video/VideoPresets.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace media {

std::optional<VideoFacts> factsOf(const MediaSource& source)
{
    const QList<MediaStream> streams = source.streams();
    VideoFacts facts;
    for (int i = 0; i < streams.size(); ++i) {
        const MediaStream& stream = streams[i];
        if (stream.kind == MediaStream::Kind::video && facts.videoStream < 0 && !stream.coverPicture)
            facts.videoStream = i;
        else if (stream.kind == MediaStream::Kind::audio && !facts.audioStream)
            facts.audioStream = i;
    }
    if (facts.videoStream < 0)
        return std::nullopt;
    const MediaStream& video = streams[facts.videoStream];
    if (video.codedSize.width() <= 0 || video.codedSize.height() <= 0)
        return std::nullopt;
    // Only the width is stretched: 720 × 576 with a pixel aspect of 1.5 becomes 1080 × 576.
    facts.naturalSize = QSizeF(video.codedSize.width() * video.pixelAspect, video.codedSize.height());
    facts.transform = video.display;

    long long bitRate = video.bitRate;
    if (bitRate <= 0 && source.bitRate() > 0) {
        // Containers that keep no per-stream rate: the whole file's rate less the sound's.
        long long others = 0;
        for (int i = 0; i < streams.size(); ++i) {
            if (i != facts.videoStream)
                others += std::max<long long>(streams[i].bitRate, 0);
        }
        // With 5,000,000 for the file and 192,000 for the sound, the video gets 4,808,000. A
        // stream without a rate subtracts nothing, and a negative remainder becomes 0, meaning
        // unknown.
        bitRate = std::max<long long>(source.bitRate() - others, 0);
    }
    facts.bitRate = float(bitRate);
    facts.frameRate = float(video.frameRate);
    facts.duration = source.duration();
    if (facts.audioStream)
        facts.audioIsAAC = streams[*facts.audioStream].aac;
    return facts;
}

} // namespace media

std::optional<VideoFacts> loadVideoFacts(const Path& path)
{
    const media::MediaEngine* engine = media::MediaEngine::ffmpeg();
    const auto source = engine ? engine->open(path) : nullptr;
    if (!source)
        return std::nullopt;
    return media::factsOf(*source);
}

QSizeF displayedSize(const VideoFacts& facts)
{
    return facts.transform.appliedTo(facts.naturalSize);
}

// Halving, rounding and doubling keeps the sides even: 1000 × 333 limited to 500 gives 500 × 166,
// as 83.25 rounds to 83. An empty size skips the division and yields 2 × 2.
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
    // A source of 1,000,000 gives 600,000; one of 5,000,000 would give 3,000,000 and is capped at
    // 2,000,000.
    return std::min(static_cast<long long>(std::trunc(double(bitRate) * videopresets::reductionBitRateShare)),
                    videopresets::reductionMaximumBitRate);
}

int reducedFrameRate(float frameRate)
{
    if (frameRate <= 0)
        return videopresets::reductionDefaultFrameRate;
    // 29.97 becomes 30, while 0.3 would round to 0, which VideoEncoding reads as keeping the
    // source's timing; hence the floor of 1.
    return std::max(1, int(std::round(frameRate)));
}

} // namespace quorvane
