#pragma once

#include "execution/video/MediaEngine.h"

#include <QObject>

namespace quorvane::media {

// The root object of the plug-in quorvane_plugin_ffmpeg: media files read and written through
// FFmpeg's libraries, which only this plug-in links.
class FfmpegEngine : public QObject, public MediaEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_PLUGIN_IID("MediaEngine"))
    Q_INTERFACES(quorvane::media::MediaEngine)

public:
    FfmpegEngine();

    std::unique_ptr<MediaSource> open(const Path& path) const override;
    std::optional<VideoFrame> frame(const Path& path, int largestSide) const override;
};

} // namespace quorvane::media
