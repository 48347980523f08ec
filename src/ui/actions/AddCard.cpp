/*
 * Lays out and paints a card button from one Content value and runs a stored action when it is
 * clicked. The constructor and setContent() both end in applyContent(), which passes the enabled
 * state, tooltip and accessible texts on to Qt, while paintEvent() reads the rest straight from
 * m_content. sizeHint() and paintEvent() rely on the same fonts and spacings, so a change to the
 * drawing must be matched in the height. Colours are resolved at each paint, and a change of
 * appearance only has to ask for a repaint.
 */
#include "ui/actions/AddCard.h"

#include "ui/actions/RoundedCard.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WrappedLines.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

constexpr double titleSize = 13;
constexpr double detailSize = 11;
constexpr double addSize = 12;
constexpr double spacing = 8;

QFont titleFont()
{
    return Tokens::font(titleSize, QFont::Medium);
}

QFont detailFont()
{
    return Tokens::font(detailSize, QFont::Normal);
}

} // namespace

AddCard::AddCard(Content content, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_content(std::move(content))
    , m_action(std::move(action))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    presentAsOneElement(this, QAccessible::Button);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws std::bad_function_call, so a card made without an
        // action ignores the click.
        if (m_action)
            m_action();
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
    applyContent();
}

void AddCard::setContent(Content content)
{
    m_content = std::move(content);
    applyContent();
}

void AddCard::applyContent()
{
    // A disabled button emits no clicked(), so m_action does not run from it; paintEvent() also
    // drops the hover fill and the accent colour of "Ajouter".
    setEnabled(m_content.isEnabled);
    setToolTip(m_content.help);
    // Only a missing label falls back to the title; one that is set but empty is used as it is.
    setAccessibleName(m_content.accessibilityLabel.value_or(m_content.title));
    setAccessibleDescription(m_content.detail);
    update();
}

QSize AddCard::sizeHint() const
{
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont());
    // Without the text this comes to 12 + 32 + 8 + 12 = 64 px. Two detail lines are counted even
    // when the detail is shorter, so the height does not depend on the content.
    const double height = padding + badgeSide + spacing + title.height() + 2 * detail.height() + padding;
    return QSize(200, int(std::ceil(height)));
}

QSize AddCard::minimumSizeHint() const
{
    // The width may shrink almost to nothing, since title and detail are fitted to the width there
    // is; the height may not.
    return QSize(10, sizeHint().height());
}

void AddCard::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());

    RoundedCard card;
    card.cornerRadius = cornerRadius;
    card.fill = (m_isHovered && isEnabled() ? Tokens::surfaceRaised : Tokens::surface).resolved(settings);
    card.stroke = Tokens::border.resolved(settings);
    card.strokeWidth = 1;
    card.isDashed = m_content.isDashed;
    card.paint(painter, bounds);

    // Top row: the badge, then "Ajouter" at the end.
    const QRectF badge(padding, padding, badgeSide, badgeSide);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::surfaceRaised.resolved(settings));
    painter.drawEllipse(badge);
    if (m_content.icon)
        m_content.icon(painter, badge);
    if (m_content.showsAdd) {
        painter.setFont(Tokens::font(addSize, QFont::Medium));
        painter.setPen((isEnabled() ? Tokens::textAccent : Tokens::textSecondary).resolved(settings));
        // On a card 200 px wide the box starts at 12 + 32 + 8 = 52 and is 200 - 24 - 32 - 8 = 136
        // wide, so it ends at 188, level with the right padding.
        painter.drawText(QRectF(badge.right() + spacing, padding,
                                bounds.width() - 2 * padding - badgeSide - spacing, badgeSide),
                         Qt::AlignRight | Qt::AlignVCenter, tr("Ajouter"));
    }

    // The title on one line, the detail on two.
    const double textWidth = bounds.width() - 2 * padding;
    const QFontMetricsF titleMetrics(titleFont());
    double y = badge.bottom() + spacing;
    painter.setFont(titleFont());
    painter.setPen(Tokens::textPrimary.resolved(settings));
    painter.drawText(QRectF(padding, y, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_content.title, Qt::ElideRight, textWidth));
    y += titleMetrics.height();
    // A detail longer than two lines ends the second with « … ».
    const QFontMetricsF detailMetrics(detailFont());
    painter.setFont(detailFont());
    painter.setPen((m_content.isDanger ? Tokens::textDanger : Tokens::textSecondary).resolved(settings));
    for (const QString& line : WrappedLines::of(m_content.detail, detailFont(), textWidth, 2)) {
        painter.drawText(QRectF(padding, y, textWidth, detailMetrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         line);
        y += detailMetrics.height();
    }
    FocusRing::paint(painter, this, bounds, cornerRadius);
}

void AddCard::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void AddCard::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

} // namespace quorvane
