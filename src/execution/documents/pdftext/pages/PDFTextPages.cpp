#include "execution/documents/pdftext/pages/PDFTextPages.h"

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>
#include <goo/GooString.h>
#include <string>

namespace quorvane {

namespace {

void ignore(ErrorCategory, Goffset, const char*) {}

void append(void* text, const char* bytes, int length)
{
    static_cast<std::string*>(text)->append(bytes, std::size_t(length));
}

} // namespace

PDFTextPages::PDFTextPages(int descriptor)
    // The first holder of poppler's tables chooses where its complaints go.
    : m_parameters(std::make_unique<GlobalParamsIniter>(ignore))
{
    // Poppler opens files by name only: the descriptor's own name, never the path it was opened at,
    // so that the file read is the one the caller checked.
    m_document =
        std::make_unique<PDFDoc>(std::make_unique<GooString>("/proc/self/fd/" + std::to_string(descriptor)));
    // Poppler reads a file that needs a password as one it cannot open.
    if (!m_document->isOk())
        m_document.reset();
}

PDFTextPages::~PDFTextPages() = default;

int PDFTextPages::count() const
{
    return m_document ? m_document->getNumPages() : 0;
}

std::optional<std::string> PDFTextPages::text(int index, const std::stop_token& stop) const
{
    if (!m_document || index < 0 || index >= m_document->getNumPages())
        return std::nullopt;
    if (!m_document->getPage(index + 1))
        return std::nullopt;
    // Written out as pdftotext writes it without options: the blocks in reading order, neither
    // placed as on the page nor in the order they were drawn.
    std::string layer;
    TextOutputDev layout(append, &layer, false, 0, false, false);
    const auto stopped = [](void* token) {
        return static_cast<const std::stop_token*>(token)->stop_requested();
    };
    m_document->displayPage(&layout, index + 1, 72, 72, 0, false, true, false, stopped,
                            const_cast<std::stop_token*>(&stop));
    if (stop.stop_requested())
        return std::nullopt;
    std::size_t end = layer.size();
    while (end > 0 && (layer[end - 1] == '\f' || layer[end - 1] == '\n'))
        --end;
    layer.resize(end);
    return layer;
}

} // namespace quorvane
