#pragma once

#include <exception>

namespace quorvane {

// The embedding model gave no usable vectors: there is no embedding function, it returned another
// number of vectors than it was given phrases, or none for the typed text.
struct MissingVectors : std::exception
{
    const char* what() const noexcept override { return "missing vectors"; }
};

} // namespace quorvane
