#pragma once

#include "execution/ConversionRegistry.h"

#include <functional>
#include <optional>

namespace quorvane {

// The videos family of conversions: the destination's extension tells what to write (the sound
// alone, a QuickTime or an MPEG-4 file), reduced when the request carries a longest side.
struct VideoConverters
{
    std::function<void(const Path& source, const Path& temporary, const QString& fileExtension,
                       std::optional<int> maxPixelSide, const StopCheck& shouldStop)>
        convertVideoFile;

    // The real step, through FFmpeg's plug-in.
    VideoConverters();

    // Gives the registry the videos converter. Throws as ConversionRegistry::add.
    void registerIn(ConversionRegistry& registry) const;
};

} // namespace quorvane
