/*
 * Draws the header of the files left alone as a single button that folds their section. The
 * constructor stores the callback and sets the accessible texts; painting then places symbol,
 * heading and count from left to right and pins the chevron to the right edge. Count and folded
 * state are fixed at construction.
 */
#include "ui/preview/IgnoredHeader.h"

#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PreviewGlyphs.h"
#include "ui/preview/PreviewSentences.h"

#include <QPainter>

namespace quorvane {

IgnoredHeader::IgnoredHeader(qint64 count, bool isCollapsed, std::function<void()> toggleCollapsed,
                             QWidget* parent)
    : PreviewButton(parent)
    , m_count(count)
    , m_collapsed(isCollapsed)
{
    setFixedHeight(lineHeight);
    action = std::move(toggleCollapsed);
    setAccessibleName(accessibleLabel(count));
    accessibleValue = PreviewSentences::collapsed(isCollapsed);
}

QString IgnoredHeader::accessibleLabel(qint64 count)
{
    return PreviewSentences::ignoredSection(count);
}

QString IgnoredHeader::title()
{
    return tr("Ignorés");
}

void IgnoredHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Paddings: 8 on both sides, 4 at the top.
    const QRectF area(8, 4, width() - 16, height() - 4);
    double x = area.left();
    PreviewGlyphs::infoIcon(painter, QRectF(x, area.top(), 16, area.height()));
    x += 16 + 8;
    const QString heading = title();
    const QFont titleFont = Tokens::font(13, QFont::Medium);
    // Measured in the font it is drawn in, because the count's position follows from this width.
    const double titleWidth = PreviewGlyphs::textWidth(heading, titleFont);
    PreviewGlyphs::text(painter, QRectF(x, area.top(), titleWidth, area.height()), heading, titleFont,
                        Tokens::textPrimary, Qt::ElideNone);
    x += titleWidth + 8;
    const QString count = PreviewGlyphs::count(m_count);
    PreviewGlyphs::text(
        painter,
        QRectF(x, area.top(), PreviewGlyphs::textWidth(count, PreviewGlyphs::countFont()), area.height()),
        count, PreviewGlyphs::countFont(), Tokens::textSecondary, Qt::ElideNone);
    // The box is centred on the padded area: at a height of 28 the centre is y = 16 and the
    // chevron spans 10 to 22. It ends 8 from the right edge, in line with the chevrons of
    // GroupHeader.
    PreviewGlyphs::chevron(painter, QRectF(area.right() - 12, area.center().y() - 6, 12, 12), m_collapsed);
}

} // namespace quorvane
