#pragma once

#include "execution/ConversionSteps.h"

namespace quorvane {

// Gives the executor's table its document and PDF-page steps: convertDocumentFile through
// LibreOffice and renderPDFPages through poppler.
void installDocumentConversions(ConversionSteps& steps);

} // namespace quorvane
