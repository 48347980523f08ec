// Writes the inputs of the whole-process comparisons into a folder:
// classeur-100000x10.xlsx (100,000 rows × 10 columns) and archive-100MB.zip.
//   quorvane-make-bench-files FOLDER

#include "BenchFiles.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace {

bool save(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path()) ||
        !save(folder.filePath("classeur-100000x10.xlsx"), quorvane::bench::makeWorkbook(100'000)) ||
        !save(folder.filePath("archive-100MB.zip"), quorvane::bench::makeArchive(100'000'000))) {
        std::fprintf(stderr, "cannot write the files\n");
        return 1;
    }
    return 0;
}
