#include "intelligence/usual/DestinationStore.h"

#include "core/Paths.h"
#include "platform/database/SchemaMigrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <array>
#include <mutex>

namespace quorvane {

struct DestinationStore::Connection
{
    std::mutex mutex;
    std::unique_ptr<SQLite::Database> database;
};

namespace {

constexpr std::array<platform::SchemaMigration, 1> migrations{{
    {"v1", "CREATE TABLE destination ("
           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " path TEXT NOT NULL UNIQUE,"
           " description TEXT NOT NULL DEFAULT '')"},
}};

const platform::SchemaMigrations& schema()
{
    static const platform::SchemaMigrations schema(migrations,
                                                   {{"destination", {"id", "path", "description"}}});
    return schema;
}

platform::DatabaseUnusable failure(const SQLite::Exception& error)
{
    return platform::DatabaseUnusable(platform::DatabaseUnusable::Reason::statementFailed,
                                      error.getExtendedErrorCode());
}

// Runs one statement that changes the store in its own transaction.
template <typename Bind>
void change(SQLite::Database& database, const char* sql, Bind bind)
{
    try {
        SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement statement(database, sql);
        bind(statement);
        statement.exec();
        transaction.commit();
    } catch (const SQLite::Exception& error) {
        throw failure(error);
    }
}

} // namespace

DestinationStore::DestinationStore(const QString& path)
    : m_connection(std::make_unique<Connection>())
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    m_connection->database = schema().open(QFile::encodeName(path).toStdString());
}

DestinationStore::DestinationStore()
    : m_connection(std::make_unique<Connection>())
{
    m_connection->database = schema().open(":memory:");
}

DestinationStore::~DestinationStore() = default;

QString DestinationStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/dossiers.sqlite");
}

QList<Destination> DestinationStore::all() const
{
    std::lock_guard guard(m_connection->mutex);
    try {
        SQLite::Statement query(*m_connection->database,
                                "SELECT id, path, description FROM destination ORDER BY id");
        QList<Destination> destinations;
        while (query.executeStep())
            destinations.append(Destination{query.getColumn(0).getInt64(),
                                            QString::fromStdString(query.getColumn(1).getString()),
                                            QString::fromStdString(query.getColumn(2).getString())});
        return destinations;
    } catch (const SQLite::Exception& error) {
        throw failure(error);
    }
}

void DestinationStore::add(const Path& folder)
{
    const Path cleaned = QDir::cleanPath(folder);
    const std::string canonical = resolvedPath(cleaned).value_or(cleaned).toStdString();
    std::lock_guard guard(m_connection->mutex);
    change(*m_connection->database, "INSERT OR IGNORE INTO destination (path) VALUES (?)",
           [&](SQLite::Statement& statement) { statement.bind(1, canonical); });
}

void DestinationStore::setDescription(const QString& description, std::int64_t id)
{
    const std::string text = description.toStdString();
    std::lock_guard guard(m_connection->mutex);
    change(*m_connection->database, "UPDATE destination SET description = ? WHERE id = ?",
           [&](SQLite::Statement& statement) {
               statement.bind(1, text);
               statement.bind(2, id);
           });
}

void DestinationStore::remove(std::int64_t id)
{
    std::lock_guard guard(m_connection->mutex);
    change(*m_connection->database, "DELETE FROM destination WHERE id = ?",
           [&](SQLite::Statement& statement) { statement.bind(1, id); });
}

} // namespace quorvane
