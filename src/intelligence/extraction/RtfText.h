#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvane {

// The plain text of an RTF document: paragraphs and line breaks as "\n", tabs and table cells as "\t",
// "\u" characters and "\'" bytes decoded (bytes in the document's ANSI code page, Windows-1252 when it
// names none or one this system lacks), and the groups that hold no text left out (font, colour and
// style tables, document information, pictures, objects, headers and footers, field instructions,
// every "\*" destination). The empty string for bytes that do not begin with "{\rtf". Never fails;
// a document cut short gives the text up to the cut, and nesting of any depth costs no more memory
// than a thousand levels.
QString rtfText(QByteArrayView document);

} // namespace quorvane
