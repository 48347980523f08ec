#pragma once

#include <optional>

namespace quorvane::platform {

// The application as one of the programs the desktop starts when the user logs in. Main thread.
class LoginItem
{
public:
    enum class Status
    {
        notRegistered,
        enabled,
        requiresApproval, // registered, waiting for the user's approval (no Linux desktop asks)
    };

    // Why a change did not happen.
    enum class Failure
    {
        notWritten, // the entry (or its folder) could not be written
        notRemoved, // the entry could not be removed
    };

    virtual ~LoginItem() = default;

    // Read afresh from the desktop on every call: the user may change it elsewhere.
    virtual Status status() const = 0;
    // None when the application now starts at login.
    virtual std::optional<Failure> registerItem() = 0;
    // None when the application no longer starts at login (also when it never did).
    virtual std::optional<Failure> unregisterItem() = 0;
};

} // namespace quorvane::platform
