#include "intelligence/extraction/OCREngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(ocrLog, "quorvane.ocr")

} // namespace

const OCREngine* OCREngine::instance(platform::PluginError* error)
{
    return platform::PluginLibrary::load<OCREngine>(QStringLiteral("quorvane_plugin_ocr"), ocrLog,
                                                    "Text cannot be recognised:", error);
}

} // namespace quorvane
