#include "platform/x11/X11PanelWindow.h"

#include "platform/x11/X11Connection.h"

#include <QList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

namespace quorvane::platform {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name),
                              nullptr),
        &free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

} // namespace

void X11PanelWindow::prepareToShow(quint64 window, Kind kind)
{
    const X11Connection x11 = X11Connection::ofApplication();
    if (!x11.isValid() || window == 0)
        return;
    xcb_connection_t* connection = x11.connection;
    const auto id = xcb_window_t(window);
    const xcb_atom_t atomType = XCB_ATOM_ATOM;

    // In order of preference: a window manager that knows no notifications takes the next one.
    QList<xcb_atom_t> types;
    if (kind == Kind::notification)
        types.append(atom(connection, "_NET_WM_WINDOW_TYPE_NOTIFICATION"));
    types.append(atom(connection, "_NET_WM_WINDOW_TYPE_UTILITY"));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_WINDOW_TYPE"),
                        atomType, 32, quint32(types.size()), types.constData());

    // Added to the states already there (Qt writes "above" itself when it maps the window).
    const xcb_atom_t stateAtom = atom(connection, "_NET_WM_STATE");
    QList<xcb_atom_t> states;
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, stateAtom, atomType, 0, 1024),
                               nullptr),
        &free);
    if (reply && reply->format == 32 && reply->type == atomType) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        for (int i = 0; i < xcb_get_property_value_length(reply.get()) / 4; ++i)
            states.append(values[i]);
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t wanted = atom(connection, name);
        if (wanted != XCB_ATOM_NONE && !states.contains(wanted))
            states.append(wanted);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, stateAtom, atomType, 32,
                        quint32(states.size()), states.constData());
    xcb_flush(connection);
}

} // namespace quorvane::platform
