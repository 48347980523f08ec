#pragma once

#include "core/Path.h"

#include <QString>
#include <functional>
#include <optional>
#include <stop_token>

namespace quorvane {

// The text of a PDF's first pages from their text layers, through poppler: each page's text in
// reading order (its blocks of lines one after the other, not placed as on the page), the layout
// poppler's own text tool gives without options. A page whose layer holds next to nothing (a scan)
// is read by the caller's page reader instead.
struct PDFTextLayer
{
    // How many pages are read from the start of the document.
    static constexpr int pagesRead = 5;
    // A text layer shorter than this, in characters, is taken for a scan's stray marks.
    static constexpr qsizetype minimumCharacters = 20;

    // Reads a page that has no text layer of its own, given the path of the open document (the very
    // file the layers were read from, valid during the call) and the page's index from 0; none
    // leaves the page out.
    using PageReader = std::function<std::optional<QString>(const QString& document, int page)>;

    // Each page's text followed by a line break, empty for a PDF that cannot be opened or needs a
    // password. No page is started once the text holds budget characters or once stop is
    // triggered, and the page under way is given up then. Without a reader, pages without a text
    // layer are left out.
    static QString text(const Path& file, qsizetype budget, const std::stop_token& stop,
                        const PageReader& readPage = {});
};

} // namespace quorvane
