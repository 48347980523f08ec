#pragma once

#include "core/Path.h"
#include "execution/video/AffineTransform.h"

#include <QSizeF>
#include <chrono>
#include <optional>

namespace quorvane {

// What the reduction needs to know of a source, read once before anything is built.
struct VideoFacts
{
    int videoStream = -1;           // the first video stream (cover pictures do not count)
    std::optional<int> audioStream; // the first audio stream, when there is one
    QSizeF naturalSize;             // the video's stored size in pixels, pixel aspect applied
    AffineTransform transform;      // the display matrix: how the frames are turned for display
    float bitRate = 0;              // the video stream's bit rate, 0 without an estimate
    float frameRate = 0;            // the nominal frame rate, 0 when the container has none
    std::chrono::microseconds duration{0};
    bool audioIsAAC = false;

    friend bool operator==(const VideoFacts&, const VideoFacts&) = default;
};

// The facts of the media file at the path; none when it cannot be opened (the media engine being
// unavailable too) or has no video stream.
std::optional<VideoFacts> loadVideoFacts(const Path& path);

namespace media {
class MediaSource;
// The facts of a source already opened.
std::optional<VideoFacts> factsOf(const MediaSource& source);
} // namespace media

// The displayed size: the natural size turned by the transform.
QSizeF displayedSize(const VideoFacts& facts);

// The reduced size of a displayed size: scaled to fit maxPixelSide on the longer side (never
// enlarged), each side 2 × round(side × scale / 2), halves away from zero, and at least 2.
QSize reducedVideoSize(const QSizeF& displayed, int maxPixelSide);

// The reduction's average bit rate: min(trunc(60 % of bitRate), 2 Mbit/s), 2 Mbit/s without one.
long long reducedBitRate(float bitRate);

// The reduction's constant frame rate: the nominal rate rounded (halves away from zero), 30
// without one, at least 1.
int reducedFrameRate(float frameRate);

} // namespace quorvane
