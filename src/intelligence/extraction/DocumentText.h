#pragma once

#include "core/Path.h"
#include "intelligence/extraction/DocumentType.h"

#include <QString>
#include <chrono>

namespace quorvane {

// How long the program that reads a Word 97 document may run before it is killed.
inline constexpr std::chrono::milliseconds wordDocumentTimeOut{std::chrono::seconds(20)};

// The text of a word-processor document, the empty string on any failure. A file over 50,000,000
// bytes, or whose size cannot be read, is not opened. RTF and OpenDocument text are read by our own
// readers; a Word 97 document by catdoc, run as a program, or by LibreOffice when catdoc is missing,
// each killed after the time-out (the document then gives the empty string).
QString documentText(const Path& file, DocumentType type,
                     std::chrono::milliseconds timeOut = wordDocumentTimeOut);

} // namespace quorvane
