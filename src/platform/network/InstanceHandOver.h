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
// which the system releases when that process ends, however it ends. Once connected, the exchange
// shares one deadline: the start sends its request, the instance answers that it holds it (the
// receipt) and does nothing with it yet, and the start, still within its deadline, confirms it; the
// instance carries out only a confirmed request. A start that gave up closes without confirming and
// says so, and the instance, which reads the close or waits no longer than a start may, drops the
// request: what the start says is what happens. After the confirmation the start waits, within the
// same deadline, for the instance to close: an instance that ends with the request or its
// confirmation unread did not take it (the system reports the unread bytes as a reset), and the
// start goes back to the lock, to hand the request to the next instance or become it. One that read
// the request and hung up without its receipt, or did not answer in time, is never sent it again: a
// toggle sent twice would undo itself. An instance of an earlier version answers with an
// acknowledgement instead of a receipt, having carried the request out already: nothing is
// confirmed to it. A process that holds the lock and never listens (it is stopped, or its socket
// could not open) is waited for `startLimit` at most, far longer than an instance takes to start on
// a loaded machine, so that no start waits behind it for ever.
class InstanceHandOver
{
public:
    enum class Outcome
    {
        delivered,  // the running instance holds the request, confirmed: it carries it out
        noInstance, // nobody holds the lock: no instance runs
        refused,    // nothing was sent: the peer is another user's, or the socket cannot be reached
        unanswered, // the instance read the request and hung up without a receipt, or answered amiss
        timedOut,   // no receipt by the deadline: the request was not confirmed
    };

    // The encoded messages of an exchange (InstanceFrames).
    struct Messages
    {
        std::string_view request;
        // The instance's answer: it holds the request and carries it out once confirmed.
        std::string_view receipt;
        // The start's last word: it has not given up.
        std::string_view confirmation;
        // The answer of an instance of an earlier version, which carried the request out at once.
        std::string_view acknowledgement;
    };

    // How long the running instance has, once connected, to take a request and have it confirmed.
    // The instance waits as long for the confirmation after its receipt: a start's confirmation,
    // sent within its deadline, is there before the instance stops waiting.
    static constexpr std::chrono::milliseconds answerLimit{5000};
    // How long a start waits, at the most, for the process that holds the lock to listen.
    static constexpr std::chrono::milliseconds startLimit{30'000};

    // Whether a process holds the lock file at `lockPath` (an open-file lock on the whole file, as
    // InstanceServer::claim takes it). Takes nothing itself.
    static bool isLocked(const std::string& lockPath);

    // `limit` is the exchange's deadline once connected, `waitLimit` the longest wait for a listening
    // instance (timedOut after it).
    static Outcome deliver(const std::string& lockPath, const std::string& socketPath,
                           const Messages& messages, std::chrono::milliseconds limit,
                           std::chrono::milliseconds waitLimit = startLimit);
};

} // namespace quorvane::platform
