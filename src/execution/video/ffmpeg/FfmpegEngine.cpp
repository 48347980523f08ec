#include "execution/video/ffmpeg/FfmpegEngine.h"

#include "execution/video/ffmpeg/FfmpegFrame.h"
#include "execution/video/ffmpeg/FfmpegSource.h"

extern "C" {
#include <libavutil/log.h>
}

namespace quorvane::media {

FfmpegEngine::FfmpegEngine()
{
    // Damaged files are expected and their failures reported in our own terms: only the libraries'
    // errors reach the standard error.
    av_log_set_level(AV_LOG_ERROR);
}

std::unique_ptr<MediaSource> FfmpegEngine::open(const Path& path) const
{
    return FfmpegSource::open(path);
}

std::optional<VideoFrame> FfmpegEngine::frame(const Path& path, int largestSide) const
{
    return readVideoFrame(path, largestSide);
}

} // namespace quorvane::media
