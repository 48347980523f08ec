#include "intelligence/extraction/PDFTextReader.h"

#include "core/TextRules.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <memory>
#include <poppler-qt6.h>

namespace quorvane {

namespace {

constexpr int pagesRead = 5;
// A text layer shorter than this is taken for a scan's stray marks.
constexpr qsizetype textLayerMinimum = 20;
constexpr double largestSide = 4000;

} // namespace

QString PDFTextReader::text(const Path& file, const TextExtractor& extractor)
{
    // Poppler reads the file this descriptor holds: never a pipe or a device put in its place.
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return {};
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(opened.procPath());
    if (!document || document->isLocked())
        return {};
    // One engine for the pages that need it, loaded with the first.
    std::unique_ptr<TextRecognizer> recognizer;
    QString text;
    const int count = std::min(document->numPages(), pagesRead);
    for (int index = 0; index < count; ++index) {
        if (text::characterCount(text) >= extractor.budget() || extractor.stop().stop_requested())
            continue;
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page)
            continue;
        const QString layer = page->text(QRectF());
        if (text::characterCount(layer) >= textLayerMinimum) {
            text += layer + QLatin1Char('\n');
            continue;
        }
        const auto image = pageImage(*page);
        if (!image)
            continue;
        if (!recognizer) {
            recognizer = std::make_unique<TextRecognizer>(
                extractor.recognition(),
                TextExtractor::recognitionLanguages(TextRecognizer::installedLanguages()));
        }
        text += recognizer->text(*image, extractor.stop()) + QLatin1Char('\n');
    }
    return text;
}

std::optional<QImage> PDFTextReader::pageImage(const Poppler::Page& page)
{
    // The displayed size: the crop box, its sides exchanged for a page turned by a quarter.
    const QSizeF size = page.pageSizeF();
    if (!(size.width() >= 1) || !(size.height() >= 1))
        return std::nullopt;
    const double scale = std::min(largestSide / std::max(size.width(), size.height()), 2.0);
    const int width = int(scale * size.width());
    const int height = int(scale * size.height());
    if (width < 1 || height < 1)
        return std::nullopt;
    const QImage rendered = page.renderToImage(72.0 * scale, 72.0 * scale, 0, 0, width, height);
    if (rendered.isNull())
        return std::nullopt;
    // Poppler paints on white; drawn without alpha, in gray, one byte a pixel.
    QImage gray = rendered.convertToFormat(QImage::Format_Grayscale8);
    if (gray.isNull())
        return std::nullopt;
    const int dotsPerMeter = int(72.0 * scale / 0.0254 + 0.5);
    gray.setDotsPerMeterX(dotsPerMeter);
    gray.setDotsPerMeterY(dotsPerMeter);
    return gray;
}

} // namespace quorvane
