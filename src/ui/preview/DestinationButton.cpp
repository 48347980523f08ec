/*
 * Draws a chip button with two looks, chosen by whether the row's note carries a confidence. The
 * constructor derives the tooltip and the accessibility texts from the note and the name, and
 * keeps a copy of the note; nothing updates them later, so another note takes another button.
 * sizeHint and paintEvent both branch on confidence() and have to agree on the layout.
 */
#include "ui/preview/DestinationButton.h"

#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PreviewGlyphs.h"

#include <QPainter>

namespace quorvane {

namespace {
constexpr double padding = 8;
constexpr double chipHeight = 20;
} // namespace

DestinationButton::DestinationButton(const std::optional<RowNote>& note, const QString& name, QWidget* parent)
    : PreviewButton(parent)
    , m_note(note)
{
    setToolTip(toolTipText(note));
    setAccessibleName(accessibleLabel(name));
    accessibleValue = confidenceLabel(note);
    // Empty without a reason, whereas the tooltip then falls back to the general prompt.
    setAccessibleDescription(note && note->reason ? *note->reason : QString());
}

std::optional<Confidence> DestinationButton::confidence() const
{
    // A missing note and a note without a confidence come out the same: no value.
    return m_note ? m_note->confidence : std::nullopt;
}

QString DestinationButton::toolTipText(const std::optional<RowNote>& note)
{
    return note && note->reason ? *note->reason : tr("Choisir un autre dossier");
}

QString DestinationButton::accessibleLabel(const QString& name)
{
    return tr("Choisir un autre dossier pour %1").arg(name);
}

QString DestinationButton::confidenceLabel(const std::optional<RowNote>& note)
{
    return note && note->confidence ? Wording::confidence(*note->confidence) : QString();
}

QSize DestinationButton::sizeHint() const
{
    // The chevron's box, giving a width of 2 × 8 + 12 = 28.
    double content = 12;
    if (const auto level = confidence())
        content = PreviewGlyphs::confidenceBarsWidth + 8 +
                  PreviewGlyphs::textWidth(Wording::confidence(*level), Tokens::font(11, QFont::Medium));
    // Rounded up because paintEvent draws the label without eliding it, so a missing fraction of a
    // pixel could cut it.
    return {int(std::ceil(padding * 2 + content)), 24};
}

void DestinationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Centred in the height: at the hinted 24 the chip leaves (24 - 20) / 2 = 2 px above and
    // below.
    const QRectF chip(0, (height() - chipHeight) / 2, width(), chipHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PreviewGlyphs::color(Tokens::surfaceRaised));
    painter.drawRoundedRect(chip, 6, 6);
    const double x = chip.left() + padding;
    if (const auto level = confidence()) {
        PreviewGlyphs::confidenceBars(painter, QPointF(x, chip.center().y() + 6), *level);
        // The same gap of 8 as in sizeHint; changing one alone would leave the label too little or
        // too much room.
        const double textX = x + PreviewGlyphs::confidenceBarsWidth + 8;
        PreviewGlyphs::text(painter, QRectF(textX, chip.top(), chip.right() - padding - textX, chip.height()),
                            Wording::confidence(*level), Tokens::font(11, QFont::Medium), Tokens::textPrimary,
                            Qt::ElideNone);
    } else {
        PreviewGlyphs::symbol(painter, QRectF(x, chip.center().y() - 6, 12, 12),
                              QStringLiteral("chevron.up.chevron.down"), 9, Tokens::iconSecondary,
                              Symbols::Weight::semibold);
    }
}

} // namespace quorvane
