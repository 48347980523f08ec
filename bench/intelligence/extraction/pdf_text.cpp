// Prints the text of a PDF's first five pages as the extractor reads their text layers:
// quorvane-pdf-text FILE [LIMIT]. With a large limit (the default, 1,000,000) every one of the five
// pages is read. Pages without a text layer, which the extractor hands to text recognition, are left
// out: this program links only poppler and QtCore, as poppler's own text tool links poppler.
#include "intelligence/pdftext/PDFTextLayer.h"

#include <QByteArray>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: quorvane-pdf-text FILE [LIMIT]\n", stderr);
        return 2;
    }
    // The extractor's working budget is four times its limit.
    const qsizetype limit = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1'000'000;
    const QString text = quorvane::PDFTextLayer::text(QString::fromLocal8Bit(argv[1]), 4 * limit, {});
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}
