#pragma once

#include "core/Path.h"

#include <QImage>
#include <QString>
#include <optional>
#include <stop_token>

namespace quorvane {

class PDFDocument;
class TextExtractor;

// The text of PDF files through the PDF engine: the text layer of the first pages, and the
// recognised text of pages that have next to none (scans). See TextExtractor::pdfText and
// TextExtractor::pageImage.
struct PDFTextReader
{
    static QString text(const Path& file, const TextExtractor& extractor);
    static std::optional<QImage> pageImage(const PDFDocument& document, int page,
                                           const std::stop_token& stop = {});
};

} // namespace quorvane
