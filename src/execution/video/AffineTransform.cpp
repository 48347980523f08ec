#include "execution/video/AffineTransform.h"

#include <cmath>

namespace quorvane {

QSizeF AffineTransform::appliedTo(const QSizeF& size) const
{
    return QSizeF(std::abs(a * size.width() + c * size.height()),
                  std::abs(b * size.width() + d * size.height()));
}

AffineTransform AffineTransform::nearestQuarterTurn() const
{
    const double determinant = a * d - b * c;
    AffineTransform turn;
    if (std::abs(a) >= std::abs(b)) {
        turn.a = a < 0 ? -1 : 1;
        turn.b = 0;
    } else {
        turn.a = 0;
        turn.b = b < 0 ? -1 : 1;
    }
    // A rotation is [a b; -b a], a rotation with a mirror image [a b; b -a].
    turn.c = determinant >= 0 ? -turn.b : turn.b;
    turn.d = determinant >= 0 ? turn.a : -turn.a;
    return turn;
}

} // namespace quorvane
