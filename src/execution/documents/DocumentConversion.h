#pragma once

#include "core/ConvertDocuments.h"
#include "core/Path.h"
#include "execution/ConversionHelpers.h"

#include <chrono>

namespace quorvane {

// How long one LibreOffice run may take before it is killed and the conversion fails.
inline constexpr std::chrono::milliseconds documentConversionTimeOut{std::chrono::minutes(2)};

// Whether documents can be converted on this computer: LibreOffice ("soffice" or "libreoffice")
// is on the PATH. Without it every document format is offered greyed.
bool documentConversionAvailable();

// Rewrites a text document (docx, doc, odt, rtf, txt) into `format` at the temporary path, through
// LibreOffice run headless as a separate program with a private profile. txt and html are written
// in UTF-8. Throws FileFailure: sourceMissing when the source is gone; other(-4) when it cannot be
// read as a document, LibreOffice is missing, fails or runs past the time-out; stopped when the
// stop check answers true (polled every 100 ms, the program is killed); destinationExists when
// something already stands at the temporary path. Nothing is left behind on a failure.
void convertDocumentFile(const Path& source, const Path& temporary, ConvertDocuments::Format format,
                         const StopCheck& shouldStop = {},
                         std::chrono::milliseconds timeOut = documentConversionTimeOut);

} // namespace quorvane
