#pragma once

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <optional>
#include <stop_token>

namespace quorvane {

// One open PDF, served by the PDF engine (PDFEngine). Used by one thread at a time; pages are
// counted from 0.
class PDFDocument
{
public:
    virtual ~PDFDocument() = default;

    // Whether the document needs a password to be read. None is ever tried.
    virtual bool isLocked() const = 0;
    virtual int pageCount() const = 0;
    // The page's displayed size in points (1/72 inch): its crop box, the sides exchanged for a page
    // turned by a quarter. None for a page that cannot be read.
    virtual std::optional<QSizeF> pageSize(int page) const = 0;
    // The page at the given resolutions (pixels per inch, across and down), turned by its own
    // rotation, cut to `size` pixels from its top left corner. A null image on failure, and once the
    // stop token is triggered, which the drawing looks at between its operations.
    virtual QImage render(int page, double xResolution, double yResolution, QSize size,
                          const std::stop_token& stop) const = 0;
};

} // namespace quorvane
