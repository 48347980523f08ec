#include "platform/tracker/plugin/TrackerPlugin.h"

#include "platform/tracker/TrackerFileIndex.h"

namespace quorvane::platform {

std::unique_ptr<FileIndex> TrackerPlugin::minerIndex() const
{
    return std::make_unique<TrackerFileIndex>();
}

} // namespace quorvane::platform
