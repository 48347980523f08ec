// Writes the content of every entry of a ZIP archive to standard output as it is decoded, checked
// against its CRC-32: for timing the archive reader as a whole process beside `unzip -p`.
//   quorvane-unzip-entries ARCHIVE.zip > /dev/null

#include "execution/spreadsheets/ZipArchive.h"

#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s ARCHIVE.zip\n", argv[0]);
        return 2;
    }
    try {
        const quorvane::ZipArchive archive = quorvane::ZipArchive::fromFile(QString::fromLocal8Bit(argv[1]));
        std::vector<char> buffer(1 << 20);
        for (const quorvane::ZipArchive::Entry& entry : archive.entries()) {
            quorvane::ZipArchive::EntryReader reader(archive, entry);
            for (qint64 got; (got = reader.read(buffer.data(), qint64(buffer.size()))) > 0;)
                std::fwrite(buffer.data(), 1, size_t(got), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
