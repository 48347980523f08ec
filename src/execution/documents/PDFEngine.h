#pragma once

#include "execution/documents/PDFDocument.h"
#include "platform/PluginError.h"
#include "platform/PluginId.h"

#include <QString>
#include <QtPlugin>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace quorvane {

// What the program does with PDFs through poppler, the library kept in the plug-in
// quorvane_plugin_poppler: opening a document to render its pages (the page conversions, the text
// extraction's scans, the quick look) and reading the text layers of its first pages. The plug-in
// is loaded on the first call of instance(); the tray and everything that reads no PDF start
// without poppler.
class PDFEngine
{
public:
    virtual ~PDFEngine() = default;

    // How pages are painted: plain as poppler paints by default, or smooth (shapes and text
    // antialiased) on opaque white paper, for pictures people look at.
    enum class Rendering
    {
        plain,
        smooth
    };

    // The PDF at `path` (a path a library may be handed, RegularFile::procPath included); nullptr
    // when it cannot be opened. A locked document is opened: ask isLocked.
    virtual std::unique_ptr<PDFDocument> open(const QString& path, Rendering rendering) const = 0;

    // Reads a page without a text layer of its own, given the path of the open document and the
    // page's index from 0; none leaves the page out.
    using PageReader = std::function<std::optional<QString>(const QString& document, int page)>;
    // The text layers of the first pages of the PDF at `path`, as the text extraction reads them
    // (PDFTextLayer::text, with the same arguments).
    virtual QString textLayers(const QString& path, qsizetype budget, const std::stop_token& stop,
                               const PageReader& readPage) const = 0;

    // The plug-in's engine, loaded once for the process; nullptr when the plug-in is unavailable,
    // the reason in `error` if given and in the log (once).
    static const PDFEngine* instance(platform::PluginError* error = nullptr);
};

} // namespace quorvane

Q_DECLARE_INTERFACE(quorvane::PDFEngine, QUORVANE_PLUGIN_IID("PDFEngine"))
