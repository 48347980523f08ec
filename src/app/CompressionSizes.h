#pragma once

#include <QtGlobal>

namespace quorvane {

// The bytes of the originals of a size reduction and of the copies it wrote.
struct CompressionSizes
{
    qint64 before = 0;
    qint64 after = 0;

    friend bool operator==(const CompressionSizes&, const CompressionSizes&) = default;
};

} // namespace quorvane
