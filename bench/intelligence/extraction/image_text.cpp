// Prints the text recognised in an image file: quorvane-image-text FILE [fast|accurate]. The
// languages are those of the user's locale, as in the application (French: French and English).
#include "intelligence/extraction/TextExtractor.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: quorvane-image-text FILE [fast|accurate]\n", stderr);
        return 2;
    }
    using Recognition = quorvane::TextExtractor::Recognition;
    const bool fast = argc > 2 && QByteArray(argv[2]) == "fast";
    const quorvane::TextExtractor extractor(fast ? Recognition::fast : Recognition::accurate, 1'000'000);
    std::fputs(extractor.imageText(QString::fromLocal8Bit(argv[1])).toUtf8().constData(), stdout);
    return 0;
}
