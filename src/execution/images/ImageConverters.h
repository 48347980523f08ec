#pragma once

#include "execution/ConversionRegistry.h"
#include "platform/UniformType.h"

#include <functional>
#include <optional>

namespace quorvane {

// The images family of conversions, which also takes the sources of no family: the image is
// re-encoded in the type its destination's extension names (imageOutputType), reduced when the
// request carries a longest side. The run's stop check goes along: a stop ends the conversion under
// way (FileFailure stopped).
struct ImageConverters
{
    std::function<void(const Path& source, const Path& temporary, const platform::UniformType& type,
                       std::optional<int> maxPixelSide, const StopCheck& shouldStop)>
        convertImageFile;

    // The real step: Qt's image formats, libheif, LibRaw, OpenJPEG, OpenEXR and exiv2.
    ImageConverters();

    // Gives the registry the images converter. Throws as ConversionRegistry::add.
    void registerIn(ConversionRegistry& registry) const;
};

} // namespace quorvane
