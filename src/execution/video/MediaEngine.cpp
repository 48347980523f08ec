#include "execution/video/MediaEngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>

namespace quorvane::media {

namespace {

Q_LOGGING_CATEGORY(mediaLog, "quorvane.media")

} // namespace

const MediaEngine* MediaEngine::ffmpeg()
{
    return fromPlugin(QStringLiteral("quorvane_plugin_ffmpeg"));
}

const MediaEngine* MediaEngine::fromPlugin(const QString& plugin)
{
    return platform::PluginLibrary::load<MediaEngine>(plugin, mediaLog,
                                                      "No media file can be read or written:");
}

} // namespace quorvane::media
