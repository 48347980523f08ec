#pragma once

#include "intelligence/usual/Destination.h"
#include "platform/database/DatabaseUnusable.h"

#include <QList>
#include <memory>

namespace quorvane {

// The user's usual folders, kept in the SQLite database "dossiers.sqlite" (table destination: id,
// path, description). One connection, reached only here; every operation is one statement (a change
// is one transaction) run under the store's own mutex, so it may be called from any thread. Failures
// throw platform::DatabaseUnusable.
class DestinationStore
{
public:
    // Opens (or creates) the database at `path`, creating its folder when missing, then applies the
    // migration "v1" (table destination) once. A file that is not a store of ours, or a store with a
    // migration this version does not know, is refused (foreign, newer) and left as it was.
    explicit DestinationStore(const QString& path);
    // A private in-memory database: nothing is written to disk and nothing is shared.
    DestinationStore();
    ~DestinationStore();
    DestinationStore(const DestinationStore&) = delete;
    DestinationStore& operator=(const DestinationStore&) = delete;

    // "dossiers.sqlite" in the application's folder (QStandardPaths::AppDataLocation).
    static QString defaultPath();

    // Every destination, by increasing id.
    QList<Destination> all() const;
    // Stores the folder's canonical path (dot components removed, symbolic links resolved; the
    // cleaned path when it cannot be resolved). A folder already stored keeps its id and description.
    void add(const Path& folder);
    // Replaces the description of the row with that id; an unknown id changes nothing.
    void setDescription(const QString& description, std::int64_t id);
    // Deletes the row with that id; an unknown id changes nothing. Ids are never reused.
    void remove(std::int64_t id);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace quorvane
