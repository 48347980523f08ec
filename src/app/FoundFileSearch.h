#pragma once

#include "core/Path.h"
#include "core/search/SearchRequest.h"
#include "ui/foundation/FoundFiles.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

namespace quorvane {

class Coordinator;
class FileSearch;
struct CustomAction;

// Typed text turned into found files, for the command bar and the search window alike, and the
// rosette opened on found files.
//
// A search waits for a pause in typing (0.25 s on the coordinator's clock), then asks the file
// search under the user's Desktop, Documents and Downloads and the custom actions' folders, hands
// the found files to its receiver newest first, and, when the embedding model is installed and
// there are words and several files, a second time in the order of their meaning. A newer search
// or a closing cancels the pause, the file search and the reordering at once, so that nothing older
// than the newest text ever arrives.
//
// Main thread; the search and the reordering run elsewhere and report here.
class FoundFileSearch final : public QObject
{
    Q_OBJECT
public:
    // Receives the found files of one search; may be called twice (newest first, then reordered).
    using Deliver = std::function<void(const FoundFiles&)>;

    explicit FoundFileSearch(Coordinator& coordinator);
    ~FoundFileSearch() override;

    static constexpr std::chrono::milliseconds pause{250};

    // After the pause, searches for the request; the caller has cancelled what ran and checked that
    // the text is searchable.
    void startDelayedSearch(const SearchRequest& request, const QString& text, Deliver deliver);
    // The pause, the file search and the reordering under way stop; nothing of theirs arrives.
    void cancel();
    bool isDelayed() const { return !m_delay.isNull(); }
    bool isRanking() const { return !m_ranking.isNull(); }

    // The user's Desktop, Documents and Downloads (those the desktop names), then each custom
    // action's folder that lies in none of them and is not already listed.
    static QStringList searchScopes(const QStringList& userFolders, const QList<CustomAction>& customActions);
    QStringList searchScopes() const;
    // Builds and delivers the found files (with whether the search went without their text), then
    // starts their reordering.
    void searchFinished(const QList<Path>& files, bool textMissed, const QString& text,
                        const SearchRequest& request, const Deliver& deliver);
    void rankFound(const FoundFiles& found, const QStringList& words, const Deliver& deliver);

    // The rosette on found files: in their folder's window first when they share one folder.
    void actOnFiles(const QList<Path>& files);
    // Found files become the rosette's selection, every petal disabled.
    void prepareRosace(const QList<Path>& files);
    // Enables the petals that may act and plans them; false without an executor.
    bool analyseFoundFiles();

    // The number of distinct folders holding the files.
    static qsizetype folderCount(const QList<Path>& files);

private:
    Coordinator& m_coordinator;
    std::unique_ptr<FileSearch> m_fileSearch;
    // Each pending piece of work lives in an object whose deletion cancels it.
    QPointer<QObject> m_delay;
    QPointer<QObject> m_ranking;
};

} // namespace quorvane
