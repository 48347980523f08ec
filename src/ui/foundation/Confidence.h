#pragma once

namespace quorvane {

// How sure the interface is of a proposed destination, as a plan row shows it.
enum class Confidence
{
    sure,
    likely,
    toCheck
};

} // namespace quorvane
