/*
 * Wraps a panel in a scroll area inside a frameless popup window, measures it, places it beside
 * its anchor and paints the surface behind it. The constructor builds the window, and present()
 * then sizes, places, shapes and shows it. Closing goes through hideEvent(), which runs the
 * dismiss callback and schedules deletion, so code that closes the popover has only to hide it.
 * The rounded mask depends on both the window's size and the translucency object, so updateShape()
 * runs after a change to either.
 */
#include "ui/actions/Popover.h"

#include "platform/WindowTranslucency.h"
#include "ui/foundation/CardOutline.h"
#include "ui/foundation/PopupPlacement.h"
#include "ui/foundation/Tokens.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quorvane {

Popover::Popover(QWidget* content, QWidget* anchor, Edge edge, std::function<void()> onDismiss)
    : QWidget(anchor, Qt::Popup | Qt::FramelessWindowHint)
    , m_content(content)
    , m_anchor(anchor)
    , m_edge(edge)
    , m_onDismiss(std::move(onDismiss))
{
    // Lets the corners outside the rounded surface stay clear where the desktop blends windows;
    // elsewhere updateShape() cuts them off.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    // The content scrolls when the screen is too short for it.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The scroll area takes ownership of the content here, so the panel is destroyed together with
    // the popover.
    m_scroll->setWidget(content);
    // The popover paints its surface behind the content (the scroll area would fill it).
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll);
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this,
            qOverload<>(&QWidget::update));
}

void Popover::present()
{
    // The content has not been shown yet, so its layout is brought up to date before its size
    // hints are read.
    if (m_content->layout())
        m_content->layout()->activate();
    QSize wanted = m_content->sizeHint().expandedTo(m_content->minimumSizeHint());
    // Wrapped text can need more height at the chosen width than the plain size hint says.
    if (m_content->hasHeightForWidth())
        wanted.setHeight(std::max(wanted.height(), m_content->heightForWidth(wanted.width())));
    wanted += QSize(2, 2); // the outline's margins
    const QRect anchor = m_anchor ? QRect(m_anchor->mapToGlobal(QPoint()), m_anchor->size()) : QRect();
    const QRect available = PopupPlacement::availableArea(m_anchor);
    const QRect place = PopupPlacement::place(wanted, anchor,
                                              m_edge == Edge::trailing ? PopupPlacement::Side::trailing
                                                                       : PopupPlacement::Side::bottom,
                                              int(gap), available);
    QRect frame = place;
    // For example, with 322 × 700 wanted, a place 600 high and a bar 14 wide, the second request
    // is 336 × 600, and the content keeps its full width.
    if (place.height() < wanted.height()) {
        // Too tall for the screen: a scroll bar takes its room beside the content.
        const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
        frame = PopupPlacement::place({wanted.width() + bar, place.height()}, anchor,
                                      m_edge == Edge::trailing ? PopupPlacement::Side::trailing
                                                               : PopupPlacement::Side::bottom,
                                      int(gap), available);
    }
    setFixedSize(frame.size());
    move(frame.topLeft());
    // The mask is built from rect(), so this must follow setFixedSize().
    updateShape();
    show();
}

void Popover::setTranslucency(platform::WindowTranslucency* translucency)
{
    if (m_translucency)
        disconnect(m_translucency, nullptr, this, nullptr);
    m_translucency = translucency;
    if (translucency)
        connect(translucency, &platform::WindowTranslucency::changed, this, &Popover::updateShape);
    updateShape();
}

void Popover::updateShape()
{
    // With no translucency object set, the window counts as blended and keeps no mask.
    if (!m_translucency || m_translucency->isAvailable()) {
        clearMask();
        return;
    }
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void Popover::dismiss()
{
    hide();
    // Also covers a popover that was never shown, for which hide() sends no hide event; a second
    // deleteLater() does no harm.
    deleteLater();
}

void Popover::discard()
{
    // Must be cleared before hiding, because hideEvent() would otherwise run it.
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
    // The member is emptied before the call, so a callback that leads back here cannot run twice.
    if (auto dismiss = std::exchange(m_onDismiss, nullptr))
        dismiss();
    // A closed popover is never shown again, however it closed: gone once the event being handled,
    // which may come from inside it, has returned.
    deleteLater();
}

} // namespace quorvane
