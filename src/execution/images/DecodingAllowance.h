#pragma once

#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <limits>

namespace quorvane {

// How much memory one picture may take while it is decoded: what its decoder allocates (its own
// buffers as well as the picture it returns), counted from what the file's header declares before
// anything is decoded. A header that declares what no real picture of its kind has is refused by
// its decoder's own checks; a real picture is decoded when that count stays within a fixed ceiling,
// whatever the size of its file (a flat drawing or scan compresses a thousandfold and more).
struct DecodingAllowance
{
    // A conversion the person asked for: photographs of a few hundred megapixels, a medium-format
    // camera's raw file (about 13 bytes a pixel while it is developed) included.
    static constexpr qint64 whenConverted = qint64(2) << 30;
    // A picture read reduced to be looked at (a preview, its text recognised, a model's view of it):
    // a 48-megapixel photograph of any format still fits.
    static constexpr qint64 whenLookedAt = qint64(384) << 20;
    // What a picture read reduced may hold decoded at once, where its decoder reduces while decoding
    // (JPEG 2000's resolution levels).
    static constexpr qint64 whenReduced = qint64(128) << 20;

    // The sum and the product of byte counts, saturated at the largest count rather than wrapping:
    // a count that reaches it is refused by every allowance. Negative counts are taken as none.
    static constexpr qint64 most = std::numeric_limits<qint64>::max();
    static constexpr qint64 plus(qint64 a, qint64 b)
    {
        a = a > 0 ? a : 0;
        b = b > 0 ? b : 0;
        return a > most - b ? most : a + b;
    }
    static constexpr qint64 times(qint64 a, qint64 b)
    {
        if (a <= 0 || b <= 0)
            return 0;
        return a > most / b ? most : a * b;
    }

    // The bytes a picture of that size takes in that format; -1 for an empty size or no format.
    static qint64 bytesOf(QSize size, QImage::Format format)
    {
        if (size.isEmpty() || format == QImage::Format_Invalid)
            return -1;
        const qint64 rowBits = times(size.width(), QImage::toPixelFormat(format).bitsPerPixel());
        return times((rowBits + 31) / 32, times(4, size.height()));
    }
};

} // namespace quorvane
