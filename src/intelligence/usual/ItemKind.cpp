#include "intelligence/usual/ItemKind.h"

#include "core/Paths.h"

namespace quorvane {

ItemKind itemKind(const Path& path)
{
    const auto status = fileStat(path);
    if (!status)
        return ItemKind::missing;
    if (status->isRegularFile())
        return ItemKind::regular;
    if (status->isDirectory())
        return ItemKind::directory;
    return ItemKind::other;
}

} // namespace quorvane
