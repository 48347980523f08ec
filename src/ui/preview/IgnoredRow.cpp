/*
 * Draws one line for a file left alone, working inwards from both ends: the symbol at the left,
 * the reason at the right, then the name in what remains. The row is copied, so it paints
 * independently of the content it came from.
 */
#include "ui/preview/IgnoredRow.h"

#include "ui/foundation/OneLine.h"
#include "ui/foundation/Tokens.h"
#include "ui/preview/PreviewGlyphs.h"
#include "ui/preview/PreviewSentences.h"

#include <QPainter>

namespace quorvane {

IgnoredRow::IgnoredRow(const PlanPreviewContent::IgnoredRow& row, QWidget* parent)
    : QWidget(parent)
    , m_row(row)
{
    setFixedHeight(lineHeight);
    // The drawn name may be cut, so the tooltip gives it too.
    setToolTip(OneLine::of(row.name));
    setAccessibleName(accessibleLabel(row));
}

QString IgnoredRow::accessibleLabel(const PlanPreviewContent::IgnoredRow& row)
{
    return PreviewSentences::ignoredFile(row.name, row.reason);
}

void IgnoredRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area(8, 0, width() - 16, height());
    PreviewGlyphs::infoIcon(painter, QRectF(area.left(), 0, 16, area.height()));
    const QFont reasonFont = Tokens::font(11);
    const double reasonWidth = PreviewGlyphs::textWidth(m_row.reason, reasonFont);
    const double reasonX = area.right() - reasonWidth;
    PreviewGlyphs::text(painter, QRectF(reasonX, 0, reasonWidth, area.height()), m_row.reason, reasonFont,
                        Tokens::textSecondary, Qt::ElideNone);
    const double nameX = area.left() + 16 + 8;
    const QFont nameFont = Tokens::font(13);
    // In a row 300 wide with a reason 80 wide, the reason starts at 212 and the name at 32, which
    // leaves the name 212 - 16 - 32 = 164. The maximum gives zero when the reason takes all the
    // room.
    const double nameWidth =
        std::min(PreviewGlyphs::textWidth(m_row.name, nameFont), std::max(0.0, reasonX - 16 - nameX));
    PreviewGlyphs::text(painter, QRectF(nameX, 0, nameWidth, area.height()), m_row.name, nameFont,
                        Tokens::textSecondary);
}

} // namespace quorvane
