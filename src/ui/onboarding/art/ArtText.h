#pragma once

#include "ui/foundation/Symbols.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// What the illustrations of the first-run window share to draw their words and symbols. They are
// pictures: every text is drawn on one line at a fixed size, never laid out by a widget.
namespace quorvane::art {

// A sentence of the illustrations in the interface language (French is the source).
QString text(const char* french);

// The height of one line of `font`, and the width of `text` in it.
double lineHeight(const QFont& font);
double textWidth(const QString& text, const QFont& font);

// Draws `text` on one line inside `rect`, centred vertically, at the leading edge unless told.
void paintLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
               const QColor& color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter);

// The square a symbol takes beside text of `fontSize`, as a symbol set in that font would.
double symbolSide(double fontSize);
// Draws the symbol in a square of symbolSide(fontSize) centred vertically in `rect`, either at
// its leading edge or centred in it.
void paintSymbol(QPainter& painter, const QRectF& rect, const QString& name, double fontSize,
                 const QColor& color, Symbols::Weight weight = Symbols::Weight::regular,
                 bool centred = false);

// A 1 px divider across `width` at `y`, in the border colour.
void paintSeparator(QPainter& painter, double x, double y, double width);

} // namespace quorvane::art
