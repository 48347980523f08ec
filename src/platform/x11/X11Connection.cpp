#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace quorvane::platform {

X11Connection X11Connection::ofApplication()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!application || !application->connection())
        return {};
    xcb_connection_t* connection = application->connection();
    // The default screen, as Qt chose it from DISPLAY.
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0)
        screenNumber = 0;
    free(host);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0)
        return {};
    return {connection, screens.data->root, screenNumber};
}

} // namespace quorvane::platform
