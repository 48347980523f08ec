/*
 * Fills the table's image slot with a lambda that forwards to convertImageFile, whose stop check
 * keeps its empty default.
 */
#include "execution/images/ImageConversionSteps.h"

#include "execution/images/ImageConversion.h"

namespace quorvane {

void installImageConversions(ConversionSteps& steps)
{
    steps.convertImageFile = [](const Path& source, const Path& temporary, const platform::UniformType& type,
                                std::optional<int> maxPixelSide) {
        convertImageFile(source, temporary, type, maxPixelSide);
    };
}

} // namespace quorvane
