#include "platform/TrackerEngine.h"

#include "platform/PluginLibrary.h"

#include <QLoggingCategory>

namespace quorvane::platform {

namespace {

Q_LOGGING_CATEGORY(trackerLog, "quorvane.tracker")

} // namespace

const TrackerEngine* TrackerEngine::instance(PluginError* error)
{
    return PluginLibrary::load<TrackerEngine>(QStringLiteral("quorvane_plugin_tracker"), trackerLog,
                                              "The files' text cannot be searched:", error);
}

} // namespace quorvane::platform
