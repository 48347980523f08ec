// Writes the content of every entry of a ZIP archive to standard output, checked against its CRC-32:
// for timing the archive reader as a whole process beside `unzip -p`.
//   quorvane-unzip-entries ARCHIVE.zip > /dev/null

#include "execution/ZipArchive.h"

#include <cstdio>
#include <exception>
#include <limits>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ARCHIVE.zip\n", argv[0]);
        return 2;
    }
    try {
        const quorvane::ZipArchive archive = quorvane::ZipArchive::fromFile(QString::fromLocal8Bit(argv[1]));
        for (const quorvane::ZipArchive::Entry& entry : archive.entries()) {
            const QByteArray bytes = archive.contents(entry, std::numeric_limits<qint64>::max());
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
