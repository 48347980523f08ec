#pragma once

#include <QSize>
#include <optional>

namespace quorvane {

// What one reading of an image file's headers tells: how many images it holds (counted up to a
// limit) and the stored pixel size of its first image; either is none when the headers do not say.
struct ImageOutline
{
    std::optional<int> count;
    std::optional<QSize> pixelSize;

    friend bool operator==(const ImageOutline&, const ImageOutline&) = default;
};

} // namespace quorvane
