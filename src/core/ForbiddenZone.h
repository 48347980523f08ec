#pragma once

#include <QHashFunctions>

namespace quorvane {

// Places a plan may not touch.
enum class ForbiddenZone
{
    appBundle,
    gitRepository,
    package
};

} // namespace quorvane
