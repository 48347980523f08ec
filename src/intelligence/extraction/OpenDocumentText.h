#pragma once

#include "core/Path.h"

#include <QString>

namespace quorvane {

// The text of an OpenDocument text document: each paragraph and heading of its content part as one
// line, with its spaces, tabs and line breaks; notes, annotations and deleted changes left out. The
// content part is read up to 2,000,000 bytes. Throws what ZipArchive throws when the file, its
// directory or the part cannot be read; a document without a content part gives the empty string.
QString openDocumentText(const Path& file);

} // namespace quorvane
