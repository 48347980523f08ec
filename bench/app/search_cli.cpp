// One file search from the command line, as the command bar runs it: the phrase parsed, the
// candidates gathered from the chosen index, then refined. Prints the files found, one a line.
//   search_cli walk PHRASE FOLDER...
//   search_cli_tracker walk|tracker|tracker-only PHRASE FOLDER...
// walk: names by walking the folders; tracker: the same, with Tracker's index for the text, as the
// application does; tracker-only: names and text from Tracker's index alone. search_cli is built
// without Tracker's libraries, which a walk does not need and which would take most of its start.
#include "app/search/FileSearch.h"
#include "core/search/SearchRequest.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"
#include "platform/NamesAndTextIndex.h"
#ifdef SEARCH_WITH_TRACKER
#include "platform/tracker/TrackerFileIndex.h"
#endif

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    // One search parses one phrase: its patterns run once, so compiling them to machine code (which
    // the application, matching every phrase typed, keeps) would cost more than it saves.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
#ifdef SEARCH_WITH_TRACKER
    const QStringList modes{"walk", "tracker", "tracker-only"};
#else
    const QStringList modes{"walk"};
#endif
    if (arguments.size() < 4 || !modes.contains(arguments.at(1))) {
        std::fprintf(stderr, "usage: %s %s PHRASE FOLDER...\n", argv[0], qPrintable(modes.join('|')));
        return 2;
    }
    const QString mode = arguments.at(1);
    std::unique_ptr<platform::FileIndex> text;
    std::unique_ptr<platform::FileIndex> index;
#ifdef SEARCH_WITH_TRACKER
    try {
        if (mode == QLatin1String("tracker-only"))
            index = platform::TrackerFileIndex::connectToMiner();
        else if (mode == QLatin1String("tracker"))
            text = std::make_unique<platform::TrackerFileIndex>();
    } catch (const platform::FileIndexError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
#endif
    if (!index)
        index = std::make_unique<platform::NamesAndTextIndex>(
            std::make_unique<platform::FolderWalkIndex>(SearchRequest::isSkippedFolder), std::move(text));
    FileSearch search(index.get());
    QTextStream out(stdout);
    // From the search asked to its files delivered, as the command bar waits for them.
    QElapsedTimer clock;
    clock.start();
    search.search(SearchRequest::parse(arguments.at(2)), arguments.mid(3),
                  [&](const QStringList& files, bool textMissed) {
                      std::fprintf(stderr, "search: %lld ms%s\n", static_cast<long long>(clock.elapsed()),
                                   textMissed ? " (names only: the text was not read this time)" : "");
                      for (const QString& file : files)
                          out << file << '\n';
                      out.flush();
                      app.quit();
                  });
    return app.exec();
}
