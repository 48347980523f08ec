#pragma once

#include "core/search/SearchRequest.h"

#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <chrono>
#include <functional>
#include <optional>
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
//
// The text is asked beside the listing, and only for as long as textTimeLimit: an index that fails,
// or answers late, costs that one search its text matches and nothing else (the search says so); the
// next search asks it again.
class FileSearch final : public QObject
{
    Q_OBJECT
public:
    // `textMissed`: the index reads the files' text, but this search went without it (the index
    // failed, answered late or still worked on an earlier question): words were sought in names only.
    using Completion = std::function<void(const QStringList& files, bool textMissed)>;

    static constexpr qsizetype maximumResults = 1000;
    static constexpr std::chrono::milliseconds defaultTextTimeLimit{2000};

    // The index must outlive the search.
    explicit FileSearch(const platform::FileIndex* index, QObject* parent = nullptr);
    // Waits for the background work to stop; nothing reports after.
    ~FileSearch() override;

    // Cancels whatever runs, then either calls the completion at once with no file (an empty
    // request) or later, on the main thread, with at most maximumResults existing regular files and
    // whether their text was missed.
    void search(const SearchRequest& request, const QStringList& scopes, Completion completion);
    // The running search never reports.
    void cancel();

    // Whether words are also sought in the files' text; without it nothing is found "in the text".
    bool searchesText() const;
    // Increased by every cancel, hence by every search.
    qint64 generation() const { return m_generation; }
    // How long after its start a search waits for the index's text matches.
    void setTextTimeLimit(std::chrono::milliseconds limit) { m_textTimeLimit = limit; }

    // For each word, the files under the scopes whose text holds a word beginning with it; none
    // when the index does not read text or fails (which is logged, quietly).
    using TextMatches = std::optional<QList<QSet<QString>>>;
    static TextMatches textMatches(const platform::FileIndex& index, const QStringList& words,
                                   const QStringList& scopes, std::stop_token stop);
    // The candidates for the words: every file the index lists under the scopes whose folded name
    // contains each word, or whose text holds a word beginning with it. Throws FileIndexError when
    // the listing fails; a failure of the text search only leaves the text out.
    static QStringList gather(const platform::FileIndex& index, const QStringList& words,
                              const QStringList& scopes, std::stop_token stop);
    // The files the index lists under the scopes whose folded name holds at least one of the words
    // (every file without words). Throws FileIndexError.
    static QStringList listing(const platform::FileIndex& index, const QStringList& words,
                               const QStringList& scopes, std::stop_token stop);
    // Of the listed files and those whose text holds every word, the ones whose folded name
    // contains each word or, where the text matches are known, whose text holds it; each file once.
    static QStringList match(QStringList files, const QStringList& words, const TextMatches& inText);
    // The candidates kept: regular files not hidden from search that pass the filter at now, most
    // recently modified first (equal dates keep their order), at most maximumResults. Ends early
    // with nothing when stop is requested.
    static QStringList refine(const QStringList& paths, const FileFilter& filter, const QDateTime& now,
                              std::stop_token stop);

private:
    static QStringList withoutRepeats(QStringList files);
    // The text matches asked on m_text while the caller lists the files (the caller has checked that
    // there are words and that the index reads text); none when the index is still busy with an
    // earlier search's question.
    struct PendingText;
    std::shared_ptr<PendingText> askText(const SearchRequest& request, const QStringList& scopes,
                                         std::stop_token stop);

    const platform::FileIndex* m_index;
    qint64 m_generation = 0;
    std::stop_source m_stop{std::nostopstate};
    // One gathering and refinement at a time (a cancelled one ends at its next file).
    QThreadPool m_gathering;
    // One question about text at a time: one that hangs holds this thread alone.
    QThreadPool m_text;
    std::chrono::milliseconds m_textTimeLimit = defaultTextTimeLimit;
};

} // namespace quorvane
