/*
 * Draws and measures the small marks and texts of the preview. Most functions forward to
 * ListMarks, Symbols or Wording, so that callers pass a ColorToken, which is resolved to a colour
 * at each drawing call. The measuring functions go with the drawing ones: a caller sizes its
 * rectangle with textWidth or otherVolumeBadgeWidth and then draws into it, so the fonts and gaps
 * of both sides must agree.
 */
#include "ui/preview/PreviewGlyphs.h"

#include "ui/foundation/ListMarks.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace quorvane {

QColor PreviewGlyphs::color(const ColorToken& token)
{
    return token.color();
}

void PreviewGlyphs::symbol(QPainter& painter, const QRectF& frame, const QString& name, double size,
                           const ColorToken& token, Symbols::Weight weight)
{
    // Centres a square in the frame whatever the frame's shape: a symbol of 9.6 in a frame 9.6
    // wide and 24 high starts 7.2 below its top.
    const QRectF square(frame.center().x() - size / 2, frame.center().y() - size / 2, size, size);
    Symbols::paint(painter, square, name, color(token), weight);
}

void PreviewGlyphs::text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                         const ColorToken& token, Qt::TextElideMode elide, Qt::Alignment horizontal)
{
    ListMarks::text(painter, rect, text, font, color(token), elide, horizontal);
}

double PreviewGlyphs::textWidth(const QString& text, const QFont& font)
{
    // Measures the text as OneLine::of returns it, and rounds up so that a rectangle of this width
    // is never a fraction too narrow.
    return std::ceil(QFontMetricsF(font).horizontalAdvance(OneLine::of(text)));
}

void PreviewGlyphs::focusHighlight(QPainter& painter, const QRectF& rect)
{
    ListMarks::focusHighlight(painter, rect);
}

int PreviewGlyphs::litBars(Confidence confidence)
{
    switch (confidence) {
    case Confidence::sure:
        return 3;
    case Confidence::likely:
        return 2;
    case Confidence::toCheck:
        return 1;
    }
    // Reached only by a value outside the enumerators, which counts as the lowest confidence.
    return 1;
}

void PreviewGlyphs::confidenceBars(QPainter& painter, const QPointF& bottomLeft, Confidence confidence)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int lit = litBars(confidence);
    // The bars stand on bottomLeft and grow upwards: heights 4, 8 and 12 at offsets 0, 5 and 10,
    // each 3 wide, so the mark covers 13 by 12. For `likely` the first two are lit and the third
    // is muted.
    for (int i = 1; i <= 3; ++i) {
        const double height = i * 12.0 / 3;
        const QRectF bar(bottomLeft.x() + (i - 1) * 5, bottomLeft.y() - height, 3, height);
        painter.setBrush(color(i <= lit ? Tokens::iconPrimary : Tokens::fillMuted));
        painter.drawRoundedRect(bar, 1, 1);
    }
    painter.restore();
}

QFont PreviewGlyphs::countFont()
{
    return Tokens::font(11);
}

QString PreviewGlyphs::count(qint64 count)
{
    return Wording::number(count);
}

QString PreviewGlyphs::chevronSymbol(bool isCollapsed)
{
    return ListMarks::chevronSymbol(isCollapsed);
}

void PreviewGlyphs::chevron(QPainter& painter, const QRectF& frame, bool isCollapsed)
{
    ListMarks::chevron(painter, frame, isCollapsed);
}

void PreviewGlyphs::infoIcon(QPainter& painter, const QRectF& frame)
{
    symbol(painter, frame, QStringLiteral("info.circle"), 12.8, Tokens::iconSecondary);
}

QString PreviewGlyphs::otherVolumeText()
{
    return QCoreApplication::translate("PreviewGlyphs", "Autre disque");
}

QString PreviewGlyphs::otherVolumeToolTip()
{
    return QCoreApplication::translate(
        "PreviewGlyphs", "Les fichiers sont copiés sur l'autre disque, puis retirés d'ici. C'est plus long.");
}

double PreviewGlyphs::otherVolumeBadgeWidth()
{
    // Icon, gap and text: 14.8 plus the text's width. otherVolumeBadge repeats these numbers and
    // this font, so change them together.
    return 10.8 + 4 + textWidth(otherVolumeText(), Tokens::font(11));
}

void PreviewGlyphs::otherVolumeBadge(QPainter& painter, const QRectF& rect)
{
    symbol(painter, QRectF(rect.left(), rect.top(), 10.8, rect.height()), QStringLiteral("externaldrive"),
           10.8, Tokens::textSecondary);
    // In a rectangle of otherVolumeBadgeWidth, taking off 14.8 leaves exactly the text's width;
    // with eliding off, a narrower one does not shorten the text with an ellipsis.
    text(painter, QRectF(rect.left() + 10.8 + 4, rect.top(), rect.width() - 14.8, rect.height()),
         otherVolumeText(), Tokens::font(11), Tokens::textSecondary, Qt::ElideNone);
}

} // namespace quorvane
