// Prints the text recognised in image files as the extractor reads a picture with a French locale:
// decoded by the conversions' decoders, then recognised in French (and English at the accurate
// level). Several files are read one after the other in one process, as the application reads a
// selection.
//   quorvane-image-text fast|accurate FILE...
// Linked with only what that path needs, so that its start compares with the tesseract program's.
#include "execution/images/ImageConversion.h"
#include "intelligence/extraction/TextRecognizer.h"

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
    quorvane::TextRecognizer recognizer(
        fast ? Recognition::fast : Recognition::accurate,
        {QLocale(QLocale::French, QLocale::France), QLocale(QLocale::English, QLocale::UnitedStates)});
    for (int i = 2; i < argc; ++i) {
        if (const auto image = quorvane::readImageFile(QString::fromLocal8Bit(argv[i]),
                                                       quorvane::TextExtractor::largestImageSide))
            std::fputs(recognizer.text(*image).toUtf8().constData(), stdout);
        std::fputc('\n', stdout);
    }
    return 0;
}
