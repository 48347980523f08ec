#pragma once

#include "execution/images/PictureAnswer.h"
#include "execution/images/PictureRequest.h"

#include <chrono>
#include <stop_token>

namespace quorvane {

// The decoder processes of this program (DecoderProcess), one for each request under way, kept once
// their request is answered so that the next picture does not wait for a process to start: two idle
// ones for each allowance, each ended once idle for idleTime. A process that broke its limit, was
// stopped, answered what was not asked, or says it ends is never given another request. When a process
// cannot be started, why is logged and the requests that follow within retryAfter are answered at once
// that no decoder is to be had, rather than each waiting for a start that has just failed. Safe from
// any thread.
class DecoderProcesses
{
public:
    static constexpr std::chrono::milliseconds idleTime{30000};
    static constexpr std::chrono::milliseconds retryAfter{10000};

    // The request about the file open at `file`, answered by a process held to `allowance`.
    static PictureAnswer ask(int file, const PictureRequest& request, qint64 allowance,
                             const std::stop_token& stop = {});

    // The idle time in force (idleTime unless a test shortened it).
    static void setIdleTime(std::chrono::milliseconds time);
};

} // namespace quorvane
