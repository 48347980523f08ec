#pragma once

#include <exception>

namespace quorvane {

// Why the destination store could not be opened, or why one of its statements failed.
struct DestinationStoreError : std::exception
{
    enum class Reason
    {
        cannotOpen,      // the file cannot be opened or created (a missing or read-only folder, …)
        notAStore,       // the file is not an SQLite database, or a database of something else
        newerSchema,     // a store written by a newer version of the application
        statementFailed, // a statement failed (disk full, I/O error, …)
    };

    Reason reason;
    int sqliteCode; // SQLite's extended result code, 0 when SQLite did not report the failure

    explicit DestinationStoreError(Reason r, int code = 0)
        : reason(r)
        , sqliteCode(code)
    {
    }
    const char* what() const noexcept override { return "destination store error"; }
    friend bool operator==(const DestinationStoreError& a, const DestinationStoreError& b)
    {
        return a.reason == b.reason && a.sqliteCode == b.sqliteCode;
    }
};

} // namespace quorvane
