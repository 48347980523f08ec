#pragma once

#include "ui/foundation/ColorToken.h"
#include "ui/foundation/Confidence.h"
#include "ui/foundation/Symbols.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvane {

// The small drawings the plan preview's lines are made of, each painted into a rectangle the line
// gives, in the colours of the appearance in use. Sizes are logical pixels.
class PreviewGlyphs
{
public:
    PreviewGlyphs() = delete;

    // The colour of a token for the appearance in use.
    static QColor color(const ColorToken& token);

    // A symbol drawn `size` high, centred in `frame`.
    static void symbol(QPainter& painter, const QRectF& frame, const QString& name, double size,
                       const ColorToken& token, Symbols::Weight weight = Symbols::Weight::regular);
    // Text on one line, vertically centred in `rect`, cut in its middle when it does not fit.
    static void text(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
                     const ColorToken& token, Qt::TextElideMode elide = Qt::ElideMiddle,
                     Qt::Alignment horizontal = Qt::AlignLeft);
    static double textWidth(const QString& text, const QFont& font);

    // The focus mark behind a line: a rounded rectangle (6) of the selection tint, outlined inside
    // with the accent border, 2 wide.
    static void focusHighlight(QPainter& painter, const QRectF& rect);

    // Three bars 3 wide, 4, 8 and 12 high, 2 apart, bottom-aligned: as many lit as the confidence
    // is sure (3, 2, 1). 13 by 12.
    static constexpr double confidenceBarsWidth = 13;
    static void confidenceBars(QPainter& painter, const QPointF& bottomLeft, Confidence confidence);
    static int litBars(Confidence confidence);

    // The count of a header, 11 px, secondary text.
    static QFont countFont();
    static QString count(qint64 count);

    // "chevron.right" when collapsed, "chevron.down" when open, 9 px semibold in a 12 by 12 frame.
    static void chevron(QPainter& painter, const QRectF& frame, bool isCollapsed);
    static QString chevronSymbol(bool isCollapsed);

    // "info.circle" 12.8 px in a frame 16 wide.
    static void infoIcon(QPainter& painter, const QRectF& frame);

    // The "Autre disque" badge: "externaldrive" 10.8 px, 4, the text at 11 px; its width, and its
    // tooltip.
    static double otherVolumeBadgeWidth();
    static void otherVolumeBadge(QPainter& painter, const QRectF& rect);
    static QString otherVolumeText();
    static QString otherVolumeToolTip();
};

} // namespace quorvane
