#pragma once

#include "platform/WindowTranslucency.h"

namespace quorvane::platform {

// On X11, windows are blended while a compositing manager runs: it owns the selection
// `_NET_WM_CM_S<screen number>`. Read on Qt's own connection at each call, so a compositor started
// or ended meanwhile is seen the next time a panel is shown. Off the xcb platform: always available.
class X11WindowTranslucency final : public WindowTranslucency
{
    Q_OBJECT
public:
    using WindowTranslucency::WindowTranslucency;

    bool isAvailable() const override;
};

} // namespace quorvane::platform
