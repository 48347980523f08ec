#pragma once

#include "platform/PanelWindows.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11KeyboardGrab.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>

namespace quorvane::platform {

// Our floating panels on an X desktop.
// - Before each show, a panel is typed a utility window (a notification first for those that only
//   tell) and given the states that keep it out of taskbars, pagers and Alt+Tab: the window
//   manager drops them whenever the window is hidden.
// - The window asks the window manager for the keyboard with `_NET_ACTIVE_WINDOW` as a pager
//   does (source 2), with the time of the user's last key or click that this application saw: the
//   window manager gives it at once, where a request of the application itself (Qt's, with an
//   older time) may be refused while the user works in another window.
// - Each time the X server gives the keyboard to a working panel, the listener is told, after Qt
//   (`setKeyboardNews`), unless the panel was hidden or shown again meanwhile: news that late is
//   about an earlier showing.
// - The keyboard is grabbed on the root window from a global key's press (`holdFrom`, before the
//   window it opens is even shown) or from the moment the window is shown, until the window has
//   the keyboard, it is hidden, or `keyboardHoldLimit` passed without any news. That limit is
//   kept by the clock, not by this thread: busy or stuck, it never keeps the session's keyboard
//   longer (a window named afterwards holds it again from then). Keys typed meanwhile come to
//   this application: `take` hands each on to the window in the order typed (those typed
//   before a window was named wait for it, then go to it through the X server, and the keys
//   behind them follow the same way until they are back), so none reaches the window the user
//   typed in before, nor the one the window manager focuses in between. Keys held for no window at all go to
//   the window that has the keyboard when the hold ends.
// Not on Wayland, where no program may grab the keyboard or name the active window: there the
// window takes the keyboard as Qt asks for it. Main thread only.
class X11PanelWindows final : public QObject, public PanelWindows, public QAbstractNativeEventFilter
{
    Q_OBJECT
public:
    // On Qt's connection; without one (not on X11) it is unavailable.
    explicit X11PanelWindows(QObject* parent = nullptr);
    ~X11PanelWindows() override;

    bool isAvailable() const { return m_x11.isValid(); }
    void prepareToShow(quint64 window, Kind kind) override;
    bool handTo(quint64 window) override;
    void setKeyboardNews(KeyboardNews news) override { m_keyboardNews = std::move(news); }

    // A global key was pressed at `time` (the X server's): the keys that follow are held until the
    // key's action names the window they are for, or says it shows none (`release`).
    void holdFrom(quint32 time);
    // The action of a global key is done: keys still held for no window go where the keyboard is.
    void releaseUnclaimed();
    // A key event reported on the root window (so while the keyboard is held, or just after). True
    // when it was taken, on its way to the window it is for; false when it is to be read as it
    // stands, which may be as a key typed in that window (the event is rewritten so).
    bool take(void* keyEvent);

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    quint32 atom(const char* name);
    bool hold(quint32 time);
    void renewHold();
    void sendOn(const QByteArray& event, quint32 window);
    void activate(quint32 window);
    void endHold();

    X11Connection m_x11;
    KeyboardNews m_keyboardNews;
    QSet<quint32> m_working; // the windows last shown as working panels
    QSet<quint32> m_focused; // of those, the ones given the keyboard since they were last shown
    X11KeyboardGrab m_grab;
    quint32 m_activeAtom = 0;
    quint32 m_lastUserTime = 0; // of the last key or click seen, 0 before any
    bool m_holding = false;
    quint32 m_target = 0;        // the window the held keys are for; 0 while none is named
    quint32 m_lastTarget = 0;    // the window of the hold that ended, for keys still on their way
    QList<QByteArray> m_waiting; // keys held before the window was named, in order
    QSet<quint8> m_sentDown;     // keys whose press went on to the window: their release follows it
    int m_inFlight = 0;          // keys sent on to the window and not back yet
    bool m_endPending = false;   // the window has the keyboard; the hold ends once none is on its way
};

} // namespace quorvane::platform
