#pragma once

#include "execution/video/AffineTransform.h"

#include <QSize>

namespace quorvane::media {

// What a media file says of one of its streams, as the conversions and the facts of a video need it.
struct MediaStream
{
    enum class Kind
    {
        video,
        audio,
        subtitle,
        other // data, attachments, anything else
    };

    Kind kind = Kind::other;
    bool coverPicture = false; // a still picture attached to the file (album art), not a moving video
    QSize codedSize;           // a video's frames as stored, in pixels
    double pixelAspect = 1;    // a video pixel's width over its height, 1 when the file says nothing
    AffineTransform display;   // how a video's frames are turned for display (its display matrix)
    long long bitRate = 0;     // 0 when the file keeps no rate for the stream
    double frameRate = 0;      // a video's average frame rate, 0 when the container has none
    bool aac = false;          // sound coded as AAC

    friend bool operator==(const MediaStream&, const MediaStream&) = default;
};

} // namespace quorvane::media
