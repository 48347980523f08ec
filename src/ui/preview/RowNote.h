#pragma once

#include "ui/foundation/Confidence.h"

#include <QString>
#include <optional>

namespace quorvane {

// What the caller says about one row of the plan preview: how sure the proposed destination or
// name is, and why. A row noted `toCheck` starts unchecked.
struct RowNote
{
    using Confidence = quorvane::Confidence;

    std::optional<Confidence> confidence;
    std::optional<QString> reason;

    friend bool operator==(const RowNote& a, const RowNote& b);
};

} // namespace quorvane
