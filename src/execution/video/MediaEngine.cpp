#include "execution/video/MediaEngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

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
    platform::PluginError error;
    const MediaEngine* engine = platform::PluginLibrary::load<MediaEngine>(plugin, &error);
    if (engine == nullptr) {
        static QMutex mutex;
        static QSet<QString> told;
        const QMutexLocker lock(&mutex);
        if (!told.contains(plugin)) {
            told.insert(plugin);
            qCWarning(mediaLog).noquote() << "No media file can be read or written:" << error.detail;
        }
    }
    return engine;
}

} // namespace quorvane::media
