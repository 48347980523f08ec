#include "execution/documents/DocumentConverters.h"

#include "execution/FileFailure.h"
#include "execution/documents/DocumentConversion.h"
#include "execution/documents/PDFPages.h"

namespace quorvane {

DocumentConverters::DocumentConverters()
    : convertDocumentFile([](const Path& source, const Path& temporary, ConvertDocuments::Format format,
                             const StopCheck& shouldStop) {
        quorvane::convertDocumentFile(source, temporary, format, shouldStop);
    })
    , renderPDFPages(&quorvane::renderPDFPages)
{
}

void DocumentConverters::registerIn(ConversionRegistry& registry) const
{
    registry.add(ConversionFamily::documents, [step = convertDocumentFile](const ConversionRequest& request) {
        const auto format = ConvertDocuments::formatForExtension(request.outputExtension());
        if (!format)
            throw FileFailure(FailureReason::other(FailureReason::documentUnreadable));
        step(request.source, request.temporary, *format, request.shouldStop);
    });
    registry.add(ConversionFamily::pdfs, [step = renderPDFPages](const ConversionRequest& request) {
        step(request.source, request.temporary, request.shouldStop);
    });
}

} // namespace quorvane
