/*
 * Measures and paints the same string through OneLine, so the fixed-size widget stays as wide as
 * the line it draws.
 */
#include "ui/preview/ToastText.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

ToastText::ToastText(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setFont(Tokens::font(fontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void ToastText::setText(const QString& text)
{
    // An equal text asks for neither a layout pass nor a repaint.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    // The layout caches the size hint, so without this call a longer text would be painted in the
    // old width.
    updateGeometry();
    update();
}

QSize ToastText::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, since truncating 80.2 px to 80 would leave the last glyph short of room.
    return {int(std::ceil(metrics.horizontalAdvance(OneLine::of(m_text)))), int(std::ceil(metrics.height()))};
}

void ToastText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(Tokens::textPrimary.color());
    OneLine::draw(painter, rect(), Qt::AlignVCenter | Qt::AlignLeading, m_text);
}

} // namespace quorvane
