#pragma once

#include "ui/foundation/ColorToken.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvane {

// The few drawing steps the main window's views share.
namespace Drawing {

// Text on one line in the token's colour, elided as asked, vertically centred in `rect`.
void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
          const ColorToken& token, Qt::TextElideMode elide = Qt::ElideRight,
          Qt::Alignment alignment = Qt::AlignLeft);
double textWidth(const QString& text, const QFont& font);
// A symbol of `size` points centred in `frame`, in the token's colour.
void symbol(QPainter& painter, const QRectF& frame, const QString& name, double size,
            const ColorToken& token);

} // namespace Drawing

} // namespace quorvane
