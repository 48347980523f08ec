#include "platform/database/SchemaMigrations.h"

#include <QDateTime>
#include <QStringList>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

namespace quorvane::platform {

namespace {

QString textOf(const SQLite::Column& column)
{
    return QString::fromStdString(column.getString());
}

QStringList tableNames(SQLite::Database& database)
{
    QStringList names;
    SQLite::Statement query(database, "SELECT name FROM sqlite_master WHERE type = 'table'"
                                      " AND name NOT LIKE 'sqlite!_%' ESCAPE '!'");
    while (query.executeStep())
        names.append(textOf(query.getColumn(0)));
    return names;
}

QSet<QString> columnNames(SQLite::Database& database, const char* table)
{
    QSet<QString> names;
    SQLite::Statement query(database, std::string("PRAGMA table_info(") + table + ")");
    while (query.executeStep())
        names.insert(textOf(query.getColumn("name")));
    return names;
}

QStringList appliedMigrations(SQLite::Database& database)
{
    QStringList identifiers;
    SQLite::Statement query(database, "SELECT identifier FROM migration ORDER BY rowid");
    while (query.executeStep())
        identifiers.append(textOf(query.getColumn(0)));
    return identifiers;
}

} // namespace

SchemaMigrations::SchemaMigrations(std::span<const SchemaMigration> migrations, QList<SchemaTable> tables)
    : m_migrations(migrations)
    , m_tables(std::move(tables))
{
}

void SchemaMigrations::check(SQLite::Database& database) const
{
    const QStringList tables = tableNames(database);
    if (tables.isEmpty())
        return;
    if (!tables.contains(QLatin1String("migration")) ||
        !columnNames(database, "migration").contains(QLatin1String("identifier")))
        throw SchemaRefused(SchemaRefused::Reason::foreign);
    for (const QString& identifier : appliedMigrations(database)) {
        bool known = false;
        for (const SchemaMigration& migration : m_migrations)
            known = known || identifier == QLatin1String(migration.identifier);
        if (!known)
            throw SchemaRefused(SchemaRefused::Reason::newer);
    }
}

void SchemaMigrations::migrate(SQLite::Database& database) const
{
    SQLite::Transaction transaction(database, SQLite::TransactionBehavior::IMMEDIATE);
    check(database);
    if (!tableNames(database).contains(QLatin1String("migration")))
        database.exec(
            "CREATE TABLE migration (identifier TEXT NOT NULL PRIMARY KEY, appliedAt DATETIME NOT NULL)");
    const QStringList applied = appliedMigrations(database);
    for (const SchemaMigration& migration : m_migrations) {
        if (applied.contains(QLatin1String(migration.identifier)))
            continue;
        database.exec(migration.statements);
        SQLite::Statement record(database, "INSERT INTO migration (identifier, appliedAt) VALUES (?, ?)");
        record.bind(1, migration.identifier);
        // Text in UTC, "yyyy-MM-dd HH:mm:ss.zzz" (Qt 6 formats in the C locale).
        record.bind(2, QDateTime::currentDateTimeUtc()
                           .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                           .toStdString());
        record.exec();
    }
    for (const SchemaTable& table : m_tables)
        if (!columnNames(database, table.name).contains(table.columns))
            throw SchemaRefused(SchemaRefused::Reason::foreign);
    transaction.commit();
}

std::unique_ptr<SQLite::Database> SchemaMigrations::open(const std::string& name) const
{
    using Reason = DatabaseUnusable::Reason;
    try {
        auto database =
            std::make_unique<SQLite::Database>(name, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database->setBusyTimeout(5000);
        check(*database);
        // SQLite falls back to reading when the file is write-protected: said now rather than at
        // the first write.
        if (sqlite3_db_readonly(database->getHandle(), "main") == 1)
            throw DatabaseUnusable(Reason::cannotOpen, SQLITE_READONLY);
        migrate(*database);
        return database;
    } catch (const SQLite::Exception& error) {
        switch (error.getErrorCode()) {
        case SQLITE_NOTADB:
            throw DatabaseUnusable(Reason::foreign, error.getExtendedErrorCode());
        case SQLITE_CANTOPEN:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            throw DatabaseUnusable(Reason::cannotOpen, error.getExtendedErrorCode());
        default:
            throw DatabaseUnusable(Reason::statementFailed, error.getExtendedErrorCode());
        }
    } catch (const SchemaRefused& refusal) {
        throw DatabaseUnusable(refusal.reason == SchemaRefused::Reason::newer ? Reason::newer
                                                                              : Reason::foreign);
    }
}

} // namespace quorvane::platform
