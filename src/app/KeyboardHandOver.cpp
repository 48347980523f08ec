#include "app/KeyboardHandOver.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>

namespace quorvane {

KeyboardHandOver& KeyboardHandOver::instance()
{
    // Parented to the application, so that it goes before the application does; without one
    // (panels destroyed after it), one that lives as long as the program.
    static QPointer<KeyboardHandOver> one;
    if (!one) {
        QCoreApplication* application = QCoreApplication::instance();
        if (!application) {
            static KeyboardHandOver orphan;
            return orphan;
        }
        one = new KeyboardHandOver;
        one->setParent(application);
    }
    return *one;
}

KeyboardHandOver::KeyboardHandOver()
{
    m_limit.setSingleShot(true);
    m_limit.setInterval(limitMs);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        if (m_awaited)
            end(m_awaited);
    });
}

void KeyboardHandOver::expect(QWidget* panel)
{
    if (!panel)
        return;
    if (panel->isActiveWindow()) {
        end(panel);
        return;
    }
    m_awaited = panel;
    // The first filter to see a key: filters installed later are asked first.
    QCoreApplication::instance()->removeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
    m_limit.start();
}

void KeyboardHandOver::end(QWidget* panel)
{
    if (!panel || m_awaited != panel)
        return;
    m_awaited = nullptr;
    m_limit.stop();
    QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyboardHandOver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    if (!m_awaited || !m_awaited->isVisible())
        return false;
    // A key reaches a window first, then the widget with the focus in it: it is taken at the
    // window, before any widget of the wrong window sees it.
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || window == m_awaited->windowHandle() || window->type() == Qt::Popup)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent handed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                     key->nativeVirtualKey(), key->nativeModifiers(), key->text(), key->isAutoRepeat(),
                     key->count());
    QWidget* receiver = m_awaited->focusWidget() ? m_awaited->focusWidget() : m_awaited.data();
    QCoreApplication::sendEvent(receiver, &handed);
    return true;
}

} // namespace quorvane
