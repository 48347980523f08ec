#include "execution/documents/PDFPages.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/documents/PDFEngine.h"

#include <QColor>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>

namespace quorvane {

namespace {

constexpr double maximumSide = 8192;
constexpr double preferredScale = 2; // 144 pixels per inch

int digitCount(int value)
{
    int digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

QString pageFileName(int number, int width)
{
    return QStringLiteral("page %1.png").arg(number, width, 10, QLatin1Char('0'));
}

// Writes one PNG at a path where nothing stands yet.
bool writePNG(const QImage& image, const Path& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    QImageWriter writer(&file, "png");
    const bool written = writer.write(image);
    file.close();
    return written && file.error() == QFileDevice::NoError;
}

} // namespace

std::optional<QSize> pageRenderSize(double width, double height)
{
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        return std::nullopt;
    const double scale = std::min(maximumSide / std::max(width, height), preferredScale);
    const double w = std::round(width * scale); // std::round: halves away from zero
    const double h = std::round(height * scale);
    if (w < 1 || h < 1)
        return std::nullopt;
    return QSize(int(w), int(h));
}

std::optional<QImage> renderPDFPage(const PDFDocument& document, int page)
{
    const std::optional<QSizeF> displayed = document.pageSize(page);
    if (!displayed)
        return std::nullopt;
    const auto size = pageRenderSize(displayed->width(), displayed->height());
    if (!size)
        return std::nullopt;
    // A resolution per axis maps the displayed size exactly onto the pixel size, the image made
    // exactly that size.
    const double xResolution = 72.0 * size->width() / displayed->width();
    const double yResolution = 72.0 * size->height() / displayed->height();
    QImage image = document.render(page, xResolution, yResolution, *size, {});
    if (image.isNull() || image.size() != *size)
        return std::nullopt;
    // The paper is opaque white; flatten onto it anyway so no alpha channel reaches the file.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        painter.end();
        return flat;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void renderPDFPages(const Path& source, const Path& temporary, const StopCheck& shouldStop)
{
    const platform::RegularFile file = openSource(source, FailureReason::pdfUnreadable);
    const PDFEngine* engine = PDFEngine::instance();
    if (engine == nullptr)
        throw FileFailure(FailureReason::other(FailureReason::pdfPageNotRendered));
    const std::unique_ptr<PDFDocument> document = engine->open(file.procPath(), PDFEngine::Rendering::smooth);
    if (!document)
        throw FileFailure(unreadableSourceReason(source, FailureReason::pdfUnreadable));
    // No password is ever tried: a PDF that opens without one is converted, encrypted or not.
    if (document->isLocked())
        throw FileFailure(FailureReason::Kind::notPermitted);
    const int pageCount = document->pageCount();
    if (pageCount < 1)
        throw FileFailure(unreadableSourceReason(source, FailureReason::pdfUnreadable));

    if (::mkdir(QFile::encodeName(temporary).constData(), 0755) != 0)
        throw FileFailure(FailureReason::fromErrno(errno));
    auto fail = [&temporary](FailureReason reason) {
        removeItemQuietly(temporary);
        return FileFailure(reason);
    };

    const int width = std::max(digitCount(pageCount), 2);
    if (shouldStop && shouldStop())
        throw fail(FailureReason::Kind::stopped);
    for (int number = 1; number <= pageCount; ++number) {
        {
            // One page, its image and its file at a time.
            const auto image = renderPDFPage(*document, number - 1);
            if (!image || !writePNG(*image, appendingComponent(temporary, pageFileName(number, width))))
                throw fail(FailureReason::other(FailureReason::pdfPageNotRendered));
        }
        if (number < pageCount && shouldStop && shouldStop())
            throw fail(FailureReason::Kind::stopped);
    }
}

} // namespace quorvane
