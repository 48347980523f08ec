/*
 * Paints a centred message in a block of fixed height: a symbol, a title and a wrapped detail. The
 * message is copied at construction, while the wrapping is redone at each paint from the current
 * width, so a resize needs no stored layout to be refreshed.
 */
#include "ui/preview/EmptyState.h"

#include "ui/foundation/Tokens.h"
#include "ui/preview/PreviewGlyphs.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace quorvane {

EmptyState::EmptyState(const EmptyMessage& message, QWidget* parent)
    : QWidget(parent)
    , m_message(message)
{
    setFixedHeight(lineHeight);
    // The texts are only painted, so the accessible name is what carries both of them to a screen
    // reader.
    setAccessibleName(message.title + QStringLiteral(", ") + message.detail);
}

QString EmptyState::symbolName(const EmptyMessage& message)
{
    return message.symbol.value_or(QStringLiteral("checkmark"));
}

void EmptyState::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont detailFont = Tokens::font(13);
    const QFontMetricsF metrics(detailFont);
    // Leaves 64 px on each side, matching the x used for the lines below: 400 wide gives 272.
    // Under 128 the width stops at 0 instead of going negative.
    const double detailWidth = std::max(0.0, width() - 128.0);

    // The detail on at most two lines, the second cut at its end when the text is longer.
    QStringList lines;
    {
        QTextLayout layout(m_message.detail, detailFont);
        layout.beginLayout();
        int consumed = 0;
        for (int i = 0; i < 2; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(detailWidth);
            // The second line takes all the remaining text, not just what the layout put on it;
            // otherwise elidedText would see a line that fits and add no ellipsis.
            const int end = i == 1 ? int(m_message.detail.size()) : line.textStart() + line.textLength();
            const QString text = m_message.detail.mid(line.textStart(), end - line.textStart()).trimmed();
            lines.append(i == 1 ? metrics.elidedText(text, Qt::ElideRight, detailWidth) : text);
            consumed = end;
        }
        layout.endLayout();
        Q_UNUSED(consumed);
    }
    // Hides the class constant of the same name, the widget's 172, for the rest of this method.
    const double lineHeight = metrics.height();
    // With two lines of 16 the total is 60 + 32 = 92, so the symbol starts at (172 - 92) / 2 = 40.
    // The steps added to y below must match this sum.
    const double total = 24 + 8 + 20 + 8 + lines.size() * lineHeight;
    double y = (height() - total) / 2;
    PreviewGlyphs::symbol(painter, QRectF(0, y, width(), 24), symbolName(m_message), 18,
                          m_message.symbol ? Tokens::iconSecondary : Tokens::iconPrimary);
    y += 24 + 8;
    PreviewGlyphs::text(painter, QRectF(0, y, width(), 20), m_message.title,
                        Tokens::font(15, QFont::DemiBold), Tokens::textPrimary, Qt::ElideRight,
                        Qt::AlignHCenter);
    y += 20 + 8;
    for (const QString& line : std::as_const(lines)) {
        PreviewGlyphs::text(painter, QRectF(64, y, detailWidth, lineHeight), line, detailFont,
                            Tokens::textSecondary, Qt::ElideRight, Qt::AlignHCenter);
        y += lineHeight;
    }
}

} // namespace quorvane
