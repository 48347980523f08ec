#pragma once

#include <QtGlobal>
#include <chrono>
#include <functional>

namespace quorvane::platform {

// What the desktop is told about our floating panels, and how a panel that was just shown takes
// the keyboard from the window the user typed in, where the desktop lets a program do either.
// Main thread only.
class PanelWindows
{
public:
    enum class Kind
    {
        working, // a panel the user works in: rosette, preview, search window, command bar
        telling  // a panel that only tells and never takes the keyboard: toasts, Quick Look
    };

    // How long the keyboard may be on its way to a panel just shown: two limits counted from the
    // panel's showing (`handTo`), the first inside the second.
    // - `keyboardHoldLimit`: where the desktop lets a program grab the keyboard, the keyboard of
    //   the whole session is ours until the panel has it, so that the keys typed meanwhile reach
    //   the panel (a global key's press holds it from then, for as long again). Every other program
    //   goes without keys meanwhile, so it is short: a window manager focuses a window within a few
    //   round trips, even for a program slowed down by sanitizers. It is kept by the clock on a
    //   thread of its own, never by the main thread's events, which a blocking call or a deadlock
    //   would hold up with the session's keyboard.
    // - `handOverLimit`: keys that reach another window of ours go on to the panel, no panel counts
    //   the keyboard as lost, and a panel it replaces stays. Only our own windows are concerned, so
    //   it waits out a window manager that a loaded machine slows down well beyond the hold.
    // The hold ends first: the keys it no longer takes go to the window the desktop has focused, and
    // until the desktop has given the panel the keyboard, the hand-over still brings the panel
    // those that reach our other windows, and keeps the panel it replaces on screen (hidden while
    // the desktop still takes it for the window with the keyboard, it would have the desktop hand
    // the keyboard on to some other window).
    static constexpr std::chrono::milliseconds keyboardHoldLimit{500};
    static constexpr std::chrono::milliseconds handOverLimit{1500};
    static_assert(keyboardHoldLimit < handOverLimit);

    virtual ~PanelWindows() = default;

    // Before the native window `window` is shown: its kind of window, and that it is no task of its
    // own, so that no taskbar, pager or window switcher lists it.
    virtual void prepareToShow(quint64 window, Kind kind) = 0;
    // The native window `window` was just shown to take the keyboard. It asks for the keyboard as
    // of the user's last key or click (a global key's own time when one opened it), as a pager
    // would, so that the desktop does not refuse it as older than the window the user works in;
    // and every key typed from that global key, or from now, until it has the keyboard reaches
    // it, none the window that had the keyboard before nor one the desktop focuses meanwhile.
    // Answers false when nothing was done (the caller then asks for the keyboard its own way).
    virtual bool handTo(quint64 window) = 0;

    // `news` is told, on the main thread and once Qt has read the same news, each time the desktop
    // gives the keyboard to one of the native windows last shown as `Kind::working`, whoever gave
    // it (a hand-over, a click, the desktop itself): Qt tells a window's activation only when the
    // window it counts as focused changes, which a panel shown again at once may not be. One
    // listener at a time; none where the desktop tells nothing.
    using KeyboardNews = std::function<void(quint64 window)>;
    virtual void setKeyboardNews(KeyboardNews news) = 0;
};

} // namespace quorvane::platform
