#pragma once

#include "core/Path.h"
#include "execution/video/MediaSource.h"
#include "execution/video/VideoFrame.h"
#include "platform/PluginId.h"

#include <QString>
#include <QtPlugin>
#include <memory>
#include <optional>

namespace quorvane::media {

// What reads and writes media files: FFmpeg's libraries, carried by the plug-in
// quorvane_plugin_ffmpeg and loaded on the first call that needs them (platform/PluginLibrary.h), so
// that a program that never touches a video does not load them.
class MediaEngine
{
public:
    virtual ~MediaEngine() = default;

    // The file at the path opened as media and its streams read; none when it is not a regular file
    // (platform::RegularFile), cannot be read or holds no streams it can read.
    virtual std::unique_ptr<MediaSource> open(const Path& path) const = 0;

    // One frame of the video, at half the duration for a video shorter than two seconds, at one
    // second into any longer one (at the start when the duration cannot be read), reduced to at most
    // largestSide pixels on the long side. None without a decodable video track, or when its frames
    // declare more than VideoFrame::mostPixels.
    virtual std::optional<VideoFrame> frame(const Path& path, int largestSide) const = 0;

    // The engine of FFmpeg's plug-in; nullptr when the plug-in is unavailable, which is logged with
    // the loader's reason the first time it is asked for.
    static const MediaEngine* ffmpeg();
    // The same for the plug-in of that name.
    static const MediaEngine* fromPlugin(const QString& plugin);
};

} // namespace quorvane::media

Q_DECLARE_INTERFACE(quorvane::media::MediaEngine, QUORVANE_PLUGIN_IID("MediaEngine"))
