#include "ui/actions/Popover.h"

#include "ui/foundation/CardOutline.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QVBoxLayout>

namespace quorvane {

Popover::Popover(QWidget* content, QWidget* anchor, Edge edge, std::function<void()> onDismiss)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_content(content)
    , m_anchor(anchor)
    , m_edge(edge)
    , m_onDismiss(std::move(onDismiss))
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    content->setParent(this);
    column->addWidget(content);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void Popover::present()
{
    adjustSize();
    if (m_anchor) {
        const QPoint at = m_edge == Edge::trailing
                              ? QPoint(m_anchor->width() + int(gap), (m_anchor->height() - height()) / 2)
                              : QPoint(0, m_anchor->height() + int(gap));
        move(m_anchor->mapToGlobal(at));
    }
    show();
}

void Popover::dismiss()
{
    hide();
    deleteLater();
}

void Popover::discard()
{
    m_onDismiss = nullptr;
    dismiss();
}

void Popover::paintEvent(QPaintEvent*)
{
    const auto settings = platform::Appearance::current().settings();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Tokens::surface.resolved(settings));
    painter.drawRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    paintCardOutline(painter, QRectF(rect()), cornerRadius, settings);
}

void Popover::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (auto dismiss = std::exchange(m_onDismiss, nullptr))
        dismiss();
}

} // namespace quorvane
