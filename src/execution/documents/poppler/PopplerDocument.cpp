#include "execution/documents/poppler/PopplerDocument.h"

namespace quorvane {

PopplerDocument::PopplerDocument(std::unique_ptr<Poppler::Document> document)
    : m_document(std::move(document))
{
}

bool PopplerDocument::isLocked() const
{
    return m_document->isLocked();
}

int PopplerDocument::pageCount() const
{
    return m_document->numPages();
}

std::optional<QSizeF> PopplerDocument::pageSize(int page) const
{
    const std::unique_ptr<Poppler::Page> opened = m_document->page(page);
    if (!opened)
        return std::nullopt;
    // pageSizeF is the crop box, its sides exchanged for a page turned by 90 or 270 degrees.
    return opened->pageSizeF();
}

QImage PopplerDocument::render(int page, double xResolution, double yResolution, QSize size,
                               const std::stop_token& stop) const
{
    const std::unique_ptr<Poppler::Page> opened = m_document->page(page);
    if (!opened)
        return {};
    const auto stopped = [](const QVariant& token) {
        return static_cast<const std::stop_token*>(token.value<void*>())->stop_requested();
    };
    // The region argument makes the image exactly that size; poppler applies the page's rotation.
    QImage image = opened->renderToImage(
        xResolution, yResolution, 0, 0, size.width(), size.height(), Poppler::Page::Rotate0, nullptr, nullptr,
        stopped, QVariant::fromValue(static_cast<void*>(const_cast<std::stop_token*>(&stop))));
    return stop.stop_requested() ? QImage() : image;
}

} // namespace quorvane
