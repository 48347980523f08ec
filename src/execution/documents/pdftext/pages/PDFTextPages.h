#pragma once

#include <memory>
#include <optional>
#include <stop_token>
#include <string>

class GlobalParamsIniter;
class PDFDoc;

namespace quorvane {

// A PDF opened for the text layers of its pages, through poppler alone. Each page's text is in
// reading order (its blocks of lines one after the other, not placed as on the page), the layout
// poppler's own text tool gives without options, at 72 dpi and without rotation.
class PDFTextPages
{
public:
    // Opens the PDF held by a descriptor of a regular file open for reading, which stays the
    // caller's and must stay open while pages are read. Poppler's complaints about a damaged file
    // are silenced: what can be read is read.
    explicit PDFTextPages(int descriptor);
    ~PDFTextPages();
    PDFTextPages(const PDFTextPages&) = delete;
    PDFTextPages& operator=(const PDFTextPages&) = delete;

    // False for a file poppler cannot read as a PDF, or one that needs a password.
    bool isOpen() const { return m_document != nullptr; }
    // How many pages the document has, 0 when it is not open.
    int count() const;
    // The text layer of a page (from 0) in UTF-8, without the line breaks and the page break
    // poppler ends it with; none for a page poppler cannot find in the document, and once the stop
    // token is triggered, which the reading looks at between the page's drawing operations.
    std::optional<std::string> text(int index, const std::stop_token& stop = {}) const;

private:
    // Poppler's shared tables, held while the document is.
    std::unique_ptr<GlobalParamsIniter> m_parameters;
    std::unique_ptr<PDFDoc> m_document;
};

} // namespace quorvane
