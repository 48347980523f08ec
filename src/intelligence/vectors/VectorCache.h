#pragma once

#include "intelligence/usual/ExampleVectorCache.h"
#include "platform/database/DatabaseUnusable.h"

#include <memory>

namespace quorvane {

// The vectors of files that do not change, kept in the SQLite database "vecteurs.sqlite" (table
// vector: path, size, modified, model, vector). A row holds the vector of the file at `path`,
// computed while the file had that size and modification time, by the embedder of that identity;
// it answers only while all three are unchanged. One row per path: a new vector replaces the old.
// A vector is stored as its floats in order, 4 little-endian bytes each, with no header.
//
// One connection, reached only here, under the cache's own mutex: each call is at most one read
// access, one embedding call (outside the mutex) and one write access, so the cache may be shared
// by several threads. Two calls for the same file at once may both embed it; the later store wins.
class VectorCache final : public ExampleVectorCache
{
public:
    // Opens (or creates) the database at `path`, creating its folder when missing, then applies the
    // migration "v1" once. A file that is not a cache of ours, or a cache with a migration this
    // version does not know, is refused (foreign, newer) and left as it was, and so is a damaged
    // one. Throws platform::DatabaseUnusable; the caller then embeds without a cache.
    explicit VectorCache(const QString& path);
    // A private in-memory database.
    VectorCache();
    ~VectorCache() override;
    VectorCache(const VectorCache&) = delete;
    VectorCache& operator=(const VectorCache&) = delete;

    // "vecteurs.sqlite" in the application's folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    // One vector per file, in order, as the rows of one matrix. The stored vectors of this model are
    // read in one access while the files' stamps (size and modification time, of the link's target
    // for a symbolic link) are read on other threads; those of files unchanged since answer, the
    // others go to `embed` in one call, in their order.
    // The new vectors are stored in one transaction, except those embedded by name alone and those
    // of files without a stamp (gone); an answer with another number of vectors throws
    // AssistantClient::Failure::unavailable(). When that call fails with an AssistantClient::Failure
    // other than an error the service answered (a time limit, the service gone), the files go to `embed` one
    // at a time, each stored as it comes, until one fails: that failure reaches the caller, and what was done
    // before it is kept, so that the next call goes further. Any other error of `embed` reaches the caller at
    // once.
    VectorMatrix vectors(const QList<Path>& files, const QString& model, const Embed& embed) override;
    // Removes every row whose path is not one of these (compared under canonical equivalence).
    // Failures are dropped.
    void prune(const QList<Path>& keeping) override;

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace quorvane
