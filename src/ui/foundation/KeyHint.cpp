#include "ui/foundation/KeyHint.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/AccessibilityHidden.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {
constexpr double kSecondaryLevel = 0.6;
}

KeyHint::KeyHint(const QString& key, QWidget* parent)
    : QWidget(parent)
    , m_key(key)
{
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void KeyHint::setKey(const QString& key)
{
    if (m_key == key)
        return;
    m_key = key;
    updateGeometry();
    update();
    emit keyChanged();
}

void KeyHint::setForeground(const ColorToken& token)
{
    m_foreground = token;
    update();
}

QFont KeyHint::font()
{
    return Tokens::font(12);
}

QColor KeyHint::colorBeside(const QColor& labelColor)
{
    QColor color = labelColor;
    color.setAlphaF(float(labelColor.alphaF() * kSecondaryLevel));
    return color;
}

QSize KeyHint::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_key))), int(std::ceil(metrics.height())));
}

void KeyHint::paint(QPainter& painter, const QRectF& rect, const QString& key, const QColor& labelColor,
                    Qt::Alignment horizontal)
{
    painter.save();
    painter.setFont(font());
    painter.setPen(colorBeside(labelColor));
    painter.drawText(rect, Qt::AlignVCenter | horizontal, key);
    painter.restore();
}

void KeyHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, rect(), m_key, m_foreground.color());
}

} // namespace quorvane
