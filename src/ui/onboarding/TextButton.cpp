/*
 * Draws a button as bare text and sizes it to fit, with empty room on the right that still belongs
 * to the widget. The size hint adds this trailing space and the paint takes it off again, for the
 * text and the focus ring alike.
 */
#include "ui/onboarding/TextButton.h"

#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

TextButton::TextButton(const QString& title, const QFont& font, const ColorToken& color, double trailing,
                       QWidget* parent)
    : QAbstractButton(parent)
    , m_color(color)
    , m_trailing(trailing)
{
    setText(title);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, since cutting off a fraction could leave the text less width than it needs.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + m_trailing)),
                 int(std::ceil(metrics.height())));
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Without a bezel to show a press, the text itself fades while the button is held down.
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    painter.setFont(font());
    painter.setPen(m_color.color());
    painter.drawText(QRectF(0, 0, width() - m_trailing, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    FocusRing::paint(painter, this, QRectF(rect()).adjusted(0, 0, -m_trailing, 0), 4);
}

} // namespace quorvane
