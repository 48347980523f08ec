#pragma once

#include "execution/images/ImageMaker.h"

#include <QColorSpace>
#include <QImage>
#include <QRgba64>
#include <QSize>
#include <vector>

namespace quorvane {

// A picture reduced while its rows arrive one after the other, so that the whole of a large picture
// never has to be held at once: each pixel of the result is the average of the area of the source
// it covers (colours weighted by their alpha), as Qt's smooth scaling reduces. Two rows of sums
// are all it keeps besides the result. Source rows come in increasing order; a row, or the part of
// a row, never given is transparent.
class ImageReducer
{
public:
    // `target` is no larger than `source` on either side, and not empty. The result is made by
    // `makeResult` when there is one (a null image from it: the reduction fails).
    ImageReducer(QSize source, QSize target, const ImageMaker& makeResult = {});

    // The size whose longer side is maxPixelSide, the other side in proportion (at least 1 pixel);
    // the size itself when it is already small enough.
    static QSize fitted(QSize size, int maxPixelSide);

    // The memory a reduction from `source` to `target` takes besides the picture it is given: its
    // result, its sums, and a row of the source as 16-bit components.
    static qint64 bytesFor(QSize source, QSize target);

    QSize source() const { return m_source; }
    QSize target() const { return m_target; }

    // Source row y from column x: `count` premultiplied pixels.
    void addRow(int y, int x, const QRgba64* pixels, int count);
    // The rows of `band`, a picture as wide as the source whose first row is source row y.
    void addRows(int y, const QImage& band);

    // The reduced picture in the colour space given: premultiplied ARGB32 (which Qt scales and
    // draws without a converted copy), or RGB32 when every pixel is opaque, in the image made at the
    // start. Null when its memory cannot be had.
    QImage result(const QColorSpace& colorSpace = {});

private:
    // Writes out the output rows before `row`, which no source row still to come reaches.
    void finishRowsBefore(int row);

    QSize m_source;
    QSize m_target;
    double m_columnsPerPixel;
    double m_rowsPerPixel;
    // The premultiplied sums (red, green, blue, alpha) of output row m_row and of the next one.
    std::vector<double> m_sums;
    std::vector<double> m_nextSums;
    int m_row = 0;
    QImage m_result;
    bool m_opaque = true;
};

} // namespace quorvane
