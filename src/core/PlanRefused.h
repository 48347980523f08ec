#pragma once

#include "core/Violation.h"

#include <exception>

namespace quorvane {

// A proposal refused as a whole, with the reason of the violation that concerns the whole plan.
struct PlanRefused : std::exception
{
    Violation::Reason reason;

    explicit PlanRefused(Violation::Reason r)
        : reason(r)
    {
    }
    const char* what() const noexcept override { return "plan refused"; }
    friend bool operator==(const PlanRefused& a, const PlanRefused& b) { return a.reason == b.reason; }
};

} // namespace quorvane
