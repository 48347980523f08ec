#include "execution/documents/pdftext/PDFTextLayer.h"

#include "core/TextRules.h"
#include "execution/documents/pdftext/pages/PDFTextPages.h"
#include "platform/RegularFile.h"

#include <QLoggingCategory>

namespace quorvane {

namespace {

// Where the reading stands: each page as poppler starts on its text layer, which nothing seen from
// outside (a descriptor, a thread) tells.
Q_LOGGING_CATEGORY(layersLog, "quorvane.pdf.texte", QtWarningMsg)

} // namespace

QString PDFTextLayer::text(const Path& file, qsizetype budget, const std::stop_token& stop,
                           const PageReader& readPage)
{
    // Poppler reads the file this descriptor holds: never a pipe or a device put in its place.
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return {};
    const PDFTextPages document(opened.fd());
    if (!document.isOpen())
        return {};
    const QString path = opened.procPath();
    QString text;
    // Characters are counted page by page, each page's line break one more.
    qsizetype characters = 0;
    const int count = std::min(document.count(), pagesRead);
    for (int index = 0; index < count; ++index) {
        if (characters >= budget || stop.stop_requested())
            break;
        qCDebug(layersLog) << "text layer of page" << index + 1;
        const std::optional<std::string> layer = document.text(index, stop);
        if (stop.stop_requested())
            break;
        if (!layer)
            continue;
        std::optional<QString> pageText = QString::fromStdString(*layer);
        qsizetype pageCharacters = text::characterCount(*pageText);
        if (pageCharacters < minimumCharacters) {
            pageText = readPage ? readPage(path, index) : std::nullopt;
            pageCharacters = pageText ? text::characterCount(*pageText) : 0;
        }
        if (pageText) {
            text += *pageText + QLatin1Char('\n');
            characters += pageCharacters + 1;
        }
    }
    return text;
}

} // namespace quorvane
