#include "platform/x11/X11WindowTranslucency.h"

#include "platform/x11/X11Connection.h"

#include <QByteArray>
#include <cstdlib>
#include <xcb/xcb.h>

namespace quorvane::platform {

bool X11WindowTranslucency::isAvailable() const
{
    const X11Connection x11 = X11Connection::ofApplication();
    if (!x11.isValid())
        return true;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11.screenNumber);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        x11.connection, xcb_intern_atom(x11.connection, 1, name.size(), name.constData()), nullptr);
    if (!atom)
        return false;
    // An atom nobody made yet: no compositor ever claimed it.
    const xcb_atom_t selection = atom->atom;
    free(atom);
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        x11.connection, xcb_get_selection_owner(x11.connection, selection), nullptr);
    const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return owned;
}

} // namespace quorvane::platform
