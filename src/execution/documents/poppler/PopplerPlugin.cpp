/*
 * Opens PDFs through poppler-qt6 for their pages, and hands requests for text layers on to
 * PDFTextLayer, which opens the file by itself, so the two share no document.
 */
#include "execution/documents/poppler/PopplerPlugin.h"

#include "execution/documents/pdftext/PDFTextLayer.h"
#include "execution/documents/poppler/PopplerDocument.h"

#include <QColor>

namespace quorvane {

PopplerPlugin::PopplerPlugin()
{
    // poppler's complaints about damaged files would only reach the log; the callers' failures say
    // enough.
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
}

std::unique_ptr<PDFDocument> PopplerPlugin::open(const QString& path, Rendering rendering) const
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    // A file that needs a password still gives a document here, and isLocked() tells it apart.
    if (!document)
        return nullptr;
    // Set before the document is wrapped, so that they hold for each page rendered from it.
    if (rendering == Rendering::smooth) {
        document->setPaperColor(Qt::white);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
    }
    return std::make_unique<PopplerDocument>(std::move(document));
}

QString PopplerPlugin::textLayers(const QString& path, qsizetype budget, const std::stop_token& stop,
                                  const PageReader& readPage) const
{
    return PDFTextLayer::text(path, budget, stop, readPage);
}

} // namespace quorvane
