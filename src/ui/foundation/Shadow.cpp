#include "ui/foundation/Shadow.h"

#include <QCache>
#include <QDataStream>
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
    // The pixels reached through one pointer: scanLine() on a shared image checks for a copy to
    // make at every call.
    auto* const bits = reinterpret_cast<QRgb*>(image.bits());
    const qsizetype stride = image.bytesPerLine() / qsizetype(sizeof(QRgb));
    const qsizetype lineStep = horizontal ? stride : 1;
    const qsizetype pixelStep = horizontal ? 1 : stride;
    std::vector<QRgb> source(length);
    for (int line = 0; line < lines; ++line) {
        QRgb* const first = bits + line * lineStep;
        for (int i = 0; i < length; ++i)
            source[i] = first[i * pixelStep];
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
            first[i * pixelStep] =
                qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
            add(i - half, -1);
            add(i + half + 1, 1);
        }
    }
}

// The blurred shadow of a shape, by what it is drawn from: the shape as placed in its image, the
// colour, the blur and the pixel ratio. Views that animate draw the same few shadows at every frame,
// often only moved, and blurring is most of what drawing them costs; the least recently drawn go
// first. A cache a thread, as painting may happen on any.
QImage blurredShadow(const QPainterPath& placed, const QSize& size, const QColor& color, int half,
                     qreal ratio)
{
    static thread_local QCache<QByteArray, QImage> images(16 << 20); // bytes of pixels
    QByteArray key;
    {
        QDataStream stream(&key, QIODevice::WriteOnly);
        stream << placed << size << color << half << ratio;
    }
    if (const QImage* image = images.object(key))
        return *image;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shapePainter(&image);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.scale(ratio, ratio);
        shapePainter.fillPath(placed, color);
    }
    for (int pass = 0; pass < 3 && half > 0; ++pass) {
        boxBlur(image, half, true);
        boxBlur(image, half, false);
    }
    image.setDevicePixelRatio(ratio);
    images.insert(key, new QImage(image), qsizetype(std::max<qint64>(1, image.sizeInBytes())));
    return image;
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

    const QSize size(int(std::ceil(bounds.width() * ratio)), int(std::ceil(bounds.height() * ratio)));
    painter.drawImage(bounds.topLeft() + offset,
                      blurredShadow(shape.translated(-bounds.topLeft()), size, color, half, ratio));
}

} // namespace quorvane
