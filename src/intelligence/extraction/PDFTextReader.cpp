#include "intelligence/extraction/PDFTextReader.h"

#include "execution/documents/PDFEngine.h"
#include "intelligence/extraction/TextExtractor.h"
#include "intelligence/extraction/TextRecognizer.h"

#include <algorithm>
#include <memory>

namespace quorvane {

namespace {

constexpr double largestSide = 4000;

} // namespace

QString PDFTextReader::text(const Path& file, const TextExtractor& extractor)
{
    // The text layers through poppler's core; the pages without one (scans) are rendered, the
    // document opened once for the first of them, and recognised by one engine.
    const PDFEngine* engine = PDFEngine::instance();
    if (engine == nullptr)
        return {};
    std::unique_ptr<PDFDocument> rendered;
    std::unique_ptr<TextRecognizer> recognizer;
    const auto recognise = [&](const QString& document, int index) -> std::optional<QString> {
        if (!rendered)
            rendered = engine->open(document, PDFEngine::Rendering::plain);
        if (!rendered || rendered->isLocked())
            return std::nullopt;
        const auto image = pageImage(*rendered, index, extractor.stop());
        if (!image)
            return std::nullopt;
        if (!recognizer) {
            recognizer = std::make_unique<TextRecognizer>(
                extractor.recognition(),
                TextExtractor::recognitionLanguages(TextRecognizer::installedLanguages()));
        }
        return recognizer->text(*image, extractor.stop());
    };
    return engine->textLayers(file, extractor.budget(), extractor.stop(), recognise);
}

std::optional<QImage> PDFTextReader::pageImage(const PDFDocument& document, int page,
                                               const std::stop_token& stop)
{
    // The displayed size: the crop box, its sides exchanged for a page turned by a quarter.
    const QSizeF size = document.pageSize(page).value_or(QSizeF());
    if (!(size.width() >= 1) || !(size.height() >= 1))
        return std::nullopt;
    const double scale = std::min(largestSide / std::max(size.width(), size.height()), 2.0);
    const int width = int(scale * size.width());
    const int height = int(scale * size.height());
    if (width < 1 || height < 1)
        return std::nullopt;
    const QImage rendered = document.render(page, 72.0 * scale, 72.0 * scale, QSize(width, height), stop);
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
