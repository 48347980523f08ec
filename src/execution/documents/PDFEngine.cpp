#include "execution/documents/PDFEngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(pdfLog, "quorvane.pdf")

} // namespace

const PDFEngine* PDFEngine::instance(platform::PluginError* error)
{
    return platform::PluginLibrary::load<PDFEngine>(QStringLiteral("quorvane_plugin_poppler"), pdfLog,
                                                    "PDFs cannot be read:", error);
}

} // namespace quorvane
