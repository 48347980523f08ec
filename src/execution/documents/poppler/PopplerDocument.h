/*
 * Answers the page count, page sizes and page images of one PDF from the poppler-qt6 document it
 * owns, opening the page anew for each size or image.
 */
#pragma once

#include "execution/documents/PDFDocument.h"

#include <memory>
#include <poppler-qt6.h>

namespace quorvane {

// A PDF opened through poppler-qt6.
class PopplerDocument : public PDFDocument
{
public:
    // The document must not be null: each method dereferences it.
    explicit PopplerDocument(std::unique_ptr<Poppler::Document> document);

    bool isLocked() const override;
    int pageCount() const override;
    std::optional<QSizeF> pageSize(int page) const override;
    QImage render(int page, double xResolution, double yResolution, QSize size,
                  const std::stop_token& stop) const override;

private:
    std::unique_ptr<Poppler::Document> m_document;
};

} // namespace quorvane
