#include "ui/foundation/ListMarks.h"

#include "ui/foundation/OneLine.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace quorvane::ListMarks {

void focusHighlight(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::accentTint.color());
    painter.drawRoundedRect(rect, 6, 6);
    // Stroked inside the edge: the pen runs on a rectangle inset by half its width.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Tokens::borderSelected.color(), 2));
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), 5, 5);
    painter.restore();
}

QString chevronSymbol(bool isCollapsed)
{
    return isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
}

void chevron(QPainter& painter, const QRectF& frame, bool isCollapsed)
{
    const double size = 9;
    const QRectF square(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    Symbols::paint(painter, square, chevronSymbol(isCollapsed), Tokens::iconPrimary.color(),
                   Symbols::Weight::semibold);
}

void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& color,
          Qt::TextElideMode elide, Qt::Alignment horizontal)
{
    if (rect.width() <= 0)
        return;
    const QFontMetricsF metrics(font);
    const QString line = OneLine::of(text);
    const QString shown = metrics.horizontalAdvance(line) <= rect.width() + 0.5
                              ? line
                              : metrics.elidedText(line, elide, rect.width());
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    OneLine::draw(painter, rect, int(horizontal | Qt::AlignVCenter), shown);
    painter.restore();
}

void panelBackground(QPainter& painter, const QRectF& rect, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    painter.fillPath(shape, Tokens::surface.color());
    painter.setPen(QPen(Tokens::border.color(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.restore();
}

void styleScrollBar(QScrollBar* bar)
{
    const QColor handle = Tokens::iconSecondary.color();
    const int alpha = 110;
    bar->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 32px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(QStringLiteral("rgba(%1, %2, %3, %4)")
                     .arg(handle.red())
                     .arg(handle.green())
                     .arg(handle.blue())
                     .arg(alpha)));
}

} // namespace quorvane::ListMarks
