// Prints the text recognised in image files: quorvane-image-text fast|accurate FILE... The
// languages are those of the user's locale, as in the application (French: French and English).
// Several files are read one after the other in one process, as the application reads a selection.
#include "intelligence/extraction/TextExtractor.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fputs("usage: quorvane-image-text fast|accurate FILE...\n", stderr);
        return 2;
    }
    using Recognition = quorvane::TextExtractor::Recognition;
    const bool fast = QByteArray(argv[1]) == "fast";
    const quorvane::TextExtractor extractor(fast ? Recognition::fast : Recognition::accurate, 1'000'000);
    for (int i = 2; i < argc; ++i) {
        std::fputs(extractor.imageText(QString::fromLocal8Bit(argv[i])).toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
