#pragma once

#include "execution/FailureReason.h"

#include <exception>

namespace quorvane {

// The one error the file steps and the conversions throw.
struct FileFailure : std::exception
{
    FailureReason reason;

    explicit FileFailure(FailureReason r)
        : reason(r)
    {
    }
    const char* what() const noexcept override { return "file operation failed"; }
    friend bool operator==(const FileFailure& a, const FileFailure& b) { return a.reason == b.reason; }
};

} // namespace quorvane
