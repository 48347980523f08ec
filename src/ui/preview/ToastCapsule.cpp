#include "ui/preview/ToastCapsule.h"

#include "platform/desktop/Appearance.h"
#include "ui/foundation/GlassSurface.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quorvane {

ToastCapsule::ToastCapsule(QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    // A toast never takes the keyboard from the application the user is in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_row->setSpacing(spacing);
    m_row->setSizeConstraint(QLayout::SetMinimumSize);
    setTrailingPadding(m_trailingPadding);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void ToastCapsule::setTrailingPadding(int padding)
{
    m_trailingPadding = padding;
    // The layout mirrors its left and right margins for a right-to-left language.
    m_row->setContentsMargins(margin + leadingPadding, margin, margin + padding, margin);
    updateGeometry();
}

void ToastCapsule::reportFittingSize()
{
    const QSize size = sizeHint();
    if (size == m_reportedSize)
        return;
    const bool first = !m_reportedSize.isValid();
    m_reportedSize = size;
    resize(size);
    if (first)
        return;
    updateGeometry();
    emit fittingSizeChanged(size);
}

QSize ToastCapsule::sizeHint() const
{
    const QSize content = m_row->sizeHint();
    return {content.width(), std::max(content.height(), minimumCapsuleHeight + 2 * margin)};
}

QRect ToastCapsule::capsuleRect() const
{
    return rect().adjusted(margin, margin, -margin, -margin);
}

QRect ToastCapsule::placement(const QSize& fitting, const QRect& available)
{
    const int x = available.x() + int(std::floor((available.width() - fitting.width()) / 2.0));
    const int y = available.y() + available.height() - bottomOffset - fitting.height();
    return {QPoint(x, y), fitting};
}

void ToastCapsule::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(capsuleRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(box.width(), box.height()) / 2;
    QPainterPath shape;
    shape.addRoundedRect(box, radius, radius);
    GlassSurface{}.paint(painter, shape, platform::Appearance::current().settings());
}

} // namespace quorvane
