#pragma once

#include <QByteArray>

namespace quorvane::bench {

// A workbook of rows × 10 columns laid out as LibreOffice writes one: shared strings for the texts,
// numbers, integers and dates (with a date style), a header row, every cell with its reference.
QByteArray makeWorkbook(int rows);

// A ZIP archive of about the given size: DEFLATE entries of text (about 5 to 1) and of incompressible
// bytes, the way a folder of documents and pictures compresses.
QByteArray makeArchive(qint64 approximateSize);

} // namespace quorvane::bench
