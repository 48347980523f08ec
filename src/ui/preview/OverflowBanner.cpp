/*
 * Draws a rounded banner with a symbol and one sentence, built by the same function for the screen
 * and for the accessible name.
 */
#include "ui/preview/OverflowBanner.h"

#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PreviewGlyphs.h"

#include <QPainter>

namespace quorvane {

OverflowBanner::OverflowBanner(qint64 remaining, QWidget* parent)
    : QWidget(parent)
    , m_remaining(remaining)
{
    setFixedHeight(lineHeight);
    // The accessible name keeps the whole sentence even when the drawn one is cut at its right
    // end.
    setAccessibleName(text(remaining));
}

QString OverflowBanner::text(qint64 remaining)
{
    // The cap only words the sentence here; this class limits nothing.
    return Wording::planCap(cap, remaining);
}

void OverflowBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PreviewGlyphs::color(Tokens::surfaceRaised));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    const QRectF area(12, 0, width() - 24, height());
    PreviewGlyphs::symbol(painter, QRectF(area.left(), 0, 16, area.height()), QStringLiteral("info.circle"),
                          12.8, Tokens::iconPrimary);
    // The text starts 24 into the area, past the 16 of the symbol and a gap of 8.
    PreviewGlyphs::text(painter, QRectF(area.left() + 24, 0, area.width() - 24, area.height()),
                        text(m_remaining), Tokens::font(12), Tokens::textPrimary, Qt::ElideRight);
}

} // namespace quorvane
