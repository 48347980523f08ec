/*
 * Holds the video conversion as a replaceable function and registers a converter that unpacks each
 * request into its arguments.
 */
#include "execution/video/VideoConverters.h"

#include "execution/video/VideoConversion.h"

namespace quorvane {

VideoConverters::VideoConverters()
    : convertVideoFile([](auto&&... arguments) {
        // The qualified name is needed because the member of the same name hides the free
        // function.
        quorvane::convertVideoFile(std::forward<decltype(arguments)>(arguments)...);
    })
{
}

void VideoConverters::registerIn(ConversionRegistry& registry) const
{
    // The step is copied into the converter, so replacing the member later does not affect a
    // registry already filled.
    registry.add(ConversionFamily::videos, [step = convertVideoFile](const ConversionRequest& request) {
        step(request.source, request.temporary, request.outputExtension(), request.maxPixelSide,
             request.shouldStop);
    });
}

} // namespace quorvane
