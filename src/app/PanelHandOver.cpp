#include "app/PanelHandOver.h"

#include "platform/ActiveWindowWatcher.h"
#include "platform/PanelWindows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace quorvane {

Q_LOGGING_CATEGORY(panelsLog, "quorvane.panneaux", QtWarningMsg)

PanelHandOver::PanelHandOver(platform::PanelWindows* desktop, QObject* parent)
    : QObject(parent)
    , m_desktop(desktop)
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(platform::PanelWindows::handOverLimit);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        ask(true);
        end(m_awaited);
    });
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        m_hadKeyboard.removeAll(nullptr);
        if (focus && !m_hadKeyboard.contains(focus))
            m_hadKeyboard.append(focus);
    });
    if (m_desktop)
        m_desktop->setKeyboardNews([this](quint64 window) { keyboardArrived(window); });
}

PanelHandOver::~PanelHandOver()
{
    if (m_desktop)
        m_desktop->setKeyboardNews({});
    if (m_awaited)
        QCoreApplication::instance()->removeEventFilter(this);
}

bool PanelHandOver::otherApplicationActive() const
{
    return m_activeWindows && m_activeWindows->isOtherApplicationActive();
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
    await(panel);
}

void PanelHandOver::handBack(QWidget* panel)
{
    if (panel)
        await(panel);
}

void PanelHandOver::await(QWidget* panel)
{
    if (!m_awaited) {
        // Asked before the panels' own filters, which route the keys once they reach a panel.
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_awaited = panel;
    m_asked = false;
    m_limit.start();
    ask(false);
}

void PanelHandOver::ask(bool evenBeforeOurWindows)
{
    if (m_asked || !m_awaited)
        return;
    if (!evenBeforeOurWindows) {
        if (const QWindow* window = windowNotMappedYet()) {
            qCDebug(panelsLog) << m_awaited->windowTitle() << "asks for the keyboard once" << window
                               << "is mapped";
            return;
        }
    }
    m_asked = true;
    if (!m_desktop || !m_desktop->handTo(m_awaited->winId()))
        m_awaited->activateWindow();
}

QWindow* PanelHandOver::windowNotMappedYet() const
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        // Windows the desktop activates as they are shown: not the panels (tool windows), menus or
        // tooltips, nor those shown without activation or past the window manager. One that had the
        // keyboard and is not mapped any more (minimized, on another desktop) is not on its way.
        const Qt::WindowType type = window->windowType();
        QWindow* handle = window->windowHandle();
        if ((type == Qt::Window || type == Qt::Dialog) && handle && window->isVisible() &&
            !window->isMinimized() && !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
            !(window->windowFlags() & (Qt::BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus)) &&
            !handle->isExposed() && !m_hadKeyboard.contains(handle))
            return handle;
    }
    return nullptr;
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

void PanelHandOver::keyboardArrived(quint64 window)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto panel = std::find_if(windows.cbegin(), windows.cend(), [window](const QWidget* widget) {
        return widget->internalWinId() == window;
    });
    if (panel == windows.cend())
        return;
    // Qt's own news came first: where it counts the panel focused and yet no window active, it will
    // tell nothing more until the keyboard goes elsewhere, and then not that either.
    if ((*panel)->isVisible() && QGuiApplication::focusWindow() == (*panel)->windowHandle() &&
        QApplication::activeWindow() != *panel) {
        qCDebug(panelsLog) << (*panel)->windowTitle() << "made active on the desktop's news";
        QApplication::setActiveWindow(*panel);
    }
}

bool PanelHandOver::eventFilter(QObject* watched, QEvent* event)
{
    // A window of ours is mapped: the one Qt now asked the desktop to activate, if any, comes first.
    if (event->type() == QEvent::Expose && !m_asked)
        ask(false);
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
