/*
 * Builds the line of one operation and paints its label. The constructor makes a RowButton and,
 * when destinations may change, a DestinationButton, and hands each its closure; resizeEvent then
 * places them, the destination first because the row button takes the width that remains.
 * RowButton paints from its own copy of the row and from the two flags given at construction, with
 * no way to change them later, so a new tick or focus needs a new button. The static functions
 * turn the same row into the tooltip, the spoken label and the trailing note.
 */
#include "ui/preview/PlanRow.h"

#include "ui/foundation/CheckboxMark.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/DestinationButton.h"
#include "ui/preview/PreviewButton.h"
#include "ui/preview/PreviewGlyphs.h"
#include "ui/preview/PreviewSentences.h"

#include <QPainter>

namespace quorvane {

namespace {

constexpr double planRowSpacing = 8;
constexpr double arrowSize = 9.6;

// The row button's label: check box, name, arrow and new name, a spacer and the trailing note.
class RowButton final : public PreviewButton
{
public:
    RowButton(const PlanPreviewContent::Row& row, bool isChecked, bool isFocused, QWidget* parent)
        : PreviewButton(parent)
        , m_row(row)
        , m_checked(isChecked)
        , m_focused(isFocused)
    {
    }

protected:
    // Works inwards from both ends: the check box at the left and the note against the right edge
    // are placed first, then the names are fitted into the space between them.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        CheckboxMark::paint(painter, QPointF(0, (h - CheckboxMark::side) / 2),
                            m_checked ? CheckState::checked : CheckState::unchecked,
                            platform::Appearance::current().settings());
        double x = CheckboxMark::side + planRowSpacing;

        // The note keeps its full width; the names share what is left.
        const QFont noteFont = Tokens::font(11);
        // Zero stands for no note: namesEnd then reaches nearly to the edge, and the method
        // returns before it draws a note.
        double noteWidth = 0;
        QString note;
        if (m_row.download) {
            note = Wording::willDownload(m_row.download->bytes);
            noteWidth = arrowSize + 4 + PreviewGlyphs::textWidth(note, noteFont);
        } else {
            note = PlanRow::trailingNote(m_row, m_focused);
            if (!note.isEmpty())
                noteWidth = PreviewGlyphs::textWidth(note, noteFont);
        }
        const double noteX = width() - noteWidth;
        // The names stop 16 before a note, or 8 before the edge without one. In a button 500 wide,
        // a note of 60 starts at 440 and the names end at 424; with no note they end at 492.
        const double namesEnd = noteWidth > 0 ? noteX - 2 * planRowSpacing : width() - planRowSpacing;

        const QFont nameFont = Tokens::font(13);
        const QFont newNameFont = Tokens::font(13, QFont::Medium);
        const double nameWidth = PreviewGlyphs::textWidth(m_row.name, nameFont);
        // Clamped because on a narrow line a long note can start left of x, which would give the
        // names a negative width.
        double available = std::max(0.0, namesEnd - x);
        if (!m_row.newName) {
            PreviewGlyphs::text(painter, QRectF(x, 0, std::min(nameWidth, available), h), m_row.name,
                                nameFont, Tokens::textPrimary);
        } else {
            const double newNameWidth = PreviewGlyphs::textWidth(*m_row.newName, newNameFont);
            // The arrow and the gap on each side of it, 8 + 9.6 + 8 = 25.6, come off before the
            // two names share the rest.
            available = std::max(0.0, available - 2 * planRowSpacing - arrowSize);
            double shownName = nameWidth;
            double shownNew = newNameWidth;
            if (nameWidth + newNameWidth > available) {
                // Equal priorities: each gets half, a short one giving its spare room to the other.
                const double half = available / 2;
                // With 300 available, half is 150: names of 100 and 250 get 100 and 200, while
                // names of 200 and 250 get 150 each. At most one name can fit in its half here,
                // since together they exceed the whole, so the order of the two tests does not
                // matter.
                if (nameWidth <= half)
                    shownNew = available - nameWidth;
                else if (newNameWidth <= half)
                    shownName = available - newNameWidth;
                else
                    shownName = shownNew = half;
            }
            PreviewGlyphs::text(painter, QRectF(x, 0, shownName, h), m_row.name, nameFont,
                                Tokens::textPrimary);
            x += shownName + planRowSpacing;
            PreviewGlyphs::symbol(painter, QRectF(x, 0, arrowSize, h), QStringLiteral("arrow.right"),
                                  arrowSize, Tokens::iconSecondary);
            x += arrowSize + planRowSpacing;
            PreviewGlyphs::text(painter, QRectF(x, 0, shownNew, h), *m_row.newName, newNameFont,
                                Tokens::textPrimary);
        }

        if (noteWidth <= 0)
            return;
        if (m_row.download) {
            PreviewGlyphs::symbol(painter, QRectF(noteX, 0, arrowSize, h), QStringLiteral("icloud"),
                                  arrowSize, Tokens::iconSecondary);
            // The gap of 4 matches the one counted in noteWidth, so this rectangle is exactly as
            // wide as the measured text and needs no eliding.
            PreviewGlyphs::text(painter, QRectF(noteX + arrowSize + 4, 0, noteWidth - arrowSize - 4, h), note,
                                noteFont, Tokens::textSecondary, Qt::ElideNone);
        } else {
            PreviewGlyphs::text(painter, QRectF(noteX, 0, noteWidth, h), note, noteFont,
                                Tokens::textSecondary, Qt::ElideNone);
        }
    }

private:
    PlanPreviewContent::Row m_row;
    bool m_checked;
    bool m_focused;
};

} // namespace

PlanRow::PlanRow(const PlanPreviewContent::Row& row, bool isChecked, bool isFocused,
                 bool canChangeDestination, std::function<void()> toggle,
                 std::function<void()> changeDestination, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(lineHeight);
    m_rowButton = new RowButton(row, isChecked, isFocused, this);
    m_rowButton->action = std::move(toggle);
    // Set before the accessible name, whose change may notify accessibility clients: the button's
    // accessible object picks its role from isToggle once, when it is constructed.
    m_rowButton->isToggle = true;
    m_rowButton->toggleIsOn = isChecked;
    m_rowButton->setToolTip(OneLine::of(toolTipText(row)));
    m_rowButton->setAccessibleName(accessibleLabel(row));
    m_rowButton->accessibleValue = accessibleValue(isChecked);
    if (canChangeDestination) {
        // Stays null when the destination is fixed, which resizeEvent tests for. Both buttons have
        // this widget as their Qt parent, which deletes them.
        m_destination = new DestinationButton(row.note, row.name, this);
        m_destination->action = std::move(changeDestination);
    }
}

void PlanRow::resizeEvent(QResizeEvent*)
{
    const int padding = 8;
    // At a width of 600 the content ends at 592. A destination 100 wide takes 492 to 592, end
    // drops to 484, and the row button spans 8 to 484, leaving a gap of 8 between the two.
    int end = width() - padding;
    if (m_destination) {
        const int w = m_destination->sizeHint().width();
        m_destination->setGeometry(end - w, 0, w, height());
        end -= w + 8;
    }
    m_rowButton->setGeometry(padding, 0, std::max(0, end - padding), height());
}

QString PlanRow::toolTipText(const PlanPreviewContent::Row& row)
{
    // The names always come first; the reason and the download sentence follow only when present,
    // so a row with neither gives no separator.
    QStringList parts{row.newName ? row.name + QStringLiteral(" → ") + *row.newName : row.name};
    if (row.note && row.note->reason)
        parts.append(*row.note->reason);
    if (row.download)
        parts.append(Wording::willDownloadFromCloud(row.download->bytes, row.download->service));
    return parts.join(QStringLiteral(" · "));
}

QString PlanRow::accessibleLabel(const PlanPreviewContent::Row& row)
{
    // Differs from the tooltip in that the rename is spoken as a sentence instead of an arrow, and
    // the confidence is included.
    QStringList parts{row.newName ? tr("%1, renommé en %2").arg(row.name, *row.newName) : row.name};
    if (row.note && row.note->confidence)
        parts.append(Wording::confidence(*row.note->confidence));
    if (row.note && row.note->reason)
        parts.append(*row.note->reason);
    if (row.download)
        parts.append(Wording::willDownloadFromCloud(row.download->bytes, row.download->service));
    return parts.join(QStringLiteral(", "));
}

QString PlanRow::accessibleValue(bool isChecked)
{
    return PreviewSentences::checked(isChecked);
}

QString PlanRow::trailingNote(const PlanPreviewContent::Row& row, bool isFocused)
{
    // A download wins over the reason, even on the focused line. RowButton handles downloads
    // itself to make room for the icon, with the same wording, so the two must be kept in step.
    if (row.download)
        return Wording::willDownload(row.download->bytes);
    if (isFocused && row.note && row.note->reason)
        return *row.note->reason;
    return {};
}

} // namespace quorvane
