#include "ui/foundation/Shadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

namespace {

// One pass of a box blur of half-width `half` over every channel of a premultiplied image, along
// rows (horizontal) or columns.
void boxBlur(QImage& image, int half, bool horizontal)
{
    const int width = image.width();
    const int height = image.height();
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const int window = 2 * half + 1;
    std::vector<QRgb> source(length);
    for (int line = 0; line < lines; ++line) {
        const auto pixel = [&](int i) -> QRgb& {
            return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(line))[i]
                              : reinterpret_cast<QRgb*>(image.scanLine(i))[line];
        };
        for (int i = 0; i < length; ++i)
            source[i] = pixel(i);
        int sums[4] = {0, 0, 0, 0};
        const auto add = [&](int i, int sign) {
            if (i < 0 || i >= length)
                return;
            const QRgb p = source[i];
            sums[0] += sign * qAlpha(p);
            sums[1] += sign * qRed(p);
            sums[2] += sign * qGreen(p);
            sums[3] += sign * qBlue(p);
        };
        for (int i = -half; i <= half; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            pixel(i) = qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            add(i - half, -1);
            add(i + half + 1, 1);
        }
    }
}

} // namespace

double Shadow::reach() const
{
    return radius * 1.5 + std::max(std::abs(offset.x()), std::abs(offset.y())) + 1;
}

void Shadow::paint(QPainter& painter, const QPainterPath& shape) const
{
    if (!color.isValid() || color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double sigma = radius / 2 * ratio;
    // Three box passes approach a Gaussian of that deviation.
    const int half = std::max(0, int(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    const double pad = radius * 1.5 + 1;
    const QRectF bounds = shape.boundingRect().adjusted(-pad, -pad, pad, pad);

    QImage image(QSize(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shapePainter(&image);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.scale(ratio, ratio);
        shapePainter.translate(-bounds.topLeft());
        shapePainter.fillPath(shape, color);
    }
    for (int pass = 0; pass < 3 && half > 0; ++pass) {
        boxBlur(image, half, true);
        boxBlur(image, half, false);
    }
    image.setDevicePixelRatio(ratio);
    painter.drawImage(bounds.topLeft() + offset, image);
}

} // namespace quorvane
