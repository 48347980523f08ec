#pragma once

#include "core/Path.h"
#include "intelligence/extraction/TextReaders.h"

#include <QString>

namespace quorvane {

// The text of any file as one line of at most readers.limit characters, the empty string on any
// failure. A cloud-only file gives nothing, so that nothing brings its content down. Otherwise the
// lower-cased extension picks the reader: "pdf"; "docx", "xlsx", "pptx", "ods", "odp" (Office XML,
// with the budget); "epub" (with the budget); "pages", "numbers", "key" (the preview picture);
// "doc", "rtf", "odt" (word-processor documents); "html", "htm" (plain text, then HTML to text). All
// but PDF and HTML first pass the size gate of 50,000,000 bytes. Any other file goes by the type of
// its extension as written: images, movies, sound, then text; a file whose type is none of these, or
// unknown, gives nothing. Reads the file only.
QString dispatchedText(const Path& file, const TextReaders& readers);

} // namespace quorvane
