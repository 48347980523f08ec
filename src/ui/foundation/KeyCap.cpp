#include "ui/foundation/KeyCap.h"

#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CardOutline.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace quorvane {

KeyCap::KeyCap(const QString& keys, QWidget* parent)
    : QWidget(parent)
    , m_keys(keys)
{
    hideFromAccessibility(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void KeyCap::setKeys(const QString& keys)
{
    if (m_keys == keys)
        return;
    m_keys = keys;
    updateGeometry();
    update();
    emit keysChanged();
}

QFont KeyCap::font()
{
    return Tokens::font(11, QFont::Medium);
}

QSize KeyCap::sizeFor(const QString& keys)
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(keys) + 2 * horizontalPadding)),
                 int(std::ceil(metrics.height() + 2 * verticalPadding)));
}

void KeyCap::paint(QPainter& painter, const QRectF& bounds, const QString& keys,
                   const platform::Appearance::Settings& settings)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::surfaceRaised.resolved(settings));
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    paintCardOutline(painter, bounds, cornerRadius, settings);
    painter.setFont(font());
    painter.setPen(Tokens::textSecondary.resolved(settings));
    painter.drawText(bounds, Qt::AlignCenter, keys);
    painter.restore();
}

void KeyCap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_keys, platform::Appearance::current().settings());
}

} // namespace quorvane
