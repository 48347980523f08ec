#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace quorvane {

// The mark of the control that Space or Return acts on: a 1.5-px line in the selected-border colour
// along the control's outline, drawn once the keyboard has moved the focus in its window (a click
// shows none, as for Qt's own buttons). Every control that takes the focus draws it last, over its
// own drawing.
struct FocusRing
{
    static constexpr double width = 1.5;

    // Whether `control` shows its ring now.
    static bool isShown(const QWidget* control);
    // Draws the ring inside `bounds` with corners of `radius` when `control` shows it.
    static void paint(QPainter& painter, const QWidget* control, const QRectF& bounds, double radius);
};

} // namespace quorvane
