#pragma once

#include "platform/FileIndex.h"

#include <memory>
#include <mutex>

typedef struct _TrackerSparqlConnection TrackerSparqlConnection;
typedef struct _GCancellable GCancellable;

namespace quorvane::platform {

// The files Tracker's miner has indexed, and the words of their text. Every value (a scope, a
// word) is bound to a fixed query, never written into its text, and a word is always sought as
// plain text. Tracker folds case and most accents of the text it indexes; names are not matched
// here but folded by the caller. Files outside the folders the miner indexes are not listed.
class TrackerFileIndex final : public FileIndex
{
public:
    // Over Tracker's file miner on the session bus (started by the bus when it is not running).
    // Throws FileIndexError (unreachable).
    static std::unique_ptr<TrackerFileIndex> connectToMiner();
    // Over Tracker's file miner, reached at the first query rather than now, so that a miner slow to
    // answer holds up no one but that query. A query that cannot reach the miner or fails throws;
    // the next one connects again.
    TrackerFileIndex();

    // Over a connection of the caller's, such as a private store; keeps its own reference.
    explicit TrackerFileIndex(TrackerSparqlConnection* connection);
    ~TrackerFileIndex() override;
    TrackerFileIndex(const TrackerFileIndex&) = delete;
    TrackerFileIndex& operator=(const TrackerFileIndex&) = delete;

    bool searchesText() const override { return true; }
    // Over the file miner, the scopes outside the folders its settings index with their subfolders
    // (read anew each time); none over a caller's connection, or when the settings cannot be read.
    QStringList foldersWithoutText(const QStringList& scopes) const override;
    QStringList files(const QStringList& scopes, std::stop_token stop) const override;
    QSet<QString> filesWithText(const QString& word, const QStringList& scopes,
                                std::stop_token stop) const override;

    // The full-text term for the words beginning with word: one quoted phrase whose last token is
    // a prefix, quotes doubled, so that no character of the word acts as an operator.
    static QString fullTextTerm(const QString& word);

private:
    // The URLs the query gives for one scope, bound to ~scope (and ~term when not empty).
    QStringList urls(const char* query, const QString& scope, const QString& term,
                     const std::stop_token& stop) const;
    // A new reference to the connection, made now when it is reached lazily. Throws FileIndexError.
    TrackerSparqlConnection* connection(GCancellable* cancellable) const;
    // After a failed query: a lazily reached miner is reached anew next time.
    void forget(TrackerSparqlConnection* failed) const;

    const bool m_lazy = false;
    // Whether the connection is to the file miner, whose settings say what it indexes.
    bool m_miner = false;
    mutable std::mutex m_mutex;
    mutable TrackerSparqlConnection* m_connection = nullptr;
};

} // namespace quorvane::platform
