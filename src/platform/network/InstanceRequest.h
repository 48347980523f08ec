#pragma once

#include "platform/network/InstanceRequestError.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <variant>

namespace quorvane::platform {

// What a second start of the application asks the instance already running: to come forward
// (a plain start), to show or hide the rosette (`--rosace`) or search (`--chercher`), or to open a
// selection of paths (from the file manager's context action).
//
// On the wire (see InstanceFrames) a request is the protocol line "quorvane 1", then the command
// word ("activer", "rosace", "chercher" or "ouvrir"), then, for "ouvrir" only, one frame per path
// in UTF-8.
struct InstanceRequest
{
    enum class Command
    {
        activate,
        toggleRosette,
        toggleSearch,
        openPaths,
    };

    Command command = Command::activate;
    // Absolute paths, only for openPaths.
    QStringList paths;

    static constexpr int maxPaths = 10000;
    // A path's UTF-8 bytes, without the terminating NUL that PATH_MAX counts.
    static constexpr qsizetype maxPathBytes = 4095;
    // What a decoder of requests must accept: the protocol line, the command and every path.
    static constexpr int maxFrames = maxPaths + 2;
    static constexpr qsizetype maxEncodedSize = (maxFrames + 1) * 4 + 64 + maxPaths * maxPathBytes;

    // The payloads of the request's frames. Writes what it is given: a request that the running
    // instance would refuse (a relative path, paths for another command) is written all the same.
    QList<QByteArray> toFrames() const;
    // The request that the payloads carry, or why they carry none.
    static std::variant<InstanceRequest, InstanceRequestError> fromFrames(const QList<QByteArray>& payloads);

    // The one payload of the answer of the running instance once it has taken a request.
    static QByteArray acknowledgement() { return QByteArrayLiteral("ok"); }

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

} // namespace quorvane::platform
