#pragma once

#include "core/Path.h"

#include <QImage>
#include <QString>
#include <optional>

namespace Poppler {
class Page;
}

namespace quorvane {

class TextExtractor;

// The text of PDF files through poppler: the text layer of the first pages, and the recognised text
// of pages that have next to none (scans). See TextExtractor::pdfText and TextExtractor::pageImage.
struct PDFTextReader
{
    static QString text(const Path& file, const TextExtractor& extractor);
    static std::optional<QImage> pageImage(const Poppler::Page& page);
};

} // namespace quorvane
