/*
 * Decodes a non-interlaced PNG file through libpng one row at a time, widens each row to
 * premultiplied 16-bit RGBA and feeds it to an ImageReducer, so the full-size picture is never
 * held. The order is fixed: signature, header and transformations, layout check, rows from top to
 * bottom, then the result with its colour space. A libpng error while reading jumps back into
 * readHeader or readRow, which turn it into false, and the objects with destructors stay in
 * readReducedPng.
 */
#include "execution/images/ReducedPng.h"

#include "execution/images/ImageReducer.h"

#include <QFile>
#include <QPointF>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace quorvane {

namespace {

constexpr int pngSignatureBytes = 8;

// Frees both structs on every return of readReducedPng; null pointers are accepted, so a failed
// creation is covered too.
struct PngReading
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReading() { png_destroy_read_struct(&png, &info, nullptr); }
};

// libpng reports its errors by jumping back to the setjmp of the function that called it, silently.
void jumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void ignore(png_structp, png_const_charp) {}

void readFromFile(png_structp png, png_bytep data, size_t length)
{
    auto* file = static_cast<QFile*>(png_get_io_ptr(png));
    // libpng expects the full length or no return at all: png_error jumps to the setjmp of
    // readHeader or readRow.
    if (file->read(reinterpret_cast<char*>(data), qint64(length)) != qint64(length))
        png_error(png, "the file ends early");
}

// The header read and the transformations to 8 or 16-bit RGBA set. No C++ object lives in the
// frames libpng may jump over, here and in readRows.
bool readHeader(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    // The caller has already consumed the signature; without this libpng would look for it in the
    // IHDR chunk.
    png_set_sig_bytes(png, pngSignatureBytes);
    png_read_info(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return false;
    png_set_expand(png); // palette, grey of fewer than 8 bits, transparency chunks
    png_set_gray_to_rgb(png);
    // Opaque alpha for files without transparency, so that each pixel has four samples.
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    // PNG stores 16-bit samples high byte first, while the caller reads them as native quint16:
    // 0x1234 would come out as 0x3412.
    if (png_get_bit_depth(png, info) == 16 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        png_set_swap(png);
    // From here on the depth and row length describe the transformed rows, which the caller's
    // layout check relies on.
    png_read_update_info(png, info);
    return true;
}

// Needs a setjmp of its own for each row, as the one in readHeader is no longer valid once that
// function has returned.
bool readRow(png_structp png, png_bytep row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_row(png, row, nullptr);
    return true;
}

// The colour space Qt's own reader gives the file: its ICC profile, sRGB, or its gamma with its
// primaries (sRGB's when it names none).
QColorSpace colorSpaceOf(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(profile), qsizetype(length)));
        // A profile Qt cannot use falls through to the sRGB and gamma chunks.
        if (space.isValid())
            return space;
    }
    int intent = 0;
    if (png_get_sRGB(png, info, &intent))
        return QColorSpace(QColorSpace::SRgb);
    double gamma = 0;
    if (!png_get_gAMA(png, info, &gamma) || gamma <= 0)
        return {};
    double wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM(png, info, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
        return QColorSpace(QPointF(wx, wy), QPointF(rx, ry), QPointF(gx, gy), QPointF(bx, by),
                           QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
    // The file holds the encoding exponent and Qt wants its inverse: 0.45455 becomes about 2.2.
    return QColorSpace(QColorSpace::Primaries::SRgb, float(1.0 / gamma));
}

} // namespace

bool isInterlacedPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The signature, then the IHDR chunk: length, type, width, height, depth, colour type,
    // compression, filter and interlace method.
    const QByteArray head = file.read(29);
    // The type stands at bytes 12 to 15, after the signature and length; byte 28 is the interlace
    // method, 0 for none.
    return head.size() == 29 && png_sig_cmp(reinterpret_cast<png_const_bytep>(head.constData()), 0, 8) == 0 &&
           head.mid(12, 4) == "IHDR" && head.at(28) != 0;
}

std::optional<QImage> readReducedPng(const QString& path, QSize target, const ImageMaker& makeImage)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || target.isEmpty())
        return std::nullopt;
    const QByteArray signature = file.read(pngSignatureBytes);
    if (signature.size() != pngSignatureBytes ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(signature.constData()), 0, pngSignatureBytes) != 0)
        return std::nullopt;
    PngReading reading;
    reading.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &jumpBack, &ignore);
    if (!reading.png)
        return std::nullopt;
    reading.info = png_create_info_struct(reading.png);
    if (!reading.info)
        return std::nullopt;
    png_set_read_fn(reading.png, &file, &readFromFile);
    if (!readHeader(reading.png, reading.info))
        return std::nullopt;

    const QSize size(int(png_get_image_width(reading.png, reading.info)),
                     int(png_get_image_height(reading.png, reading.info)));
    const bool deep = png_get_bit_depth(reading.png, reading.info) == 16;
    const std::size_t width = std::size_t(size.width());
    // Rows must have exactly the layout read below, since libpng writes that many bytes into the
    // buffer: 6000 pixels take 24000 bytes at 8 bits, 48000 at 16.
    if (size.isEmpty() || target.width() > size.width() || target.height() > size.height() ||
        png_get_rowbytes(reading.png, reading.info) != width * (deep ? 8 : 4))
        return std::nullopt;
    ImageReducer reducer(size, target, makeImage);
    std::vector<png_byte> row(width * (deep ? 8 : 4));
    std::vector<QRgba64> pixels(width);
    for (int y = 0; y < size.height(); ++y) {
        if (!readRow(reading.png, row.data()))
            return std::nullopt;
        for (std::size_t x = 0; x < width; ++x) {
            QRgba64 pixel;
            if (deep) {
                const auto* sample = reinterpret_cast<const quint16*>(row.data()) + 4 * x;
                pixel = QRgba64::fromRgba64(sample[0], sample[1], sample[2], sample[3]);
            } else {
                const png_byte* sample = row.data() + 4 * x;
                // Widens 8-bit samples to the 16-bit range, 0x80 to 0x8080, so both depths go on
                // alike.
                pixel = QRgba64::fromRgba(sample[0], sample[1], sample[2], sample[3]);
            }
            // Premultiplied so that the hidden colour of a fully transparent pixel becomes 0 and
            // carries no weight.
            pixels[x] = pixel.premultiplied();
        }
        reducer.addRow(y, 0, pixels.data(), size.width());
    }
    const QImage reduced = reducer.result(colorSpaceOf(reading.png, reading.info));
    if (reduced.isNull())
        return std::nullopt;
    return reduced;
}

} // namespace quorvane
