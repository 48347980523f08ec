#pragma once

#include <QtGlobal>

struct xcb_connection_t;

namespace quorvane::platform {

// Qt's own connection to the X server and the root window of its screen, for the services that
// need the X server itself. Events on that connection reach native event filters.
struct X11Connection
{
    xcb_connection_t* connection = nullptr;
    quint32 root = 0;
    int screenNumber = 0; // of the root window, as in DISPLAY

    // None unless the application runs on the xcb platform.
    static X11Connection ofApplication();
    bool isValid() const { return connection != nullptr && root != 0; }
};

} // namespace quorvane::platform
