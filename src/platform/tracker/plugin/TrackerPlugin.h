#pragma once

#include "platform/TrackerEngine.h"

#include <QObject>

namespace quorvane::platform {

// The plug-in's root object: the file miner's index, over libtracker-sparql.
class TrackerPlugin : public QObject, public TrackerEngine
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QUORVANE_PLUGIN_IID("TrackerEngine"))
    Q_INTERFACES(quorvane::platform::TrackerEngine)

public:
    std::unique_ptr<FileIndex> minerIndex() const override;
};

} // namespace quorvane::platform
