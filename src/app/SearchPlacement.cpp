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
    return {centredX(size, available), qRound(available.y() + available.height() * 0.25)};
}

QPoint centredBelowTop(const QSize& size, const QRect& available)
{
    const double top = available.y() + available.height() / 2.0 - size.height() / 2.0;
    return {centredX(size, available), qRound(qMax(double(available.y()), top))};
}

} // namespace quorvane::SearchPlacement
