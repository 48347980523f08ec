#pragma once

#include <QtGlobal>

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
};

} // namespace quorvane::platform
