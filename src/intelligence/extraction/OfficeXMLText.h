#pragma once

#include "core/Path.h"

#include <QString>

namespace quorvane {

// The text of an Office Open XML document, workbook or presentation ("docx", "xlsx", "pptx") or of an
// OpenDocument spreadsheet or presentation ("ods", "odp"), chosen by the file's extension (any letter
// case): the runs of the document part, the workbook's shared strings, the slides' runs in slide
// order, or the paragraphs of the content part, one line per paragraph. Any other extension gives the
// empty string without opening the file.
//
// At most 50 parts are read, each up to 2,000,000 bytes; once the text holds `budget` characters no
// part is started, and the part being read stops there. XML errors are no errors: the text read
// before one stays. Throws what ZipArchive throws when the file, its directory or a part cannot be read
// (ZipArchive::Unreadable for an encrypted part or an unknown compression, FileFailure).
QString officeXMLText(const Path& file, qsizetype budget);

} // namespace quorvane
