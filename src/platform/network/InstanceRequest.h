#pragma once

#include "platform/network/InstanceRequestError.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <variant>

namespace quorvane::platform {

// What a second start of the application asks the instance already running: to come forward
// (a plain start), to show or hide the rosette (`--rosace`) or search (`--chercher`), or to open a
// selection of paths (from the file manager's context action), or to tell the person why the
// selection it was handed cannot be opened (too many paths, a path too long, a relative name
// without a current folder; an earlier version also refused paths that were all not UTF-8).
//
// On the wire (see InstanceFrames) a request is the protocol line "quorvane 1", then the command
// word ("activer", "rosace", "chercher", "ouvrir" or "refuser"), then, for "ouvrir" only, one frame
// per path, its bytes as the system holds them: UTF-8, but for the paths of names that are not,
// which follow the others; and for "refuser" only, one frame with the word of the refusal. The
// running instance answers with its receipt, and the sender confirms (see InstanceHandOver).
struct InstanceRequest
{
    enum class Command
    {
        activate,
        toggleRosette,
        toggleSearch,
        openPaths,
        refusePaths,
    };

    // Why the command line refused the selection it was given.
    enum class Refusal
    {
        unreadableName, // only names that are not UTF-8 (an earlier version sent it; now they travel)
        tooManyPaths,   // more than maxPaths
        pathTooLong,    // a path longer than maxPathBytes
        unknownFolder,  // a relative name, but the current folder is gone or its path too long to read
    };

    Command command = Command::activate;
    // Absolute paths, only for openPaths.
    QStringList paths;
    // Only for refusePaths.
    Refusal refusal = Refusal::unreadableName;
    // Only for openPaths: the absolute paths, as the system's bytes, whose names are not UTF-8. No
    // QString holds them: their items are listed beside the others and never acted on.
    QList<QByteArray> unreadablePaths{};

    // The same limits as the selection link that the paths become (SelectionLink), so that what
    // the command line takes is what the rosette can open.
    static constexpr int maxPaths = 5000;
    // A path's UTF-8 bytes.
    static constexpr qsizetype maxPathBytes = 1023;
    // What a decoder of requests must accept: the protocol line, the command and every path.
    static constexpr int maxFrames = maxPaths + 2;
    static constexpr qsizetype maxEncodedSize = (maxFrames + 1) * 4 + 64 + maxPaths * maxPathBytes;

    // The payloads of the request's frames. Writes what it is given: a request that the running
    // instance would refuse (a relative path, paths for another command) is written all the same.
    QList<QByteArray> toFrames() const;
    // The request that the payloads carry, or why they carry none.
    static std::variant<InstanceRequest, InstanceRequestError> fromFrames(const QList<QByteArray>& payloads);

    // The one payload of the running instance's answer once it holds a request, which it carries out
    // only when its sender confirms it (InstanceHandOver).
    static QByteArray receipt() { return QByteArrayLiteral("attente"); }
    // The one payload of the sender's confirmation, sent while it still waits for the request's fate.
    static QByteArray confirmation() { return QByteArrayLiteral("confirme"); }
    // The one payload of the answer of an instance of an earlier version, which carried the request
    // out as soon as it had read it.
    static QByteArray acknowledgement() { return QByteArrayLiteral("ok"); }

    friend bool operator==(const InstanceRequest&, const InstanceRequest&) = default;
};

} // namespace quorvane::platform
