/*
 * Works out the rectangle of a pop-up from plain geometry, without touching any window. The area
 * found by availableArea() is in global screen coordinates, so the anchor given to place() along
 * with it must be too. place() first picks a side, then slides the result into that area. Neither
 * function keeps state.
 */
#include "ui/foundation/PopupPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvane {

namespace {

// The start of a span of `length` kept within [low, high]; a span longer than the range starts at
// `low`.
int clampStart(int start, int length, int low, int high)
{
    // The outer max wins when the span is too long; std::clamp has undefined behaviour once its
    // bounds cross.
    return std::max(low, std::min(start, high - length));
}

} // namespace

QRect PopupPlacement::place(QSize size, const QRect& anchor, Side side, int gap, const QRect& available)
{
    // With no known area, the preferred side and the full size are kept, unclamped.
    if (available.isEmpty())
        return {side == Side::trailing
                    ? QPoint(anchor.right() + 1 + gap, anchor.center().y() - size.height() / 2)
                    : QPoint(anchor.left(), anchor.bottom() + 1 + gap),
                size};
    size = size.boundedTo(available.size());
    QPoint at;
    if (side == Side::trailing) {
        const int after = available.right() + 1 - (anchor.right() + 1 + gap);
        const int before = anchor.left() - gap - available.left();
        // With an area 0 to 999, an anchor from 900 to 949, a gap of 8 and a width of 200, `after`
        // is 42 and `before` 892, so the pop-up goes left, at x = 692.
        const bool right = after >= size.width() || (before < size.width() && after >= before);
        at.setX(right ? anchor.right() + 1 + gap : anchor.left() - gap - size.width());
        at.setY(anchor.top() + (anchor.height() - size.height()) / 2);
    } else {
        const int below = available.bottom() + 1 - (anchor.bottom() + 1 + gap);
        const int above = anchor.top() - gap - available.top();
        const bool down = below >= size.height() || (above < size.height() && below >= above);
        at.setX(anchor.left());
        at.setY(down ? anchor.bottom() + 1 + gap : anchor.top() - gap - size.height());
    }
    // When neither side had room, this slide can push the pop-up over its anchor.
    at.setX(clampStart(at.x(), size.width(), available.left(), available.right() + 1));
    at.setY(clampStart(at.y(), size.height(), available.top(), available.bottom() + 1));
    return {at, size};
}

QRect PopupPlacement::availableArea(const QWidget* anchor)
{
    QScreen* screen = anchor ? anchor->screen() : nullptr;
    if (anchor && anchor->isVisible()) {
        const QPoint centre = anchor->mapToGlobal(anchor->rect().center());
        // For a window straddling two screens, the one under the anchor's centre wins.
        if (QScreen* under = QGuiApplication::screenAt(centre))
            screen = under;
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace quorvane
