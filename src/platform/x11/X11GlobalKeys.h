#pragma once

#include "platform/GlobalKeys.h"
#include "platform/x11/X11Connection.h"

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QSet>
#include <QTimer>

namespace quorvane::platform {

class X11PanelWindows;

// Global keys grabbed on the X root window. A combination is grabbed once for every state of
// Caps Lock and Num Lock, so that it works whichever is on; the X server refusing any of them
// (another client holds it) means the combination is taken. Presses come through Qt's event
// loop; a key held down fires once, however long it is held: the X server repeats a held key as a
// release and a press of the same time, a press that is no new one (Qt reads the keys of its own
// windows so too). The key goes on repeating once its modifiers are let go, reported to a window
// of ours or on the root window: those repeats are no keys typed, and go nowhere. With a keyboard
// hand-over, the keys typed after a global key wait for the
// window its action opens (see X11PanelWindows). A key's release comes to this program only while
// it holds the keyboard: one that goes to another program's window (the keyboard given back before
// the key was let go), or nowhere (no window had the keyboard), is read from the X Input
// extension's raw events, which tell of a key let go wherever the keyboard is while no grab of ours
// holds it; without them, off the keyboard's state, read a while after.
// A press of a grabbed key, or the repeat of one held while nothing holds the keyboard (the hold
// of a hand-over ended), makes the X server take the keyboard for us until the key is let go, and
// it tells the window that has the keyboard so (a focus out of mode Grab). When that window is one
// of ours, the keyboard has not left it: Qt, which would take it for the person gone to another
// window once the grab outlasts its short wait for the keyboard's return, does not hear of it. A
// window taking the keyboard meanwhile, or once the key is let go, is told of as ever. Main
// thread only.
class X11GlobalKeys final : public GlobalKeys, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // On Qt's connection; without one (not on X11), every grab is unsupported.
    explicit X11GlobalKeys(QObject* parent = nullptr);
    ~X11GlobalKeys() override;

    Capabilities capabilities() const override;
    Outcome grab(quint32 id, int keyCode, Shortcut::Modifiers modifiers, const QString& description) override;
    void release(quint32 id) override;

    // The hand-over that holds the keys typed after a global key, and those the keyboard's hold
    // brings; none: they go where the keyboard is.
    void setHandOver(X11PanelWindows* handOver) { m_handOver = handOver; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab
    {
        quint8 keycode = 0;
        quint16 modifiers = 0; // X modifier mask, without the lock modifiers
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    // A key's last release seen: the X server's time of it, and whether the key was down as one of
    // our global keys until then.
    struct Release
    {
        quint32 time = 0;
        bool wasOurs = false;
        friend bool operator==(const Release&, const Release&) = default;
    };

    void ungrab(const Grab& grab);
    // A grabbed key is down as one of ours, until it is seen released or the keyboard says it is up.
    void noteDown(quint8 keycode);
    void forgetReleasedKeys();
    // A key was let go, as the keyboard itself tells it.
    void letGo(quint8 keycode);
    // Asks for the X Input extension's raw key releases; whether they will come.
    bool readRawReleases();
    // Whether the keys of one of our grabs are down now, as the X server reads the keyboard.
    bool grabbedKeysDown() const;

    X11Connection m_x11;
    QHash<quint32, Grab> m_grabs;
    QSet<quint8> m_down;                 // grabbed keys pressed and not yet released
    QSet<quint8> m_releasedUnseen;       // keys of ours the keyboard said were up, their release unread
    QHash<quint8, Release> m_releasedAt; // each key's last release seen
    QTimer m_releaseCheck;               // reads which keys of `m_down` are still down, while any is
    X11PanelWindows* m_handOver = nullptr;
    quint8 m_inputExtension = 0; // the X Input extension's opcode, while its raw releases come
};

} // namespace quorvane::platform
