// Runs one image conversion step, to be timed as a whole process:
//   quorvane-convert-image SOURCE DESTINATION [MAX_PIXEL_SIDE]
// The output type follows DESTINATION's extension; DESTINATION must not exist yet.
//   quorvane-convert-image --make-photo PATH [WIDTH HEIGHT]
// writes the benchmark's photograph (6000 × 4000 pixels unless told) as a JPEG file.

#include "BenchPhoto.h"
#include "execution/FileFailure.h"
#include "execution/images/ImageConversion.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Only the PDF output needs the GUI application; the others need no platform plugin.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args[0] == QLatin1String("--make-photo")) {
        const int width = args.size() >= 4 ? args[2].toInt() : 6000;
        const int height = args.size() >= 4 ? args[3].toInt() : 4000;
        return quorvane::bench::writeBenchJpeg(args[1], width, height) ? 0 : 1;
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: quorvane-convert-image SOURCE DESTINATION [MAX_PIXEL_SIDE]\n");
        return 2;
    }
    std::optional<int> maxPixelSide;
    if (args.size() >= 3)
        maxPixelSide = args[2].toInt();
    try {
        quorvane::convertImageFile(args[0], args[1], quorvane::imageOutputType(args[1]), maxPixelSide);
    } catch (const quorvane::FileFailure& failure) {
        std::fprintf(stderr, "failed: kind %d, code %d\n", int(failure.reason.kind), failure.reason.code);
        return 1;
    }
    return 0;
}
