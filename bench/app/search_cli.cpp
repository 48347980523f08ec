// One file search from the command line, as the command bar runs it: the phrase parsed, the
// candidates gathered from the chosen index, then refined. Prints the files found, one a line.
//   search_cli walk|tracker|tracker-only PHRASE FOLDER...
// walk: names by walking the folders; tracker: the same, with Tracker's index for the text, as the
// application does; tracker-only: names and text from Tracker's index alone.
#include "app/search/FileSearch.h"
#include "core/search/SearchRequest.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"
#include "platform/NamesAndTextIndex.h"
#include "platform/tracker/TrackerFileIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: search_cli walk|tracker|tracker-only PHRASE FOLDER...\n");
        return 2;
    }
    std::unique_ptr<platform::FileIndex> index;
    try {
        const QString mode = arguments.at(1);
        if (mode == QLatin1String("tracker-only"))
            index = platform::TrackerFileIndex::connectToMiner();
        else
            index = std::make_unique<platform::NamesAndTextIndex>(
                std::make_unique<platform::FolderWalkIndex>(SearchRequest::isSkippedFolder),
                mode == QLatin1String("tracker") ? std::make_unique<platform::TrackerFileIndex>() : nullptr);
    } catch (const platform::FileIndexError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    FileSearch search(index.get());
    QTextStream out(stdout);
    // From the search asked to its files delivered, as the command bar waits for them.
    QElapsedTimer clock;
    clock.start();
    search.search(SearchRequest::parse(arguments.at(2)), arguments.mid(3), [&](const QStringList& files) {
        std::fprintf(stderr, "search: %lld ms\n", static_cast<long long>(clock.elapsed()));
        for (const QString& file : files)
            out << file << '\n';
        out.flush();
        app.quit();
    });
    return app.exec();
}
