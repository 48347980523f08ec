#pragma once

#include <QImage>
#include <QSize>
#include <functional>

namespace quorvane {

// Makes the image a decoder fills with a picture of that size and format, in memory its caller
// chose (the decoder process's memory files, SharedPixels); a null image when it cannot. An empty
// maker: the decoder makes its images itself.
using ImageMaker = std::function<QImage(QSize, QImage::Format)>;

// An image of that size and format from `maker`, or made here when there is no maker.
inline QImage madeImage(const ImageMaker& maker, QSize size, QImage::Format format)
{
    return maker ? maker(size, format) : QImage(size, format);
}

} // namespace quorvane
