// Prints the text the extractor reads from a PDF: quorvane-pdf-text FILE [LIMIT]. With a large
// limit (the default, 1,000,000) every one of the first five pages is read.
#include "intelligence/extraction/TextExtractor.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quorvane-pdf-text FILE [LIMIT]\n", stderr);
        return 2;
    }
    const qsizetype limit = argc > 2 ? QByteArray(argv[2]).toLongLong() : 1'000'000;
    const quorvane::TextExtractor extractor(quorvane::TextExtractor::Recognition::accurate, limit);
    std::fputs(extractor.pdfText(QString::fromLocal8Bit(argv[1])).toUtf8().constData(), stdout);
    return 0;
}
