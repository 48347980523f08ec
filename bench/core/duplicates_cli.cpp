// Whole-process driver for comparing the duplicate search with other duplicate finders:
// walks the folders given, then runs DuplicateFinder::groups over every file found.
// Usage: quorvane_duplicates_cli FOLDER...
#include "core/DuplicateFinder.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <fts.h>

using namespace quorvane;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QList<Path> files;
    FTS* walk = ::fts_open(argv + 1, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
    if (!walk) {
        std::perror("fts_open");
        return 1;
    }
    while (FTSENT* entry = ::fts_read(walk)) {
        if (entry->fts_info == FTS_F || entry->fts_info == FTS_NSOK)
            files.append(QFile::decodeName(entry->fts_path));
    }
    ::fts_close(walk);

    DuplicateFinder::Tuning tuning;
    tuning.threads = qEnvironmentVariableIntValue("QUORVANE_THREADS");
    if (qEnvironmentVariableIsSet("QUORVANE_FIRST_BLOCK"))
        tuning.firstBlock = qEnvironmentVariableIntValue("QUORVANE_FIRST_BLOCK");
    const qint64 walked = timer.elapsed();
    const auto groups = DuplicateFinder::groups(files, [] { return false; }, tuning);
    qsizetype copies = 0;
    for (const auto& group : groups)
        copies += group.size() - 1;
    std::printf("%lld files, %lld groups, %lld copies\n", static_cast<long long>(files.size()),
                static_cast<long long>(groups.size()), static_cast<long long>(copies));
    if (qEnvironmentVariableIsSet("QUORVANE_VERBOSE"))
        std::fprintf(stderr, "walk %lld ms, search %lld ms\n", static_cast<long long>(walked),
                     static_cast<long long>(timer.elapsed() - walked));
    return 0;
}
