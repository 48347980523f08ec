#include "app/PanelHandOver.h"

#include "platform/PanelWindows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace quorvane {

PanelHandOver::PanelHandOver(platform::PanelWindows* desktop, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(platform::PanelWindows::handOverLimit);
    connect(&m_limit, &QTimer::timeout, this, [this] { end(m_awaited); });
}

PanelHandOver::~PanelHandOver()
{
    if (m_awaited)
        QCoreApplication::instance()->removeEventFilter(this);
}

void PanelHandOver::handTo(QWidget* panel, QWidget* replaced)
{
    if (!panel)
        return;
    // A window shown again is no longer on its way out; one replaced by an earlier hand-over goes
    // with this one.
    if (m_replaced == panel)
        m_replaced = nullptr;
    if (replaced && replaced != panel) {
        if (m_replaced && m_replaced != replaced)
            m_replaced->hide();
        m_replaced = replaced;
    }
    if (panel->isActiveWindow()) {
        end(m_awaited);
        hideReplaced();
        return;
    }
    if (!m_awaited) {
        // Asked before the panels' own filters, which route the keys once they reach a panel.
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_awaited = panel;
    m_limit.start();
    if (!m_desktop || !m_desktop->handTo(panel->winId()))
        panel->activateWindow();
}

void PanelHandOver::end(QWidget* panel)
{
    if (!m_awaited || m_awaited != panel)
        return;
    m_awaited = nullptr;
    m_limit.stop();
    QCoreApplication::instance()->removeEventFilter(this);
    hideReplaced();
}

void PanelHandOver::hideReplaced()
{
    // Hidden after the news that the panel has the keyboard: the desktop reads that the replaced
    // window goes after it read where the keyboard is, and does not move it again.
    if (QWidget* replaced = m_replaced.data()) {
        m_replaced = nullptr;
        replaced->hide();
    }
}

bool PanelHandOver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (!m_awaited || !m_awaited->isVisible())
        return false;
    // A key reaches a window first, then the widget with the focus in it: it is taken at the
    // window, before any widget of the wrong window sees it. A menu keeps its own keys.
    auto* window = qobject_cast<QWindow*>(watched);
    QWindow* awaited = m_awaited->windowHandle();
    if (!window || !awaited || window == awaited || window->type() == Qt::Popup)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent handed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                     key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                     key->count());
    QCoreApplication::sendEvent(awaited, &handed);
    return true;
}

} // namespace quorvane
