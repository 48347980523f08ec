#pragma once

#include "core/search/SearchRequest.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <stop_token>

namespace quorvane {

namespace platform {
class FileIndex;
}

// Finds the files a search request describes under a few scope folders. The index gathers the
// candidates once (names matched here, folded by the text rules; text where the index reads it),
// then a background task keeps the regular files outside hidden, developer and package folders
// that pass the request's filter, newest first. A search that is superseded or cancelled never
// reports. Lives on the main thread; search and cancel are called there.
class FileSearch final : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const QStringList& files)>;

    static constexpr qsizetype maximumResults = 1000;

    // The index must outlive the search.
    explicit FileSearch(const platform::FileIndex* index, QObject* parent = nullptr);
    // Waits for the background work to stop; nothing reports after.
    ~FileSearch() override;

    // Cancels whatever runs, then either calls the completion at once with no file (an empty
    // request) or later, on the main thread, with at most maximumResults existing regular files.
    void search(const SearchRequest& request, const QStringList& scopes, Completion completion);
    // The running search never reports.
    void cancel();

    // Whether words are also sought in the files' text; without it nothing is found "in the text".
    bool searchesText() const;
    // Increased by every cancel, hence by every search.
    qint64 generation() const { return m_generation; }

    // The candidates for the words: every file the index lists under the scopes whose folded name
    // contains each word, or whose text holds a word beginning with it. Throws FileIndexError.
    static QStringList gather(const platform::FileIndex& index, const QStringList& words,
                              const QStringList& scopes, std::stop_token stop);
    // The candidates kept: regular files not hidden from search that pass the filter at now, most
    // recently modified first (equal dates keep their order), at most maximumResults. Ends early
    // with nothing when stop is requested.
    static QStringList refine(const QStringList& paths, const FileFilter& filter, const QDateTime& now,
                              std::stop_token stop);

private:
    void startRefining(const QStringList& paths, const FileFilter& filter, Completion completion);

    const platform::FileIndex* m_index;
    qint64 m_generation = 0;
    std::stop_source m_stop{std::nostopstate};
    // One gathering at a time; one refinement at a time (a cancelled one ends at its next file).
    QThreadPool m_gathering;
    QThreadPool m_refining;
};

} // namespace quorvane
