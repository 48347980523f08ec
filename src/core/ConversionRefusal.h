#pragma once

#include "core/SkippedFile.h"

#include <exception>

namespace quorvane {

// Thrown by a conversion's destination rule to say why a file cannot be converted; the plan
// builder turns it into a skipped file with that reason.
struct ConversionRefusal : std::exception
{
    SkippedFile::Reason reason;

    explicit ConversionRefusal(SkippedFile::Reason r)
        : reason(r)
    {
    }
    const char* what() const noexcept override { return "file cannot be converted"; }
};

} // namespace quorvane
