#include "platform/x11/X11PanelWindows.h"

#include <QCoreApplication>
#include <QList>
#include <QLoggingCategory>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace quorvane::platform {

namespace {

Q_LOGGING_CATEGORY(handOverLog, "quorvane.touches", QtWarningMsg)

// A pager's request: the window manager takes it as the user's own.
constexpr quint32 sourcePager = 2;
// What `_NET_ACTIVE_WINDOW` and `XGrabKeyboard` read as "now".
constexpr quint32 currentTime = XCB_CURRENT_TIME;

quint8 eventType(const void* event)
{
    return static_cast<const xcb_generic_event_t*>(event)->response_type & 0x7f;
}

bool isSynthetic(const void* event)
{
    return static_cast<const xcb_generic_event_t*>(event)->response_type & 0x80;
}

} // namespace

X11PanelWindows::X11PanelWindows(QObject* parent)
    : QObject(parent)
    , m_x11(X11Connection::ofApplication())
    , m_grab(m_x11.connection, m_x11.root, keyboardHoldLimit)
{
    if (!m_x11.isValid())
        return;
    // The limit passed before the window had the keyboard: the hold is over, as if it were hidden.
    connect(
        &m_grab, &X11KeyboardGrab::lapsed, this,
        [this] {
            if (m_holding && !m_grab.isHeld())
                endHold();
        },
        Qt::QueuedConnection);
    m_activeAtom = atom("_NET_ACTIVE_WINDOW");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11PanelWindows::~X11PanelWindows()
{
    if (!m_x11.isValid())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

quint32 X11PanelWindows::atom(const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(m_x11.connection,
                              xcb_intern_atom(m_x11.connection, 0, quint16(std::strlen(name)), name),
                              nullptr),
        &free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

void X11PanelWindows::prepareToShow(quint64 window, Kind kind)
{
    if (!m_x11.isValid() || window == 0)
        return;
    xcb_connection_t* connection = m_x11.connection;
    const auto id = xcb_window_t(window);
    if (kind == Kind::working)
        m_working.insert(id);
    else
        m_working.remove(id);
    m_focused.remove(id);

    // In order of preference: a window manager that knows no notifications takes the next one.
    QList<xcb_atom_t> types;
    if (kind == Kind::telling)
        types.append(atom("_NET_WM_WINDOW_TYPE_NOTIFICATION"));
    types.append(atom("_NET_WM_WINDOW_TYPE_UTILITY"));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        quint32(types.size()), types.constData());

    // Added to the states already there (Qt adds "above" itself as it maps the window).
    const xcb_atom_t stateAtom = atom("_NET_WM_STATE");
    QList<xcb_atom_t> states;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, id, stateAtom, XCB_ATOM_ATOM, 0, 64), nullptr),
        &free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            states.append(values[i]);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(name);
        if (wanted != XCB_ATOM_NONE && !states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, XCB_ATOM_ATOM, 32,
                        quint32(states.size()), states.constData());
    xcb_flush(connection);
}

bool X11PanelWindows::handTo(quint64 window)
{
    if (!m_x11.isValid() || window == 0 || m_activeAtom == 0)
        return false;
    const auto target = quint32(window);
    qCDebug(handOverLog) << "hand to" << target << "holding" << m_holding;
    if (m_holding) {
        m_target = target;
        m_lastTarget = 0;
        for (const QByteArray& key : std::as_const(m_waiting))
            sendOn(key, target);
        m_waiting.clear();
        renewHold();
    } else if (hold(m_lastUserTime)) {
        m_target = target;
    }
    activate(target);
    xcb_flush(m_x11.connection);
    return true;
}

void X11PanelWindows::holdFrom(quint32 time)
{
    if (!m_x11.isValid())
        return;
    m_lastUserTime = time;
    // Whatever the keys were for before, those after this key are for what it opens.
    if (m_holding) {
        m_target = 0;
        renewHold();
        return;
    }
    hold(time);
}

void X11PanelWindows::releaseUnclaimed()
{
    if (m_holding && m_target == 0)
        endHold();
}

bool X11PanelWindows::hold(quint32 time)
{
    // Every key to this application, reported on the root window, until the hold ends.
    m_holding = m_grab.take(time);
    qCDebug(handOverLog) << "hold from" << time << (m_holding ? "held" : "refused");
    m_target = 0;
    m_lastTarget = 0;
    m_endPending = false;
    m_waiting.clear();
    m_sentDown.clear();
    return m_holding;
}

void X11PanelWindows::renewHold()
{
    // News: held for the limit from now. A grab the limit ended while this thread was busy is
    // taken again, the keys it brought still waiting their turn here; if it cannot be, the hold is
    // over.
    if (!m_grab.renew() && !m_grab.take(currentTime))
        endHold();
}

bool X11PanelWindows::take(void* keyEvent)
{
    auto* key = static_cast<xcb_key_press_event_t*>(keyEvent);
    if (!m_holding) {
        // Typed before the hold ended, read after: only a grab reports keys on the root window. Read
        // where it stands in the queue, before the keys typed since.
        if (m_lastTarget == 0)
            return false;
        key->event = m_lastTarget;
        key->child = XCB_NONE;
        return false;
    }
    const bool press = eventType(keyEvent) == XCB_KEY_PRESS;
    // A release goes where its press went; the releases of keys pressed before the hold (the global
    // key's own) go nowhere.
    if (press)
        m_sentDown.insert(key->detail);
    else if (!m_sentDown.remove(key->detail))
        return true;
    const QByteArray event(static_cast<const char*>(keyEvent), sizeof(xcb_key_press_event_t));
    if (m_target == 0) {
        m_waiting.append(event);
        return true;
    }
    // Behind keys sent on and not back yet, it goes the same way, so as not to pass them.
    if (m_inFlight > 0) {
        sendOn(event, m_target);
        return true;
    }
    key->event = m_target;
    key->child = XCB_NONE;
    return false;
}

void X11PanelWindows::sendOn(const QByteArray& event, quint32 window)
{
    // Sent to a window of ours with no event mask: the X server hands it back to this
    // application, after the keys sent before it, as a key typed in that window.
    char bytes[32] = {};
    std::memcpy(bytes, event.constData(), std::min<size_t>(sizeof bytes, size_t(event.size())));
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(bytes);
    key->event = window;
    key->child = XCB_NONE;
    key->same_screen = 1;
    xcb_send_event(m_x11.connection, 0, window, XCB_EVENT_MASK_NO_EVENT, bytes);
    ++m_inFlight;
}

void X11PanelWindows::activate(quint32 window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = m_activeAtom;
    message.data.data32[0] = sourcePager;
    message.data.data32[1] = m_lastUserTime ? m_lastUserTime : currentTime;
    message.data.data32[2] = XCB_NONE;
    xcb_send_event(m_x11.connection, 0, m_x11.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
}

void X11PanelWindows::endHold()
{
    m_endPending = false;
    if (!m_holding)
        return;
    m_holding = false;
    qCDebug(handOverLog) << "hold ends, target" << m_target << "waiting" << m_waiting.size();
    if (!m_waiting.isEmpty()) {
        // Keys held for a window that never came: to whichever window has the keyboard.
        std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
            xcb_get_input_focus_reply(m_x11.connection, xcb_get_input_focus(m_x11.connection), nullptr),
            &free);
        // None is 0 and PointerRoot 1: no window.
        if (focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT) {
            for (const QByteArray& key : std::as_const(m_waiting))
                sendOn(key, focus->focus);
        }
    }
    m_waiting.clear();
    m_sentDown.clear();
    m_lastTarget = m_target;
    m_target = 0;
    // Keys still on their way were typed before the ones that come once the grab is gone, which
    // no longer wait: nothing may pass them, so the count starts again from what comes back.
    m_inFlight = 0;
    m_grab.release();
}

bool X11PanelWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const quint8 type = quorvane::platform::eventType(message);
    if ((type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) && isSynthetic(message)) {
        // A key sent on comes back: once none is on its way, a hold that could end ends.
        if (m_inFlight > 0 && --m_inFlight == 0 && m_endPending)
            endHold();
        return false;
    }
    if ((type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS) && !isSynthetic(message)) {
        m_lastUserTime = static_cast<const xcb_key_press_event_t*>(message)->time;
        return false;
    }
    if (type == XCB_FOCUS_IN) {
        // As Qt reads it: any focus given to the window but the pointer's. Told once Qt has read it,
        // after this filter, and only if the panel was not hidden or shown again since: the listener
        // may be busy long enough for that, and news of an earlier showing says nothing of where
        // the keyboard is now. (A focus taken from this same showing afterwards is Qt's to tell.)
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        if (focus->detail != XCB_NOTIFY_DETAIL_POINTER && m_working.contains(focus->event)) {
            m_focused.insert(focus->event);
            QMetaObject::invokeMethod(
                this,
                [this, window = focus->event] {
                    if (m_keyboardNews && m_focused.contains(window))
                        m_keyboardNews(window);
                },
                Qt::QueuedConnection);
        }
    } else if (type == XCB_UNMAP_NOTIFY) {
        m_focused.remove(static_cast<const xcb_unmap_notify_event_t*>(message)->window);
    }
    if (!m_holding || m_target == 0)
        return false;
    if (type == XCB_FOCUS_IN) {
        // The window has the keyboard, given while the hold lasts or after; focus events of the
        // grab itself, or of the pointer, are no such news.
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        const bool real =
            focus->mode == XCB_NOTIFY_MODE_NORMAL || focus->mode == XCB_NOTIFY_MODE_WHILE_GRABBED;
        if (focus->event == m_target && real && focus->detail != XCB_NOTIFY_DETAIL_POINTER) {
            // Not before the keys sent on have come back: those typed once the grab is gone would
            // pass them.
            if (m_inFlight == 0)
                endHold();
            else
                m_endPending = true;
        }
    } else if (type == XCB_UNMAP_NOTIFY) {
        if (static_cast<const xcb_unmap_notify_event_t*>(message)->window == m_target)
            endHold();
    }
    return false;
}

} // namespace quorvane::platform
