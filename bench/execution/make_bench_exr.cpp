// Writes the benchmark's photograph as an OpenEXR picture (BenchExr.h), 6000 × 4000 pixels unless told,
// or the OpenEXR picture of a large display window over one pixel of data:
//   quorvane-make-bench-exr PATH [WIDTH HEIGHT]
//   quorvane-make-bench-exr --sparse PATH SIDE

#include "BenchExr.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--sparse")) {
        const int side = QString::fromLocal8Bit(argv[3]).toInt();
        return side > 0 && quorvane::bench::writeSparseExr(QString::fromLocal8Bit(argv[2]), side) ? 0 : 1;
    }
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s PATH [WIDTH HEIGHT] | --sparse PATH SIDE\n", argv[0]);
        return 2;
    }
    const int width = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt() : 6000;
    const int height = argc == 4 ? QString::fromLocal8Bit(argv[3]).toInt() : 4000;
    if (width <= 0 || height <= 0 ||
        !quorvane::bench::writeBenchExr(QString::fromLocal8Bit(argv[1]), width, height)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
