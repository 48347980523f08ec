#pragma once

#include <cstdint>

namespace quorvane {

// Why a run ended without a report.
struct RunError
{
    enum class Kind
    {
        // The run started and the journal failed under it: what was moved can be undone.
        interrupted,
        // The files were planned again just before the run and nothing was left to do.
        selectionChanged,
        // The executor refused the plan, or failed before the run began: nothing was moved.
        refused,
    };

    Kind kind = Kind::refused;
    std::int64_t runID = 0; // the interrupted run; 0 otherwise

    friend bool operator==(const RunError&, const RunError&) = default;
};

} // namespace quorvane
