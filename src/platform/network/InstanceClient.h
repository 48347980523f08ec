#pragma once

#include "platform/network/InstanceHandOver.h"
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
    using Result = InstanceHandOver::Outcome;

    // Hands the request over as InstanceHandOver does: waiting, while the lock is held, for an
    // instance still starting to listen (`waitLimit` at the most), then sending the request, waiting
    // for the receipt and confirming it within `timeout`. A folder that is not as it must be is
    // refused.
    static Result deliver(const QString& folder, const InstanceRequest& request,
                          std::chrono::milliseconds timeout = InstanceHandOver::answerLimit,
                          std::chrono::milliseconds waitLimit = InstanceHandOver::startLimit);
};

} // namespace quorvane::platform
