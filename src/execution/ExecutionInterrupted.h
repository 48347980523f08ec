#pragma once

#include <cstdint>
#include <exception>

namespace quorvane {

// A run ended on an error that is not the failure of one file operation (in practice the journal
// failing). The rows written until then stay; a step may be left started, and the recovery at the
// next start removes its temporary.
struct ExecutionInterrupted : std::exception
{
    std::int64_t runID;

    explicit ExecutionInterrupted(std::int64_t id)
        : runID(id)
    {
    }
    const char* what() const noexcept override { return "run interrupted"; }
};

} // namespace quorvane
