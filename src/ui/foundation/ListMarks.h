#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QFont;
class QPainter;
class QScrollBar;

namespace quorvane {

// The marks shared by the panels' lists (the plan preview, the search results), in the colours of
// the appearance in use.
namespace ListMarks {

// The focus mark behind a line: a rounded rectangle (6) of the selection tint, outlined inside with
// the accent border, 2 wide.
void focusHighlight(QPainter& painter, const QRectF& rect);

// The fold chevron of a group header: "chevron.right" when folded, "chevron.down" when open, 9 px
// semibold, centred in `frame` (12 by 12).
void chevron(QPainter& painter, const QRectF& frame, bool isCollapsed);
QString chevronSymbol(bool isCollapsed);

// Text on one line, vertically centred in `rect`, cut as `elide` says when it does not fit.
void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
          Qt::TextElideMode elide = Qt::ElideMiddle, Qt::Alignment horizontal = Qt::AlignLeft);

// The surface of a floating panel around its list: filled with the surface colour inside a rounded
// rectangle of `radius`, outlined with the border colour 1 wide inside its edge.
void panelBackground(QPainter& painter, const QRectF& rect, double radius);

// A slim vertical bar without arrows, in the panel's own colours rather than the desktop style's.
// Call again when the appearance changes.
void styleScrollBar(QScrollBar* bar);

} // namespace ListMarks

} // namespace quorvane
