/*
 * Registers a converter that unpacks a request into the step's arguments, taking the output type
 * from the destination.
 */
#include "execution/images/ImageConverters.h"

#include "execution/images/ImageConversion.h"

namespace quorvane {

ImageConverters::ImageConverters()
    : convertImageFile(&quorvane::convertImageFile)
{
}

void ImageConverters::registerIn(ConversionRegistry& registry) const
{
    // The step is copied into the lambda, so the registered converter does not depend on this
    // object's lifetime.
    registry.add(ConversionFamily::images, [step = convertImageFile](const ConversionRequest& request) {
        step(request.source, request.temporary, imageOutputType(request.destination), request.maxPixelSide,
             request.shouldStop);
    });
}

} // namespace quorvane
