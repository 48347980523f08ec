/*
 * Fills the video entry of a ConversionSteps table with a lambda that forwards to the
 * convertVideoFile overload using FFmpeg's engine.
 */
#include "execution/video/VideoConversionSteps.h"

#include "execution/video/VideoConversion.h"

namespace quorvane {

void installVideoConversions(ConversionSteps& steps)
{
    steps.convertVideoFile = [](const Path& source, const Path& temporary, const QString& fileExtension,
                                std::optional<int> maxPixelSide, const StopCheck& shouldStop) {
        convertVideoFile(source, temporary, fileExtension, maxPixelSide, shouldStop);
    };
}

} // namespace quorvane
