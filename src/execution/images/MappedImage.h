#pragma once

#include <QImage>
#include <cstddef>

namespace quorvane {

// An image over pixels mapped with mmap, which unmaps them once the image and its copies are gone.
class MappedImage
{
public:
    // The image over `size` bytes mapped at `address`, its rows `bytesPerLine` apart. A null image,
    // the mapping undone, when QImage refuses the description.
    static QImage over(void* address, std::size_t size, QSize pixels, qsizetype bytesPerLine,
                       QImage::Format format);
};

} // namespace quorvane
