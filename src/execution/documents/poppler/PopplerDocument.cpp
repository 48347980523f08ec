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

QImage PopplerDocument::render(int page, double xResolution, double yResolution, QSize size) const
{
    const std::unique_ptr<Poppler::Page> opened = m_document->page(page);
    if (!opened)
        return {};
    // The region argument makes the image exactly that size; poppler applies the page's rotation.
    return opened->renderToImage(xResolution, yResolution, 0, 0, size.width(), size.height());
}

} // namespace quorvane
