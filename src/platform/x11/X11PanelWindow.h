#pragma once

#include <QtGlobal>

namespace quorvane::platform {

// What a floating panel tells the X desktop about itself before it is mapped: its kind of window,
// and that it is no task of its own, so that no taskbar, pager or window switcher lists it. The
// window manager drops these states each time the window is hidden: they are written before
// every show. Does nothing off X11.
class X11PanelWindow
{
public:
    enum class Kind
    {
        utility,     // a panel the user works in (rosette, preview, search window, command bar)
        notification // a panel that only tells (toasts, Quick Look)
    };

    static void prepareToShow(quint64 window, Kind kind);
};

} // namespace quorvane::platform
