/*
 * Shrinks a picture by area averaging while its rows arrive, so the source need not be held whole.
 * addRow spreads a source pixel over the output pixels it overlaps, weighted by the share in each,
 * into one row of sums for the current output row and one for the next. finishRowsBefore turns
 * complete sums into pixels and moves the second row up. Source rows must come from top to bottom,
 * and result comes last, as it writes out the rows still pending.
 */
#include "execution/images/ImageReducer.h"

#include "execution/images/DecodingAllowance.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The first output cell (row or column) that source cell `at` reaches, `ratio` source cells making
// one output cell.
int firstCell(qint64 at, double ratio, int cells)
{
    // The division may round to just below a boundary, which the loop corrects. At a ratio of 2.5,
    // source cell 4 gives output cell 1, and 5 gives cell 2.
    int cell = std::min(int(double(at) / ratio), cells - 1);
    while (cell + 1 < cells && (cell + 1) * ratio <= double(at))
        ++cell;
    return cell;
}

} // namespace

QSize ImageReducer::fitted(QSize size, int maxPixelSide)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= maxPixelSide || maxPixelSide < 1)
        return size;
    const double scale = double(maxPixelSide) / longer;
    const auto side = [&](int value) {
        // The longer side gets the bound exactly; the other is rounded and kept at 1 or more. With
        // a bound of 1000, 4000 × 3000 becomes 1000 × 750.
        return value == longer ? maxPixelSide : std::clamp(int(value * scale + 0.5), 1, maxPixelSide);
    };
    return QSize(side(size.width()), side(size.height()));
}

// Counts the result, the two rows of sums (four doubles per column each) and one source row at 16
// bits a channel.
qint64 ImageReducer::bytesFor(QSize source, QSize target)
{
    using A = DecodingAllowance;
    const qint64 sums = A::times(qint64(target.width()) * 4, 2 * qint64(sizeof(double)));
    return A::plus(A::plus(A::bytesOf(target, QImage::Format_ARGB32_Premultiplied), sums),
                   A::times(source.width(), qint64(sizeof(QRgba64))));
}

ImageReducer::ImageReducer(QSize source, QSize target, const ImageMaker& makeResult)
    : m_source(source)
    , m_target(target)
    , m_columnsPerPixel(double(source.width()) / target.width())
    , m_rowsPerPixel(double(source.height()) / target.height())
    , m_sums(std::size_t(target.width()) * 4)
    , m_nextSums(std::size_t(target.width()) * 4)
    , m_result(madeImage(makeResult, target, QImage::Format_ARGB32_Premultiplied))
{
}

void ImageReducer::addRow(int y, int x, const QRgba64* pixels, int count)
{
    if (y < 0 || y >= m_source.height() || m_result.isNull())
        return;
    const int row = firstCell(y, m_rowsPerPixel, m_target.height());
    // Rows above this one get no more input. m_row does not go back, so an earlier source row
    // given later would land in the wrong sums.
    finishRowsBefore(row);
    // The share of the source row in output row `row`, and what is left of it for the next row.
    const double boundary = (row + 1) * m_rowsPerPixel;
    // At 2.5 rows per output row, source row 2 ends at 3, past the boundary at 2.5: half goes to
    // row 0 and half to row 1.
    const double here = std::min(double(y) + 1, boundary) - y;
    const double next = row + 1 < m_target.height() ? std::max(0.0, double(y) + 1 - boundary) : 0.0;
    // Clips the run to the source width: with x = -3, the first three pixels are skipped.
    const int first = std::max(0, -x);
    const int last = std::min(count, m_source.width() - x);
    for (int i = first; i < last; ++i) {
        const qint64 at = qint64(x) + i;
        const QRgba64 pixel = pixels[i];
        const double channels[4] = {double(pixel.red()), double(pixel.green()), double(pixel.blue()),
                                    double(pixel.alpha())};
        const int column = firstCell(at, m_columnsPerPixel, m_target.width());
        const double edge = (column + 1) * m_columnsPerPixel;
        const double left = std::min(double(at) + 1, edge) - double(at);
        // Zero in the last column, which keeps the writes to the column on the right inside the
        // sums.
        const double right = column + 1 < m_target.width() ? std::max(0.0, double(at) + 1 - edge) : 0.0;
        double* sums = m_sums.data() + std::size_t(column) * 4;
        double* nextSums = m_nextSums.data() + std::size_t(column) * 4;
        for (int c = 0; c < 4; ++c) {
            sums[c] += channels[c] * left * here;
            if (right > 0)
                sums[4 + c] += channels[c] * right * here;
            if (next > 0) {
                nextSums[c] += channels[c] * left * next;
                if (right > 0)
                    nextSums[4 + c] += channels[c] * right * next;
            }
        }
    }
}

void ImageReducer::addRows(int y, const QImage& band)
{
    // Premultiplied colours let transparent pixels add no colour to the average.
    const QImage pixels = band.convertToFormat(QImage::Format_RGBA64_Premultiplied);
    for (int line = 0; line < pixels.height(); ++line)
        addRow(y + line, 0, reinterpret_cast<const QRgba64*>(pixels.constScanLine(line)), pixels.width());
}

void ImageReducer::finishRowsBefore(int row)
{
    // The sum a fully covered output pixel reaches with a channel at its maximum. Source parts
    // that were not supplied therefore count as transparent.
    const double area = m_columnsPerPixel * m_rowsPerPixel * 65535.0;
    for (; m_row < std::min(row, m_target.height()); ++m_row) {
        auto* line = reinterpret_cast<QRgb*>(m_result.scanLine(m_row));
        for (int column = 0; column < m_target.width(); ++column) {
            const double* sums = m_sums.data() + std::size_t(column) * 4;
            const int a = int(std::lround(std::clamp(sums[3] / area, 0.0, 1.0) * 255));
            // The sums are weighted by alpha: premultiplied colours.
            const auto colour = [&](double sum) { return std::min(a, int(std::lround(sum / area * 255))); };
            if (a != 255)
                m_opaque = false;
            line[column] = qRgba(colour(std::max(sums[0], 0.0)), colour(std::max(sums[1], 0.0)),
                                 colour(std::max(sums[2], 0.0)), a);
        }
        // What spilled over becomes the start of the next output row; the other buffer is cleared
        // for reuse.
        m_sums.swap(m_nextSums);
        std::fill(m_nextSums.begin(), m_nextSums.end(), 0.0);
    }
}

QImage ImageReducer::result(const QColorSpace& colorSpace)
{
    if (m_result.isNull())
        return {};
    finishRowsBefore(m_target.height());
    // An opaque premultiplied pixel is an RGB32 one, bit for bit: the image made is kept.
    if (m_opaque)
        m_result.reinterpretAsFormat(QImage::Format_RGB32);
    // This tags the pixels with the colour space without converting them.
    m_result.setColorSpace(colorSpace);
    return m_result;
}

} // namespace quorvane
