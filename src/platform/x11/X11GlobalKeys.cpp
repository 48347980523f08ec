#include "platform/x11/X11GlobalKeys.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11PanelWindows.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <array>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace quorvane::platform {

namespace {

// What the keyboard did and what was made of it, for a key that opened nothing.
Q_LOGGING_CATEGORY(keysLog, "quorvane.touches", QtWarningMsg)

// Caps Lock and Num Lock (Mod2 on every keymap X servers ship).
constexpr std::array<quint16, 4> lockVariants{0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                              XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// The modifiers a grab is made of: Ctrl, Alt (Mod1), Shift and Super (Mod4).
constexpr quint16 meaningfulModifiers =
    XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
constexpr quint8 badAccess = 10;

quint16 x11Modifiers(Shortcut::Modifiers modifiers)
{
    quint16 mask = 0;
    if (modifiers & Shortcut::control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Shortcut::option)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Shortcut::shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Shortcut::command)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

X11GlobalKeys::X11GlobalKeys(QObject* parent)
    : GlobalKeys(parent)
    , m_x11(X11Connection::ofApplication())
{
    // Often enough that a key let go and pressed again at a person's pace is a new press.
    m_releaseCheck.setInterval(50);
    connect(&m_releaseCheck, &QTimer::timeout, this, &X11GlobalKeys::forgetReleasedKeys);
    if (m_x11.isValid()) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        if (!readRawReleases())
            qCDebug(keysLog) << "no raw key releases: the keyboard's state is read instead";
    }
}

bool X11GlobalKeys::readRawReleases()
{
    xcb_connection_t* connection = m_x11.connection;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_input_id);
    if (!extension || !extension->present)
        return false;
    // Raw events as version 2.1 and later deliver them.
    const std::unique_ptr<xcb_input_xi_query_version_reply_t, decltype(&free)> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr),
        &free);
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return false;
    // On the root window for the master keyboards: Qt asks for its own events there for every device,
    // a choice this one would replace.
    struct
    {
        xcb_input_event_mask_t head;
        quint32 mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    const std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
        xcb_request_check(connection,
                          xcb_input_xi_select_events_checked(connection, m_x11.root, 1, &selection.head)),
        &free);
    if (error)
        return false;
    m_inputExtension = extension->major_opcode;
    return true;
}

void X11GlobalKeys::letGo(quint8 keycode)
{
    // Its release, where one comes to this program, is behind: it finds the key let go already.
    if (m_down.remove(keycode)) {
        qCDebug(keysLog) << "let go" << keycode;
        m_releasedUnseen.insert(keycode);
    }
    if (m_down.isEmpty())
        m_releaseCheck.stop();
}

X11GlobalKeys::~X11GlobalKeys()
{
    if (!m_x11.isValid())
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab& grab : std::as_const(m_grabs))
        ungrab(grab);
    xcb_flush(m_x11.connection);
}

GlobalKeys::Capabilities X11GlobalKeys::capabilities() const
{
    if (!m_x11.isValid())
        return {};
    Capabilities capabilities;
    capabilities.grabsKeys = true;
    capabilities.anyCombination = true;
    capabilities.reportsTaken = true;
    capabilities.temporaryKeys = true;
    return capabilities;
}

GlobalKeys::Outcome X11GlobalKeys::grab(quint32 id, int keyCode, Shortcut::Modifiers modifiers,
                                        const QString&)
{
    const std::optional<quint32> keycode = KeyCodes::x11KeyCode(keyCode);
    if (!m_x11.isValid() || !keycode || *keycode > 255)
        return Outcome::unsupported;
    const Grab wanted{quint8(*keycode), x11Modifiers(modifiers)};
    // The X server would let us grab our own combination twice; one key, one holder.
    for (const Grab& held : std::as_const(m_grabs)) {
        if (held == wanted)
            return Outcome::taken;
    }

    // Events of a grabbed key go to the root window even while one of our own windows has the
    // keyboard (owner_events off), so the key that opens the rosette also closes it.
    std::array<xcb_void_cookie_t, lockVariants.size()> cookies;
    for (size_t i = 0; i < lockVariants.size(); ++i) {
        cookies[i] = xcb_grab_key_checked(m_x11.connection, 0, m_x11.root, wanted.modifiers | lockVariants[i],
                                          wanted.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    }
    bool taken = false;
    bool refused = false;
    for (const xcb_void_cookie_t& cookie : cookies) {
        std::unique_ptr<xcb_generic_error_t, decltype(&free)> error(
            xcb_request_check(m_x11.connection, cookie), &free);
        if (error) {
            taken = taken || error->error_code == badAccess;
            refused = true;
        }
    }
    if (refused) {
        // Ungrabbing touches only our own grabs: the variants another client holds stay its own.
        ungrab(wanted);
        xcb_flush(m_x11.connection);
        return taken ? Outcome::taken : Outcome::unsupported;
    }
    m_grabs.insert(id, wanted);
    return Outcome::grabbed;
}

void X11GlobalKeys::release(quint32 id)
{
    const auto found = m_grabs.constFind(id);
    if (found == m_grabs.cend())
        return;
    ungrab(*found);
    m_grabs.erase(found);
    xcb_flush(m_x11.connection);
}

void X11GlobalKeys::ungrab(const Grab& grab)
{
    for (const quint16 variant : lockVariants)
        xcb_ungrab_key(m_x11.connection, grab.keycode, m_x11.root, grab.modifiers | variant);
}

void X11GlobalKeys::forgetReleasedKeys()
{
    // The keys down, one bit a keycode.
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&free)> keymap(
        xcb_query_keymap_reply(m_x11.connection, xcb_query_keymap(m_x11.connection), nullptr), &free);
    // The keyboard tells of now, the events read of the past: the release of a key it says is up
    // may still wait in the queue, a repeat of the same time beside it.
    if (!keymap) {
        // No keyboard to read: no key is down for us.
        m_releasedUnseen.unite(m_down);
        m_down.clear();
    } else {
        for (auto key = m_down.begin(); key != m_down.end();) {
            if (keymap->keys[*key / 8] & (1 << (*key % 8))) {
                ++key;
            } else {
                qCDebug(keysLog) << "read as up" << *key;
                m_releasedUnseen.insert(*key);
                key = m_down.erase(key);
            }
        }
    }
    if (m_down.isEmpty())
        m_releaseCheck.stop();
}

void X11GlobalKeys::noteDown(quint8 keycode)
{
    m_down.insert(keycode);
    if (!m_releaseCheck.isActive())
        m_releaseCheck.start();
}

bool X11GlobalKeys::grabbedKeysDown() const
{
    if (m_grabs.isEmpty())
        return false;
    // The keys down, one bit a keycode, and the modifiers in force: both asked at once.
    const xcb_query_keymap_cookie_t keymapCookie = xcb_query_keymap(m_x11.connection);
    const xcb_query_pointer_cookie_t stateCookie = xcb_query_pointer(m_x11.connection, m_x11.root);
    const std::unique_ptr<xcb_query_keymap_reply_t, decltype(&free)> keymap(
        xcb_query_keymap_reply(m_x11.connection, keymapCookie, nullptr), &free);
    const std::unique_ptr<xcb_query_pointer_reply_t, decltype(&free)> state(
        xcb_query_pointer_reply(m_x11.connection, stateCookie, nullptr), &free);
    if (!keymap || !state)
        return false;
    const quint16 modifiers = state->mask & meaningfulModifiers;
    for (const Grab& grab : std::as_const(m_grabs)) {
        if (grab.modifiers == modifiers && (keymap->keys[grab.keycode / 8] & (1 << (grab.keycode % 8))))
            return true;
    }
    return false;
}

bool X11GlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const quint8 type = event->response_type & 0x7f;
    if (type == XCB_GE_GENERIC && m_inputExtension != 0) {
        const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
        if (generic->extension != m_inputExtension || generic->event_type != XCB_INPUT_RAW_KEY_RELEASE)
            return false;
        letGo(quint8(static_cast<const xcb_input_raw_key_release_event_t*>(message)->detail));
        // Asked for here alone: Qt has no use for it.
        return true;
    }
    if (type == XCB_FOCUS_IN) {
        const auto* focus = static_cast<const xcb_focus_in_event_t*>(message);
        qCDebug(keysLog) << "focus in" << focus->event << "mode" << focus->mode << "detail" << focus->detail;
        return false;
    }
    if (type == XCB_FOCUS_OUT) {
        // The X server took the keyboard for a grab, and our window will have it back when the grab
        // ends: the focus itself stays. The news comes before the key that started the grab, so the
        // keyboard is read to tell whether that was one of ours (a press, or a held key's repeat).
        // A grab already ended by then (a key pressed and let go at once) is told to Qt as it
        // stands, the keyboard's return close behind it; so is another program's grab.
        const auto* focus = static_cast<const xcb_focus_out_event_t*>(message);
        const bool dropped = focus->mode == XCB_NOTIFY_MODE_GRAB && grabbedKeysDown();
        qCDebug(keysLog) << "focus out" << focus->event << "mode" << focus->mode << "detail" << focus->detail
                         << (dropped ? "dropped" : "told");
        return dropped;
    }
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto* key = static_cast<xcb_key_press_event_t*>(message);
    if (type == XCB_KEY_RELEASE) {
        const bool wasOurs = m_down.remove(key->detail) | m_releasedUnseen.remove(key->detail);
        m_releasedAt.insert(key->detail, Release{key->time, wasOurs});
        if (wasOurs)
            qCDebug(keysLog) << "released" << key->detail << "at" << key->time << "on" << key->event;
        if (key->event != m_x11.root)
            return false;
        // On the root window: any key while the keyboard is held for a window of ours.
        return m_handOver && m_handOver->take(message);
    }
    // A key held down repeats: as presses alone while a release of it went elsewhere, or as a
    // release and a press of the very same time, which no hand lifting and pressing a key makes.
    const auto released = m_releasedAt.constFind(key->detail);
    const bool repeated = released != m_releasedAt.cend() && released->time == key->time;
    // The key of a global key repeats on once its modifiers are let go, and where the keyboard is
    // when no grab holds it: no key typed, and no new press. (Keys the hand-over sends on come back
    // as sent events, typed keys that it counts.)
    const bool sent = event->response_type & 0x80;
    if (!sent && (m_down.contains(key->detail) || (repeated && released->wasOurs))) {
        qCDebug(keysLog) << "held on" << key->detail << "at" << key->time << "on" << key->event;
        noteDown(key->detail);
        return true;
    }
    // Pressed anew: a release of it that went elsewhere is behind.
    if (!sent)
        m_releasedUnseen.remove(key->detail);
    if (key->event != m_x11.root)
        return false;
    // On the root window: a grabbed key, or any key while the keyboard is held for a window of ours.
    const Grab pressed{key->detail, quint16(key->state & meaningfulModifiers)};
    for (auto grab = m_grabs.cbegin(); grab != m_grabs.cend(); ++grab) {
        if (grab.value() != pressed)
            continue;
        noteDown(key->detail);
        qCDebug(keysLog) << "pressed" << key->detail << "state" << key->state << "at" << key->time
                         << (repeated ? "repeated" : "");
        // A key held alone before the modifiers came, repeated: no press of the combination.
        if (repeated)
            return true;
        // The keys typed from now on wait for the window the action opens, if it opens one.
        if (m_handOver)
            m_handOver->holdFrom(key->time);
        // Out of the X event handling: the action may open windows or release this very key.
        QMetaObject::invokeMethod(
            this,
            [this, id = grab.key()] {
                qCDebug(keysLog) << "global key" << id;
                emit activated(id);
                if (m_handOver)
                    m_handOver->releaseUnclaimed();
            },
            Qt::QueuedConnection);
        return true;
    }
    return m_handOver && m_handOver->take(message);
}

} // namespace quorvane::platform
