#include "execution/images/codecs/LibrawCodec.h"

#include "execution/images/DecodingAllowance.h"

#include <QColorSpace>
#include <QFile>
#include <algorithm>
#include <cstring>
#include <libraw/libraw.h>
#include <memory>

namespace quorvane::codecs {

namespace {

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

std::optional<QImage> developRaw(const QString& path, std::optional<int> maxPixelSide, qint64 mostBytes,
                                 const ImageMaker& makeImage)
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
    // What LibRaw allocates, from the sizes the file declares: the sensor's data (two bytes a photosite
    // behind a colour filter, four 16-bit components a pixel otherwise), the picture it develops (four
    // 16-bit components a pixel, a quarter of the pixels at half size) and the developed picture
    // copied here. Its smaller buffers (the interpolation's tiles) are left to the decoder process's
    // limit, which holds whatever LibRaw allocates.
    using A = DecodingAllowance;
    const bool filtered = raw->imgdata.idata.filters != 0;
    const int shrink = params.half_size && filtered ? 1 : 0;
    const qint64 sensor = A::times(A::times(sizes.raw_width, sizes.raw_height), filtered ? 2 : 8);
    const qint64 developed =
        A::times(A::times((sizes.width + shrink) >> shrink, (sizes.height + shrink) >> shrink), 8);
    const qint64 output =
        A::bytesOf(QSize(sizes.width >> shrink, sizes.height >> shrink), QImage::Format_RGB888);
    if (sizes.width == 0 || sizes.height == 0 || A::plus(A::plus(sensor, developed), output) > mostBytes)
        return std::nullopt;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS)
        return std::nullopt;
    // The developed picture, the file's orientation applied, copied straight into the image made.
    int width = 0, height = 0, colors = 0, bits = 0;
    raw->get_mem_image_format(&width, &height, &colors, &bits);
    const QImage::Format format = colors == 3 ? QImage::Format_RGB888 : QImage::Format_Grayscale8;
    if (width <= 0 || height <= 0 || bits != 8 || (colors != 3 && colors != 1) ||
        A::plus(A::plus(sensor, developed), A::bytesOf(QSize(width, height), format)) > mostBytes)
        return std::nullopt;
    QImage image = madeImage(makeImage, QSize(width, height), format);
    if (image.isNull() || raw->copy_mem_image(image.bits(), int(image.bytesPerLine()), 0) != LIBRAW_SUCCESS)
        return std::nullopt;
    image.setColorSpace(QColorSpace(QColorSpace::SRgb));
    return image;
}

} // namespace quorvane::codecs
