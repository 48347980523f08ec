#include "intelligence/usual/Destination.h"

#include "core/Paths.h"

namespace quorvane {

QString Destination::name() const
{
    return lastComponent(folder);
}

size_t qHash(const Destination& destination, size_t seed)
{
    return qHashMulti(seed, destination.id, destination.folder, destination.description);
}

} // namespace quorvane
