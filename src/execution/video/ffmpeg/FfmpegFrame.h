#pragma once

#include "core/Path.h"
#include "execution/video/VideoFrame.h"

#include <optional>

namespace quorvane::media {

// One frame of the video decoded by FFmpeg, as MediaEngine::frame describes it.
std::optional<VideoFrame> readVideoFrame(const Path& file, int largestSide);

} // namespace quorvane::media
