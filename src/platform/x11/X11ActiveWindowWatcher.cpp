#include "platform/x11/X11ActiveWindowWatcher.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quorvane::platform {

namespace {

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&free)>;

bool isOurs(quint32 window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow* ours : windows) {
        if (ours->handle() && ours->winId() == window)
            return true;
    }
    return false;
}

} // namespace

X11ActiveWindowWatcher::X11ActiveWindowWatcher(QObject* parent)
    : ActiveWindowWatcher(parent)
    , m_x11(X11Connection::ofApplication())
{
    if (!m_x11.isValid())
        return;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    const Owned<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(m_x11.connection, xcb_intern_atom(m_x11.connection, 0, sizeof name - 1, name),
                              nullptr),
        &free);
    if (!atom)
        return;
    m_activeAtom = atom->atom;
    // Property changes of the root window, added to what Qt already listens to there.
    const Owned<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_x11.connection,
                                        xcb_get_window_attributes(m_x11.connection, m_x11.root), nullptr),
        &free);
    const quint32 mask = (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_x11.connection, m_x11.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_x11.connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
    // The window active at start is no news.
    m_active = queryActiveWindow();
    if (!isOurs(m_active))
        m_lastOther = m_active;
    setOtherApplicationActive(m_active != 0 && !isOurs(m_active));
}

X11ActiveWindowWatcher::~X11ActiveWindowWatcher()
{
    if (m_activeAtom != 0)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool X11ActiveWindowWatcher::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (property->window == m_x11.root && property->atom == m_activeAtom) {
        // Read outside the X event handling, which a round trip must not hold up.
        QMetaObject::invokeMethod(this, &X11ActiveWindowWatcher::readActiveWindow, Qt::QueuedConnection);
    }
    return false;
}

quint32 X11ActiveWindowWatcher::queryActiveWindow() const
{
    if (m_activeAtom == 0)
        return 0;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            m_x11.connection,
            xcb_get_property(m_x11.connection, 0, m_x11.root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1), nullptr),
        &free);
    quint32 active = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
        active = *static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    return active;
}

void X11ActiveWindowWatcher::readActiveWindow()
{
    const quint32 active = queryActiveWindow();
    if (active == m_active)
        return;
    const quint32 before = m_active;
    m_active = active;
    emit activeWindowChanged();
    if (active != 0 && !isOurs(active)) {
        const bool returned = active == m_lastOther && (before == 0 || isOurs(before));
        m_lastOther = active;
        emit otherApplicationActivated(returned);
    }
}

} // namespace quorvane::platform
