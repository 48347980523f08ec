#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

namespace quorvane::media {

// One decoded frame of a video, its pixel aspect applied, as 8-bit RGB rows (3 bytes a pixel, rows
// of 3 × width bytes one after the other), with the turn that shows it upright.
struct VideoFrame
{
    // The most pixels a frame may declare to be decoded, more than 8K video's 33 million: its
    // decoder holds it whole (and the frames it refers to) before it is reduced.
    static constexpr qint64 mostPixels = 40'000'000;

    QSize size;
    QByteArray rgb;
    double clockwiseTurn = 0; // in degrees

    friend bool operator==(const VideoFrame&, const VideoFrame&) = default;
};

} // namespace quorvane::media
