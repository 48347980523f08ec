/*
 * Draws and runs one clickable row: a number, the petal's icon and its elided title, laid out by
 * hand from left to right. The row keeps its own copies of the petal and layout, so painting reads
 * nothing from the list that made it. Pointer events only flip the hover flag and ask for a
 * repaint, which adds the raised card.
 */
#include "ui/actions/ReplacePetalRow.h"

#include "ui/actions/RoundedCard.h"
#include "ui/foundation/AccessibleElement.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/rosette/RosacePetal.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

constexpr double numberWidth = 16;
constexpr double petalIconSize = 16;
constexpr double rowSpacing = 8;

} // namespace

ReplacePetalRow::ReplacePetalRow(int number, const PetalItem& petal, const PetalLayout& layout,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_number(number)
    , m_petal(petal)
    , m_layout(layout)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    // The row stretches to the column's width, while its height stays at the one sizeHint() gives.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    presentAsOneElement(this, QAccessible::Button);
    setAccessibleName(accessibleLabel(number, layout.title(petal)));
    // An empty action is accepted: the click then does nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

QString ReplacePetalRow::accessibleLabel(int number, const QString& title)
{
    // Both values are filled in by a single arg() call, so a title that itself contains "%1" is
    // left as it is.
    return tr("Pétale %1, %2").arg(Wording::locale().toString(number), title);
}

QSize ReplacePetalRow::sizeHint() const
{
    const QFontMetricsF metrics(Tokens::font(13, QFont::Normal));
    // The taller of text and icon sets the height, plus 8 px: a 17-px text gives 25, and a 15-px
    // text gives way to the 16-px icon and gives 24.
    return QSize(232, int(std::ceil(std::max(metrics.height(), petalIconSize) + 8)));
}

void ReplacePetalRow::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());
    if (m_isHovered) {
        RoundedCard card;
        card.cornerRadius = 8;
        card.fill = Tokens::surfaceRaised.resolved(settings);
        card.paint(painter, bounds);
    }
    // In a row 232 px wide, the number takes 8 to 24, the icon 32 to 48, and the title starts at
    // 56 with 232 − 56 − 8 = 168 px before it is elided.
    double x = 8;
    painter.setFont(Tokens::font(11, QFont::Medium));
    painter.setPen(Tokens::textSecondary.resolved(settings));
    painter.drawText(QRectF(x, 0, numberWidth, bounds.height()), Qt::AlignCenter,
                     Wording::locale().toString(m_number));
    x += numberWidth + rowSpacing;
    const RosacePetal look = RosacePetal::fromItem(m_petal, m_layout, true);
    PetalIconView::paint(painter, QPointF(x + petalIconSize / 2, bounds.center().y()), look.symbol,
                         look.emoji, PetalIconView::symbolColor(look.color, false, settings), petalIconSize);
    x += petalIconSize + rowSpacing;
    const QFont font = Tokens::font(13, QFont::Normal);
    painter.setFont(font);
    painter.setPen(Tokens::textPrimary.resolved(settings));
    const double width = bounds.width() - x - 8;
    painter.drawText(QRectF(x, 0, width, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(m_layout.title(m_petal), Qt::ElideRight, width));
    // Painted last, so that neither the card nor the texts cover the focus ring; its radius
    // matches the card's.
    FocusRing::paint(painter, this, bounds, 8);
}

void ReplacePetalRow::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    m_isHovered = true;
    update();
}

void ReplacePetalRow::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    m_isHovered = false;
    update();
}

} // namespace quorvane
