#include "app/GlobalKeyBackends.h"

#include "platform/UnavailableGlobalKeys.h"
#include "platform/desktop/PortalGlobalKeys.h"
#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11GlobalKeys.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11PanelWindows.h"

namespace quorvane {

GlobalKeyBackends::GlobalKeyBackends(platform::BackendChoice::HotKeys choice)
{
    switch (choice) {
    case platform::BackendChoice::HotKeys::x11Grab: {
        auto panelWindows = std::make_unique<platform::X11PanelWindows>();
        auto keys = std::make_unique<platform::X11GlobalKeys>();
        keys->setHandOver(panelWindows.get());
        m_panelWindows = std::move(panelWindows);
        m_keys = std::move(keys);
        m_layout = std::make_unique<platform::X11KeyboardLayout>();
        m_activeWindows = std::make_unique<platform::X11ActiveWindowWatcher>();
        return;
    }
    case platform::BackendChoice::HotKeys::portal:
        m_keys = std::make_unique<platform::PortalGlobalKeys>(QDBusConnection::sessionBus());
        return;
    case platform::BackendChoice::HotKeys::unavailable:
        m_keys = std::make_unique<platform::UnavailableGlobalKeys>();
        return;
    }
}

GlobalKeyBackends::~GlobalKeyBackends() = default;

void GlobalKeyBackends::fill(ShellBackends& backends) const
{
    backends.globalKeys = m_keys.get();
    backends.keyboardLayout = m_layout.get();
    backends.activeWindows = m_activeWindows.get();
    backends.panelWindows = m_panelWindows.get();
}

} // namespace quorvane
