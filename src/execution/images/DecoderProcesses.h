#pragma once

#include "execution/images/PictureAnswer.h"
#include "execution/images/PictureRequest.h"

#include <stop_token>

namespace quorvane {

// The decoder processes of this program (DecoderProcess), one for each request under way, kept
// once their request is answered so that the next picture does not wait for a process to start: two
// idle ones for each allowance, the rest ended. A process that broke
// its limit, was stopped, or says it ends is never given another request. Safe from any thread.
class DecoderProcesses
{
public:
    // The request about the file open at `file`, answered by a process held to `allowance`.
    static PictureAnswer ask(int file, const PictureRequest& request, qint64 allowance,
                             const std::stop_token& stop = {});
};

} // namespace quorvane
