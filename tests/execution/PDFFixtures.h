#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

namespace quorvane::test {

// One page of a hand-written PDF: its media box, an optional crop box, its /Rotate and the
// drawing operators of its content.
struct PDFPage
{
    double width = 612;
    double height = 792;
    int rotate = 0;
    QByteArray content;
    std::optional<QByteArray> cropBox; // e.g. "0 0 100 100"
};

// The standard security handler, revision 2 (RC4, 40-bit key): enough to make a PDF that needs a
// password, or one that is encrypted but opens without one.
struct PDFEncryption
{
    QByteArray userPassword;
    QByteArray ownerPassword;
};

// A complete PDF file with one page object per page.
QByteArray makePDF(const QList<PDFPage>& pages, const std::optional<PDFEncryption>& encryption = {});

// Content that paints a red square of `side` points at the lower-left corner of the page.
QByteArray redCornerSquare(double side);

} // namespace quorvane::test
