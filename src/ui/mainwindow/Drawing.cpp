#include "ui/mainwindow/Drawing.h"

#include "ui/foundation/OneLine.h"
#include "ui/foundation/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

namespace quorvane::Drawing {

void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
          const ColorToken& token, Qt::TextElideMode elide, Qt::Alignment alignment)
{
    painter.save();
    painter.setFont(font);
    painter.setPen(token.color());
    const QString shown = QFontMetricsF(font).elidedText(OneLine::of(text), elide, rect.width());
    OneLine::draw(painter, rect, int(alignment | Qt::AlignVCenter), shown);
    painter.restore();
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(OneLine::of(text));
}

void symbol(QPainter& painter, const QRectF& frame, const QString& name, double size, const ColorToken& token)
{
    const QRectF square(frame.center() - QPointF(size / 2, size / 2), QSizeF(size, size));
    Symbols::paint(painter, square, name, token.color());
}

} // namespace quorvane::Drawing
