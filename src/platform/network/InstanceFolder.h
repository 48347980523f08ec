#pragma once

#include <QString>
#include <optional>

namespace quorvane::platform {

// The folder where the running instance of the application can be reached: its lock file
// ("instance.lock"), held by the running instance for its whole life, and its socket
// ("instance.sock"). The folder must be the user's own and closed to everyone else (mode 0700):
// anyone who could write into it could stand in for the running instance.
class InstanceFolder
{
public:
    enum class Error
    {
        cannotCreate, // the folder is missing and cannot be made
        notAFolder,   // something else (a file, a symbolic link) stands at its place
        wrongOwner,   // another user owns it
        wrongMode,    // others may enter it, or its owner may not
        cannotLock,   // the lock file cannot be opened or locked
    };

    // "quorvane" in $XDG_RUNTIME_DIR when that is set to an absolute path, else in Qt's runtime
    // folder (QStandardPaths::RuntimeLocation).
    static QString defaultPath();

    static QString lockPath(const QString& folder);
    static QString socketPath(const QString& folder);

    // Checks the folder, making it first with mode 0700 when it does not exist (its parent must). A
    // folder of the user's own with another mode is set to 0700; a link, another user's folder or
    // anything else is refused.
    static std::optional<Error> prepare(const QString& folder);
    // Checks the folder without making it; none when it is missing.
    static std::optional<Error> check(const QString& folder);
    // Whether a process holds the folder's lock. Takes nothing itself.
    static bool isClaimed(const QString& folder);

    // The reason in a log line, in French.
    static QString describe(Error error);
};

} // namespace quorvane::platform
