#pragma once

#include "core/Path.h"
#include "execution/ConversionHelpers.h"
#include "execution/documents/PDFDocument.h"

#include <QImage>
#include <QSize>
#include <optional>

namespace quorvane {

// The pixel size a page of the displayed size (in PDF points, 1/72 inch) is rendered at: twice its
// point size (144 pixels per inch) unless the longer side would exceed 8192 pixels, in which case
// the longer side becomes 8192. Each side rounded to the nearest whole number, halves away from
// zero. None unless both sides are finite and positive and both results at least 1.
std::optional<QSize> pageRenderSize(double width, double height);

// One page of a document opened for smooth rendering, on opaque white at pageRenderSize of its
// displayed size (crop box, turned by the page's own rotation), as an RGB image without alpha. None
// when the page has no usable size or cannot be rendered.
std::optional<QImage> renderPDFPage(const PDFDocument& document, int page);

// Renders every page of the PDF at `source` into a new folder at the temporary path, one PNG per
// page named "page NN.png" (numbers padded to the digits of the page count, at least two). Throws
// FileFailure: sourceMissing / other(-5) for a PDF that cannot be opened or has no page;
// notPermitted for one that needs a password; the errno reason when the folder cannot be created
// (destinationExists when something stands there); other(-6) when a page cannot be rendered or
// written, or the PDF engine is unavailable; stopped when the stop check answers true (asked before
// the first page and after every page but the last). The folder is removed on every failure after
// its creation.
void renderPDFPages(const Path& source, const Path& temporary, const StopCheck& shouldStop);

} // namespace quorvane
