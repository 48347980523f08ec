#include "execution/documents/DocumentConversionSteps.h"

#include "execution/documents/DocumentConversion.h"
#include "execution/documents/PDFPages.h"

namespace quorvane {

void installDocumentConversions(ConversionSteps& steps)
{
    steps.convertDocumentFile = [](const Path& source, const Path& temporary, ConvertDocuments::Format format,
                                   const StopCheck& shouldStop) {
        convertDocumentFile(source, temporary, format, shouldStop);
    };
    steps.renderPDFPages = [](const Path& source, const Path& temporary, const StopCheck& shouldStop) {
        renderPDFPages(source, temporary, shouldStop);
    };
}

} // namespace quorvane
