#pragma once

#include "core/Path.h"
#include "execution/ConversionHelpers.h"

#include <QString>
#include <optional>

namespace quorvane {

// One conversion the executor hands to the converter of its source's family: what to convert,
// what the plan asked for, and where the whole output goes.
struct ConversionRequest
{
    Path source;
    // The planned destination. Its extension names the output format; nothing is written there.
    Path destination;
    // Where the converter writes its whole output (a file, or a folder for PDF pages and for
    // several CSV files). The executor renames it onto the destination, or removes it on failure.
    Path temporary;
    // A reduction: the longest side, in pixels, the output may have.
    std::optional<int> maxPixelSide;
    // The run's stop check; never empty.
    StopCheck shouldStop = [] { return false; };

    // The lower-cased extension of the destination, empty when it has none.
    QString outputExtension() const;
};

} // namespace quorvane
