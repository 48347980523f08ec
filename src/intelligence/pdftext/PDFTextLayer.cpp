#include "intelligence/pdftext/PDFTextLayer.h"

#include "core/TextRules.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <memory>
#include <mutex>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace quorvane {

namespace {

// Poppler's complaints about a damaged file are no one's business here: what can be read is read.
void silencePoppler()
{
    static std::once_flag once;
    std::call_once(once,
                   [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// The page's text layer without the line breaks and the page break poppler ends it with.
QString layerText(const poppler::page& page)
{
    const poppler::ustring text = page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout);
    QString layer(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size()));
    qsizetype end = layer.size();
    while (end > 0 && (layer[end - 1] == QLatin1Char('\f') || layer[end - 1] == QLatin1Char('\n')))
        --end;
    layer.truncate(end);
    return layer;
}

} // namespace

QString PDFTextLayer::text(const Path& file, qsizetype budget, const std::stop_token& stop,
                           const PageReader& readPage)
{
    // Poppler reads the file this descriptor holds: never a pipe or a device put in its place.
    const auto opened = platform::RegularFile::open(file);
    if (!opened.isOpen())
        return {};
    silencePoppler();
    const QString path = opened.procPath();
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document || document->is_locked())
        return {};
    QString text;
    // Characters are counted page by page, each page's line break one more.
    qsizetype characters = 0;
    const int count = std::min(document->pages(), pagesRead);
    for (int index = 0; index < count; ++index) {
        if (characters >= budget || stop.stop_requested())
            break;
        const std::unique_ptr<poppler::page> page(document->create_page(index));
        if (!page)
            continue;
        std::optional<QString> pageText = layerText(*page);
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
