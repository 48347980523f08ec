#pragma once

#include "platform/database/DatabaseUnusable.h"
#include "platform/database/SchemaRefused.h"

#include <QSet>
#include <QString>
#include <memory>
#include <span>
#include <string>

namespace SQLite {
class Database;
}

namespace quorvane::platform {

// One step of a database's schema: its identifier, recorded once it has run, and its statements.
struct SchemaMigration
{
    const char* identifier;
    const char* statements;
};

// A table the schema must hold once migrated, with (at least) these columns.
struct SchemaTable
{
    const char* name;
    QSet<QString> columns;
};

// Brings a database of ours up to date. Each migration runs once, in order; its identifier is then
// recorded in the table "migration" (identifier, appliedAt in UTC), which only this application
// writes. An empty database (a new file) is ours.
class SchemaMigrations
{
public:
    SchemaMigrations(std::span<const SchemaMigration> migrations, QList<SchemaTable> tables);

    // Whether the database can be brought up to date: empty, or with the table "migration" listing
    // only known migrations. Reads only. Throws SchemaRefused.
    void check(SQLite::Database& database) const;

    // In one immediate transaction: checks again (another process may have migrated meanwhile),
    // applies the migrations not recorded yet and verifies the tables. A refused or failed
    // migration leaves the file as it was. Throws SchemaRefused, or SQLite::Exception for a
    // statement that fails.
    void migrate(SQLite::Database& database) const;

    // Opens the file at `name` (or ":memory:") for reading and writing, creating it when missing,
    // with a busy time-out of five seconds; checks it, refuses it when SQLite could only open it for
    // reading, and migrates it. Throws DatabaseUnusable and leaves a refused file as it was.
    std::unique_ptr<SQLite::Database> open(const std::string& name) const;

private:
    std::span<const SchemaMigration> m_migrations;
    QList<SchemaTable> m_tables;
};

} // namespace quorvane::platform
