#include "execution/images/codecs/LibrawCodec.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <libraw/libraw.h>
#include <memory>

namespace quorvane::codecs {

namespace {

struct ProcessedImageFree
{
    void operator()(libraw_processed_image_t* image) const { LibRaw::dcraw_clear_mem(image); }
};

// LibRaw keeps large buffers in the object itself: one per call, on the heap.
std::unique_ptr<LibRaw> openRaw(const QString& path)
{
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
        return nullptr;
    return raw;
}

} // namespace

std::optional<QSize> rawSize(const QString& path)
{
    const auto raw = openRaw(path);
    if (!raw || raw->imgdata.sizes.width == 0 || raw->imgdata.sizes.height == 0)
        return std::nullopt;
    return QSize(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
}

std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide)
{
    const auto raw = openRaw(path);
    if (!raw)
        return std::nullopt;
    libraw_output_params_t& params = raw->imgdata.params;
    params.use_camera_wb = 1;
    params.output_color = 1; // sRGB
    params.output_bps = 8;
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    params.half_size = maxPixelSide && std::max(sizes.width, sizes.height) / 2 >= *maxPixelSide ? 1 : 0;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    int error = LIBRAW_SUCCESS;
    // The memory image carries the file's orientation applied.
    const std::unique_ptr<libraw_processed_image_t, ProcessedImageFree> processed(
        raw->dcraw_make_mem_image(&error));
    if (!processed || error != LIBRAW_SUCCESS || processed->type != LIBRAW_IMAGE_BITMAP ||
        processed->bits != 8 || (processed->colors != 3 && processed->colors != 1))
        return std::nullopt;
    const int width = processed->width;
    const int height = processed->height;
    const int colors = processed->colors;
    if (qint64(width) * height * colors > qint64(processed->data_size))
        return std::nullopt;
    QImage image(width, height, colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8);
    if (image.isNull())
        return std::nullopt;
    const size_t rowBytes = size_t(width) * size_t(colors);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), processed->data + size_t(y) * rowBytes, rowBytes);
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

} // namespace quorvane::codecs
