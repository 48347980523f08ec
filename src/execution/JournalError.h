#pragma once

#include <exception>

namespace quorvane {

// Why the journal could not be opened, or why one of its reads or writes failed.
struct JournalError : std::exception
{
    enum class Reason
    {
        cannotOpen,      // the file cannot be opened or created (a missing or read-only folder, …)
        notAJournal,     // the file is not an SQLite database, or a database of something else
        newerSchema,     // a journal written by a newer version of the application
        statementFailed, // a statement failed (disk full, I/O error, a constraint, …)
        invalidRow,      // a stored value that does not read: an unknown kind or state, a bad date
        stepNotFound,    // an update of a step whose row does not exist
    };

    Reason reason;
    int sqliteCode; // SQLite's extended result code, 0 when SQLite did not report the failure

    explicit JournalError(Reason r, int code = 0)
        : reason(r)
        , sqliteCode(code)
    {
    }
    const char* what() const noexcept override { return "journal error"; }
    friend bool operator==(const JournalError& a, const JournalError& b)
    {
        return a.reason == b.reason && a.sqliteCode == b.sqliteCode;
    }
};

} // namespace quorvane
