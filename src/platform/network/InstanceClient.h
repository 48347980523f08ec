#pragma once

#include "platform/network/InstanceRequest.h"

#include <QString>
#include <chrono>

namespace quorvane::platform {

// Another start of the application hands its request to the running instance (InstanceServer)
// through the instance folder's socket. Plain system calls, no event loop: it runs before any Qt
// application object exists.
class InstanceClient
{
public:
    enum class Result
    {
        delivered,  // the running instance acknowledged the request
        noInstance, // nobody holds the folder's lock: no instance runs
        refused,    // the instance hung up without acknowledging, or the folder or the peer is not ours
        timedOut,   // no acknowledgement in time (or an instance that holds the lock never listened)
    };

    // Connects (waiting, while the lock is held, for an instance still starting to listen), sends
    // the request and waits for the acknowledgement, all within `timeout`.
    static Result deliver(const QString& folder, const InstanceRequest& request,
                          std::chrono::milliseconds timeout);
};

} // namespace quorvane::platform
