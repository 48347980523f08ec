#pragma once

#include <functional>

namespace quorvane {

// The means to open the main window from code that is not a view: opens the one main window
// ("principale"), or brings it to the front when it is open.
struct OpenMainWindow
{
    std::function<void()> openWindow;
};

} // namespace quorvane
