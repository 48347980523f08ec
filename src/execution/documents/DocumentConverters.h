#pragma once

#include "core/ConvertDocuments.h"
#include "execution/ConversionRegistry.h"

#include <functional>

namespace quorvane {

// The documents and pdfs families of conversions. A document is rewritten in the format its
// destination's extension names (other(-4) before the step runs when the extension names none);
// a PDF becomes a folder of page images.
struct DocumentConverters
{
    std::function<void(const Path& source, const Path& temporary, ConvertDocuments::Format format,
                       const StopCheck& shouldStop)>
        convertDocumentFile;
    std::function<void(const Path& source, const Path& temporary, const StopCheck& shouldStop)>
        renderPDFPages;

    // The real steps: LibreOffice for documents, poppler for the pages.
    DocumentConverters();

    // Gives the registry the documents and the pdfs converters. Throws as ConversionRegistry::add.
    void registerIn(ConversionRegistry& registry) const;
};

} // namespace quorvane
