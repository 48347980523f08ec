// One file search from the command line, as the command bar runs it: the phrase parsed, the
// candidates gathered from the chosen index, then refined. Prints the files found, one a line.
//   search_cli walk|tracker PHRASE FOLDER...
#include "app/search/FileSearch.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"
#include "platform/tracker/TrackerFileIndex.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

using namespace quorvane;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: search_cli walk|tracker PHRASE FOLDER...\n");
        return 2;
    }
    std::unique_ptr<platform::FileIndex> index;
    try {
        if (arguments.at(1) == QLatin1String("tracker"))
            index = platform::TrackerFileIndex::connectToMiner();
        else
            index = std::make_unique<platform::FolderWalkIndex>();
    } catch (const platform::FileIndexError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    FileSearch search(index.get());
    QTextStream out(stdout);
    search.search(SearchRequest::parse(arguments.at(2)), arguments.mid(3), [&](const QStringList& files) {
        for (const QString& file : files)
            out << file << '\n';
        out.flush();
        app.quit();
    });
    return app.exec();
}
