#include "execution/images/ImageCodecs.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>
#include <mutex>

Q_LOGGING_CATEGORY(imageCodecsLog, "quorvane.images")

namespace quorvane {

const ImageCodecs* ImageCodecs::loaded()
{
    platform::PluginError error;
    const ImageCodecs* codecs =
        platform::PluginLibrary::load<ImageCodecs>(QStringLiteral("quorvane_plugin_imagecodecs"), &error);
    if (codecs == nullptr) {
        // The plug-in's failure is remembered for the process: said once.
        static std::once_flag once;
        std::call_once(once, [&error] {
            qCWarning(imageCodecsLog).noquote()
                << "HEIF, camera raw, OpenEXR and JPEG 2000 files and image metadata are unavailable:"
                << error.plugin << error.detail;
        });
    }
    return codecs;
}

} // namespace quorvane
