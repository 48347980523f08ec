/*
 * Ties a mapping's lifetime to a QImage: a heap record of address and size travels with the pixels
 * to the image's cleanup function, which unmaps them.
 */
#include "execution/images/MappedImage.h"

#include <sys/mman.h>

namespace quorvane {

namespace {

struct Mapping
{
    void* address;
    std::size_t size;
};

} // namespace

QImage MappedImage::over(void* address, std::size_t size, QSize pixels, qsizetype bytesPerLine,
                         QImage::Format format)
{
    auto* mapping = new Mapping{address, size};
    QImage image(
        static_cast<uchar*>(address), pixels.width(), pixels.height(), bytesPerLine, format,
        [](void* info) {
            auto* held = static_cast<Mapping*>(info);
            ::munmap(held->address, held->size);
            delete held;
        },
        mapping);
    // QImage runs no cleanup for a description it refuses, so mapping and record are released
    // here.
    if (image.isNull()) {
        ::munmap(address, size);
        delete mapping;
    }
    return image;
}

} // namespace quorvane
