#include "intelligence/extraction/OCREngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>
#include <mutex>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(ocrLog, "quorvane.ocr")

} // namespace

const OCREngine* OCREngine::instance(platform::PluginError* error)
{
    platform::PluginError reason;
    const OCREngine* engine =
        platform::PluginLibrary::load<OCREngine>(QStringLiteral("quorvane_plugin_ocr"), &reason);
    if (engine == nullptr) {
        static std::once_flag logged;
        std::call_once(logged, [&reason] {
            qCWarning(ocrLog).noquote() << "Text cannot be recognised:" << reason.detail;
        });
        if (error != nullptr)
            *error = reason;
    }
    return engine;
}

} // namespace quorvane
