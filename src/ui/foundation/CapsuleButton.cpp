#include "ui/foundation/CapsuleButton.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/KeyHint.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <cmath>

namespace quorvane {

CapsuleButton::CapsuleButton(const QString& title, CapsuleButtonStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_animation(new QVariantAnimation(this))
{
    setText(title);
    setFont(Tokens::font(CapsuleButtonStyle::fontSize));
    setCursor(Qt::PointingHandCursor);
    // Reached with the keyboard; a click does not leave a focus ring behind.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(style.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_pressed = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void CapsuleButton::setStyle(const CapsuleButtonStyle& style)
{
    if (m_style == style)
        return;
    m_style = style;
    setSizePolicy(style.fillsWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void CapsuleButton::setKeyHint(const QString& key)
{
    if (m_keyHint == key)
        return;
    m_keyHint = key;
    updateGeometry();
    update();
    emit keyHintChanged();
}

void CapsuleButton::setSymbol(const QString& name)
{
    if (m_symbol == name)
        return;
    m_symbol = name;
    updateGeometry();
    update();
}

QSizeF CapsuleButton::labelSize() const
{
    const QFontMetricsF title(font());
    double width = title.horizontalAdvance(text());
    if (!m_symbol.isEmpty())
        width += CapsuleButtonStyle::fontSize + symbolSpacing;
    double height = title.height();
    if (!m_keyHint.isEmpty()) {
        const QFontMetricsF hint(KeyHint::font());
        width += hintSpacing + hint.horizontalAdvance(m_keyHint);
        height = std::max(height, hint.height());
    }
    return QSizeF(width, height);
}

QSize CapsuleButton::sizeHint() const
{
    return m_style.size(labelSize()).toSize().expandedTo(QSize(0, int(CapsuleButtonStyle::minimumHeight)));
}

QSize CapsuleButton::minimumSizeHint() const
{
    // The label is never truncated: the button is never narrower than its label.
    const QSizeF size = m_style.size(labelSize());
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void CapsuleButton::animatePress(bool down)
{
    const Tokens::Motion& motion = Tokens::Motion::current();
    m_animation->stop();
    m_animation->setStartValue(m_pressed);
    m_animation->setEndValue(down ? 1.0 : 0.0);
    m_animation->setEasingCurve(motion.easingOut);
    m_animation->setDuration(Tokens::Motion::milliseconds(motion.durationInstant));
    m_animation->start();
}

void CapsuleButton::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(CapsuleButtonStyle::opacity(isEnabled()));

    const QRectF bounds = rect();
    const double scale = CapsuleButtonStyle::scale(m_pressed, Tokens::Motion::current());
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    m_style.paintBackground(painter, bounds, m_pressed, settings);

    const QColor foreground = m_style.foreground(settings);
    const QSizeF label = labelSize();
    const QFontMetricsF titleMetrics(font());
    const double titleWidth = titleMetrics.horizontalAdvance(text());
    double left = bounds.center().x() - label.width() / 2;
    if (!m_symbol.isEmpty()) {
        const double side = CapsuleButtonStyle::fontSize;
        Symbols::paint(painter, QRectF(left, bounds.center().y() - side / 2, side, side), m_symbol,
                       foreground, Symbols::Weight::medium);
        left += side + symbolSpacing;
    }
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(QRectF(left, bounds.top(), titleWidth + 1, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!m_keyHint.isEmpty()) {
        const double hintLeft = left + titleWidth + hintSpacing;
        KeyHint::paint(painter, QRectF(hintLeft, bounds.top(), bounds.right() - hintLeft, bounds.height()),
                       m_keyHint, foreground, Qt::AlignLeft);
    }
    FocusRing::paint(painter, this, bounds, bounds.height() / 2);
}

} // namespace quorvane
