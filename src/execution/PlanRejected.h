#pragma once

#include "core/Violation.h"

#include <QList>
#include <exception>

namespace quorvane {

// The plan broke a rule of the validator when the executor checked it once more before running
// it. Thrown before anything is journalled.
struct PlanRejected : std::exception
{
    QList<Violation> violations;

    explicit PlanRejected(QList<Violation> found)
        : violations(std::move(found))
    {
    }
    const char* what() const noexcept override { return "plan rejected"; }
};

} // namespace quorvane
