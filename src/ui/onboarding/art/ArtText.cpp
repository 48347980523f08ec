/*
 * Stateless helpers that measure and paint single lines of text, symbols and dividers for the
 * illustrations.
 */
#include "ui/onboarding/art/ArtText.h"

#include "ui/foundation/Tokens.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>

namespace quorvane::art {

// The context must match the one given to QT_TRANSLATE_NOOP where the strings are listed; without
// a translation the French text comes back.
QString text(const char* french)
{
    return QCoreApplication::translate("OnboardingArt", french);
}

double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment alignment)
{
    // Saved and restored so that the caller's own font and pen survive the call.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, text);
    painter.restore();
}

double symbolSide(double fontSize)
{
    // A 12 px font gives a 13 px square, which callers also reserve when they measure.
    return fontSize + 1;
}

void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, double fontSize,
                 const QColor& color, Symbols::Weight weight, bool centred)
{
    const double side = symbolSide(fontSize);
    const double x = centred ? rect.center().x() - side / 2 : rect.left();
    Symbols::paint(painter, QRectF(x, rect.center().y() - side / 2, side, side), name, color, weight);
}

void paintSeparator(QPainter& painter, double x, double y, double width)
{
    painter.fillRect(QRectF(x, y, width, 1), Tokens::border.color());
}

} // namespace quorvane::art
