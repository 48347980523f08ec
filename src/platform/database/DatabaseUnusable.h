#pragma once

#include <exception>

namespace quorvane::platform {

// Why one of the application's database files cannot be used. The file is left as it was.
struct DatabaseUnusable : std::exception
{
    enum class Reason
    {
        cannotOpen, // the file cannot be opened or created for writing (a missing or read-only folder, …)
        foreign,    // not an SQLite database, or a database of something else
        newer,      // written by a newer version of the application
        statementFailed, // a statement failed: reading or migrating the schema, or later work (a damaged
                         // file, disk full, I/O error, …)
    };

    Reason reason;
    int sqliteCode; // SQLite's extended result code, 0 when SQLite did not report the failure

    explicit DatabaseUnusable(Reason r, int code = 0)
        : reason(r)
        , sqliteCode(code)
    {
    }
    const char* what() const noexcept override { return "database unusable"; }
    friend bool operator==(const DatabaseUnusable& a, const DatabaseUnusable& b)
    {
        return a.reason == b.reason && a.sqliteCode == b.sqliteCode;
    }
};

} // namespace quorvane::platform
