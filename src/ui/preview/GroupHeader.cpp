/*
 * Lays out and draws the line that heads a group in the plan preview. GroupHeader creates two
 * child buttons, one that checks or unchecks the whole group and one that folds it, and gives each
 * its callback and accessible texts; after that it only places them on resize, and they paint
 * themselves. Group, check state and folded state are copied in at construction and have no
 * setter, so showing another state takes a new header. The disclosure button stores where it
 * painted its badge, and its tooltip handling reads that rectangle later.
 */
#include "ui/preview/GroupHeader.h"

#include "ui/foundation/CheckboxMark.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PreviewButton.h"
#include "ui/preview/PreviewGlyphs.h"
#include "ui/preview/PreviewSentences.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace quorvane {

namespace {

// The gap between the parts of the disclosure button. It enters both the width computation and the
// drawing positions, so the two must use the same value.
constexpr double spacing = 8;

class CheckButton final : public PreviewButton
{
public:
    CheckButton(CheckState state, QWidget* parent)
        : PreviewButton(parent)
        , m_state(state)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        CheckboxMark::paint(painter, QPointF(0, (height() - CheckboxMark::side) / 2), m_state,
                            platform::Appearance::current().settings());
    }

private:
    CheckState m_state;
};

// Keeps its own copy of the group, so painting does not depend on how long the caller's content
// lives.
class DisclosureButton final : public PreviewButton
{
public:
    DisclosureButton(const PlanPreviewContent::Group& group, bool isCollapsed, QWidget* parent)
        : PreviewButton(parent)
        , m_group(group)
        , m_collapsed(isCollapsed)
    {
    }

protected:
    bool event(QEvent* e) override
    {
        // Only the badge has a tooltip.
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            if (m_badge.contains(help->pos()))
                QToolTip::showText(help->globalPos(), PreviewGlyphs::otherVolumeToolTip(), this);
            else
                QToolTip::hideText();
            // Reporting the event as handled in both cases keeps it from the base class, so the
            // rest of the button shows no tooltip.
            return true;
        }
        return PreviewButton::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double h = height();
        const bool isTrash = m_group.kind == PlanPreviewContent::Group::Kind::trash;
        PreviewGlyphs::symbol(painter, QRectF(0, 0, 16, h), GroupHeader::symbolName(m_group.kind), 12.8,
                              isTrash ? Tokens::iconDanger : Tokens::iconSecondary);
        double x = 16 + spacing;
        const QString count = PreviewGlyphs::count(m_group.rows.size());
        const double countWidth = PreviewGlyphs::textWidth(count, PreviewGlyphs::countFont());
        // Includes the gap before the badge, so a group without one reserves nothing at all.
        const double badgeWidth =
            m_group.isOnOtherVolume ? PreviewGlyphs::otherVolumeBadgeWidth() + spacing : 0;
        const double chevronX = width() - 12;
        const QFont titleFont = Tokens::font(13, QFont::Medium);
        // What the title may take once all the rest has its place. In a button 300 wide with no
        // badge and a count 14 wide: 288 - 16 - 0 - 14 - 8 - 24 = 226. The count then ends at 272
        // at the latest, 16 before the chevron.
        const double room = chevronX - 2 * spacing - badgeWidth - countWidth - spacing - x;
        // The inner maximum matters: std::clamp requires an upper bound no lower than the lower
        // one, and room is negative in a very narrow button.
        const double titleWidth =
            std::clamp(PreviewGlyphs::textWidth(m_group.title, titleFont), 0.0, std::max(0.0, room));
        PreviewGlyphs::text(painter, QRectF(x, 0, titleWidth, h), m_group.title, titleFont,
                            Tokens::textPrimary);
        x += titleWidth + spacing;
        PreviewGlyphs::text(painter, QRectF(x, 0, countWidth, h), count, PreviewGlyphs::countFont(),
                            Tokens::textSecondary, Qt::ElideNone);
        x += countWidth + spacing;
        // Recomputed at each paint because the badge follows the title, whose width changes with
        // the button's. Until the first paint the rectangle is empty and no tooltip shows.
        m_badge = {};
        if (m_group.isOnOtherVolume) {
            m_badge = QRectF(x, 0, badgeWidth - spacing, h).toAlignedRect();
            PreviewGlyphs::otherVolumeBadge(painter, m_badge);
        }
        PreviewGlyphs::chevron(painter, QRectF(chevronX, (h - 12) / 2, 12, 12), m_collapsed);
    }

private:
    PlanPreviewContent::Group m_group;
    bool m_collapsed;
    QRect m_badge;
};

} // namespace

GroupHeader::GroupHeader(const PlanPreviewContent::Group& group, CheckState state, bool isCollapsed,
                         std::function<void()> toggle, std::function<void()> toggleCollapsed, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(lineHeight);
    m_check = new CheckButton(state, this);
    m_check->action = std::move(toggle);
    m_check->isToggle = true;
    // Any state other than checked counts as off here; the spoken value set below is worded from
    // the state itself.
    m_check->toggleIsOn = state == CheckState::checked;
    m_check->setAccessibleName(checkLabel(group));
    m_check->accessibleValue = checkValue(state);
    m_disclosure = new DisclosureButton(group, isCollapsed, this);
    m_disclosure->action = std::move(toggleCollapsed);
    m_disclosure->setAccessibleName(disclosureLabel(group));
    m_disclosure->accessibleValue = disclosureValue(isCollapsed);
}

void GroupHeader::resizeEvent(QResizeEvent*)
{
    // Paddings: 8 on both sides, 4 at the top.
    const int top = 4;
    // In a header 28 high the buttons are 24 high and start at y = 4.
    const int h = height() - top;
    m_check->setGeometry(8, top, int(CheckboxMark::side), h);
    const int x = 8 + int(CheckboxMark::side) + 8;
    // The maximum keeps the width from going negative when the header is narrower than its
    // paddings and check box.
    m_disclosure->setGeometry(x, top, std::max(0, width() - 8 - x), h);
}

QString GroupHeader::symbolName(PlanPreviewContent::Group::Kind kind)
{
    return kind == PlanPreviewContent::Group::Kind::trash ? QStringLiteral("trash")
                                                          : QStringLiteral("folder");
}

QString GroupHeader::checkLabel(const PlanPreviewContent::Group& group)
{
    return tr("Tout cocher dans %1").arg(group.title);
}

QString GroupHeader::checkValue(CheckState state)
{
    return PreviewSentences::checkState(state);
}

QString GroupHeader::disclosureLabel(const PlanPreviewContent::Group& group)
{
    // The badge is only painted, so the label has to mention the other disk in words.
    QString label = group.title + QStringLiteral(", ") + Wording::items(group.rows.size());
    if (group.isOnOtherVolume)
        label += tr(", sur un autre disque");
    return label;
}

QString GroupHeader::disclosureValue(bool isCollapsed)
{
    return PreviewSentences::collapsed(isCollapsed);
}

} // namespace quorvane
