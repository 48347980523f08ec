/*
 * A left press first offers the drag to the window system; if that fails, the three handlers move
 * the window themselves, sharing m_following and the points recorded at the press.
 */
#include "ui/foundation/WindowDragArea.h"

#include <QMouseEvent>
#include <QWindow>

namespace quorvane {

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void WindowDragArea::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    QWidget* panel = window();
    QWindow* handle = panel->windowHandle();
    if (handle && handle->startSystemMove())
        return;
    m_following = true;
    m_pressGlobal = event->globalPosition().toPoint();
    m_windowOrigin = panel->pos();
}

void WindowDragArea::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_following)
        return;
    // Measured from the press, not from the previous event, so skipped moves leave no drift.
    window()->move(m_windowOrigin + (event->globalPosition().toPoint() - m_pressGlobal));
}

void WindowDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    m_following = false;
}

} // namespace quorvane
