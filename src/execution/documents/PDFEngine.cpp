#include "execution/documents/PDFEngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>
#include <mutex>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(pdfLog, "quorvane.pdf")

} // namespace

const PDFEngine* PDFEngine::instance(platform::PluginError* error)
{
    platform::PluginError reason;
    const PDFEngine* engine =
        platform::PluginLibrary::load<PDFEngine>(QStringLiteral("quorvane_plugin_poppler"), &reason);
    if (engine == nullptr) {
        static std::once_flag logged;
        std::call_once(logged,
                       [&reason] { qCWarning(pdfLog).noquote() << "PDFs cannot be read:" << reason.detail; });
        if (error != nullptr)
            *error = reason;
    }
    return engine;
}

} // namespace quorvane
