#include "app/MenuBarIcon.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace quorvane {

const QList<int>& MenuBarIcon::sizes()
{
    static const QList<int> sizes{16, 22, 24, 32, 48, 64};
    return sizes;
}

QImage MenuBarIcon::ringImage(double fraction, const QColor& color, qreal scale)
{
    const double done = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const int side = std::max(1, int(std::lround(ringSide * scale)));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle runs 1 pixel in from the edge; its stroke is centred on it.
    const QRectF circle(1, 1, ringSide - 2, ringSide - 2);
    QColor track = color;
    track.setAlphaF(0.4f);
    painter.setPen(QPen(track, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    if (done > 0) {
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
        painter.drawArc(circle, 90 * 16, -int(std::lround(done * 360 * 16)));
    }
    return image;
}

QColor MenuBarIcon::panelTextColor(bool darkPanel)
{
    return darkPanel ? QColor(Qt::white) : QColor(Qt::black);
}

QIcon MenuBarIcon::icon(const QIcon& application, const ModelState& packState, bool darkPanel, qreal scale)
{
    if (!packState.is(ModelState::Kind::downloading))
        return application;
    QIcon icon;
    for (const int size : sizes()) {
        QPixmap pixmap(QSize(size, size) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage ring =
            ringImage(packState.fraction, panelTextColor(darkPanel), scale * double(size) / ringSide);
        painter.drawImage(QRectF(0, 0, size, size), ring);
        // The application's image inside the ring, clear of its stroke.
        const double inner = double(size) * 7 / ringSide;
        const QRectF centre((size - inner) / 2, (size - inner) / 2, inner, inner);
        application.paint(&painter, centre.toAlignedRect());
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace quorvane
