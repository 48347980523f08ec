/*
 * Ties the codecs' interface to the plug-in library's name, and gives the loader the log category
 * and message for when it is unavailable.
 */
#include "execution/images/ImageCodecs.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(imageCodecsLog, "quorvane.images")

namespace quorvane {

const ImageCodecs* ImageCodecs::loaded()
{
    return platform::PluginLibrary::load<ImageCodecs>(
        QStringLiteral("quorvane_plugin_imagecodecs"), imageCodecsLog,
        "HEIF, camera raw, OpenEXR and JPEG 2000 files and image metadata are unavailable:");
}

} // namespace quorvane
