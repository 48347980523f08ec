#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <algorithm>

namespace quorvane {

// How much memory a picture may take decoded whole, from the size of the file it comes from. A
// file's header may declare any size; its data can fill only so much: no decoder reaches more than
// deflate's 1032 bytes of pixels for one byte of data on real pictures. A small picture is decoded
// whatever its file, a large one only when its file could hold it, and none beyond a ceiling
// (photographs of a few hundred megapixels still fit).
struct DecodingAllowance
{
    static constexpr qint64 alwaysAllowed = qint64(64) << 20;
    static constexpr qint64 ceiling = qint64(1) << 30;
    static constexpr qint64 bytesPerFileByte = 1032;
    // What a picture read reduced may hold decoded at once, where its decoder reduces while decoding
    // (JPEG 2000's resolution levels).
    static constexpr qint64 whenReduced = qint64(128) << 20;
    // What a picture read to be looked at (a preview, its text recognised, a model's view of it) may
    // take decoded whole: what Qt's readers allow themselves.
    static constexpr qint64 whenLookedAt = qint64(256) << 20;

    // The most bytes a picture decoded from a file of `fileBytes` bytes may take.
    static qint64 forFile(qint64 fileBytes)
    {
        const qint64 fill = fileBytes > ceiling / bytesPerFileByte ? ceiling : fileBytes * bytesPerFileByte;
        return std::clamp(fill, alwaysAllowed, ceiling);
    }
    // The same for the file at the path (0 bytes when it cannot be read).
    static qint64 forPath(const QString& path);

    // The bytes a picture of that size takes in that format; -1 for an empty size or no format.
    static qint64 bytesOf(QSize size, QImage::Format format)
    {
        if (size.isEmpty() || format == QImage::Format_Invalid)
            return -1;
        const qint64 rowBits = qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
        return (rowBits + 31) / 32 * 4 * size.height();
    }
};

} // namespace quorvane
