#pragma once

#include <exception>

namespace quorvane::platform {

// Why a database file is not used: it belongs to something else (not SQLite, or a database without
// our bookkeeping of migrations, or one whose tables lack our columns), or a newer version of the
// application wrote it (a migration this version does not know). The file is left as it was.
struct SchemaRefused : std::exception
{
    enum class Reason
    {
        foreign,
        newer,
    };

    Reason reason;

    explicit SchemaRefused(Reason r)
        : reason(r)
    {
    }
    const char* what() const noexcept override { return "database refused"; }
    friend bool operator==(const SchemaRefused& a, const SchemaRefused& b) { return a.reason == b.reason; }
};

} // namespace quorvane::platform
