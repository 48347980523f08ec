#pragma once

#include "core/ConversionPlans.h"
#include "core/Proposal.h"

#include <QHashFunctions>
#include <array>

namespace quorvane {

// Videos converted to another container, reduced, or reduced to their sound track.
struct ConvertVideos
{
    // Declared in this order.
    enum class Kind
    {
        toMP4,
        toMOV,
        reduce,
        audio
    };
    static constexpr std::array<Kind, 4> allKinds{Kind::toMP4, Kind::toMOV, Kind::reduce, Kind::audio};
    // The largest side of a reduced video, in pixels.
    static constexpr int reducedPixelSide = 1280;

    Kind kind = Kind::toMP4;

    Proposal propose(const QList<Path>& files) const;
    // Beside the source: clip.mov gives clip.mp4 (toMP4), clip.mov (toMOV), "clip (compressée).mp4"
    // (reduce) and clip-son.m4a (audio). Refuses a file that is not a video (notAVideo) and, for
    // every kind but reduce, one that already has the target extension (alreadyInFormat).
    Path destination(const Path& source) const;
    // The same, the refusal as a reason.
    Conversion conversion(const Path& source) const;

    friend bool operator==(const ConvertVideos&, const ConvertVideos&) = default;
};

size_t qHash(const ConvertVideos& action, size_t seed = 0);

} // namespace quorvane
