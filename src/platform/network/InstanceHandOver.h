#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace quorvane::platform {

// How a start hands its request to the running instance over the instance folder's socket, in plain
// system calls: `quorvane`, which loads no library, and the application's InstanceClient go through
// the same steps.
//
// The lock decides who the instance is: nobody holds it, and this start may become the instance
// (even if something still listens on the socket). While a process holds it but nobody listens, the
// instance is still starting (or ending): the start waits for it as long as it holds the lock,
// which the system releases when that process ends, however it ends. Once connected, sending the
// request and receiving the acknowledgement share one deadline. An instance that closes the
// connection before reading the whole request did not take it (it is ending: the system reports
// the unread bytes as a reset): the start goes back to the lock, and hands the request to the next
// instance or becomes it. One that read it and hung up, or did not answer in time, is never sent it
// again: a toggle sent twice would undo itself. A process that holds the lock and never listens (it
// is stopped, or its socket could not open) is waited for `startLimit` at most, far longer than an
// instance takes to start on a loaded machine, so that no start waits behind it for ever.
class InstanceHandOver
{
public:
    enum class Outcome
    {
        delivered,  // the running instance acknowledged the request
        noInstance, // nobody holds the lock: no instance runs
        refused,    // nothing was sent: the peer is another user's, or the socket cannot be reached
        unanswered, // the instance read the request and hung up without acknowledging it
        timedOut,   // no acknowledgement by the deadline
    };

    // How long the running instance has, once connected, to take a request.
    static constexpr std::chrono::milliseconds answerLimit{5000};
    // How long a start waits, at the most, for the process that holds the lock to listen.
    static constexpr std::chrono::milliseconds startLimit{30'000};

    // Whether a process holds the lock file at `lockPath` (an open-file lock on the whole file, as
    // InstanceServer::claim takes it). Takes nothing itself.
    static bool isLocked(const std::string& lockPath);

    // `request` and `acknowledgement` are the encoded messages (InstanceFrames), `limit` the
    // exchange's deadline once connected, `waitLimit` the longest wait for a listening instance
    // (timedOut after it).
    static Outcome deliver(const std::string& lockPath, const std::string& socketPath,
                           std::string_view request, std::string_view acknowledgement,
                           std::chrono::milliseconds limit, std::chrono::milliseconds waitLimit = startLimit);
};

} // namespace quorvane::platform
