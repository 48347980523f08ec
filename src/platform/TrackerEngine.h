#pragma once

#include "platform/FileIndex.h"
#include "platform/PluginError.h"
#include "platform/PluginId.h"

#include <QtPlugin>
#include <memory>

namespace quorvane::platform {

// Tracker's index of the files and their text, reached through libtracker-sparql and GLib's GIO,
// the libraries kept in the plug-in quorvane_plugin_tracker. The plug-in is loaded on the first call
// of instance(), by the first search that asks the miner for text: the program starts without them.
class TrackerEngine
{
public:
    virtual ~TrackerEngine() = default;

    // Over Tracker's file miner, reached at its first query rather than now (TrackerFileIndex()).
    virtual std::unique_ptr<FileIndex> minerIndex() const = 0;

    // The plug-in's engine, loaded once for the process; nullptr when the plug-in is unavailable,
    // the reason in `error` if given and in the log (once).
    static const TrackerEngine* instance(PluginError* error = nullptr);
};

} // namespace quorvane::platform

Q_DECLARE_INTERFACE(quorvane::platform::TrackerEngine, QUORVANE_PLUGIN_IID("TrackerEngine"))
