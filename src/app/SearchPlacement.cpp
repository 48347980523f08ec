#include "app/SearchPlacement.h"

#include <QtMath>

namespace quorvane::SearchPlacement {

namespace {

int centredX(const QSize& size, const QRect& available)
{
    return qRound(available.x() + available.width() / 2.0 - size.width() / 2.0);
}

} // namespace

QPoint quarterBelowTop(const QSize& size, const QRect& available)
{
    // Up as far as the height needs to end inside the area, never above its top.
    const double quarter = available.y() + available.height() * 0.25;
    const double lowest = available.y() + available.height() - size.height();
    return {centredX(size, available), qRound(qMax(double(available.y()), qMin(quarter, lowest)))};
}

QPoint centredBelowTop(const QSize& size, const QRect& available)
{
    const double top = available.y() + available.height() / 2.0 - size.height() / 2.0;
    return {centredX(size, available), qRound(qMax(double(available.y()), top))};
}

} // namespace quorvane::SearchPlacement
