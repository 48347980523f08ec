#pragma once

#include <QByteArray>
#include <QSize>

namespace quorvane::media {

// One decoded frame of a video, its pixel aspect applied, as 8-bit RGB rows (3 bytes a pixel, rows
// of 3 × width bytes one after the other), with the turn that shows it upright.
struct VideoFrame
{
    QSize size;
    QByteArray rgb;
    double clockwiseTurn = 0; // in degrees

    friend bool operator==(const VideoFrame&, const VideoFrame&) = default;
};

} // namespace quorvane::media
