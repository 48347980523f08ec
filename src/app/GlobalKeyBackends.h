#pragma once

#include "app/ShellBackends.h"
#include "platform/BackendChoice.h"

#include <memory>

namespace quorvane {

namespace platform {
class ActiveWindowWatcher;
class GlobalKeys;
class KeyboardLayout;
class PanelWindows;
} // namespace platform

// The global keys, the keyboard layout and the active-window watcher of the chosen hot-key backend,
// and on X11 the panels' windows (which hold the keys typed after a global key for the panel it
// opens), made once at start and kept for the life of the application.
class GlobalKeyBackends
{
public:
    explicit GlobalKeyBackends(platform::BackendChoice::HotKeys choice);
    ~GlobalKeyBackends();

    // Hands them to the coordinator's backends.
    void fill(ShellBackends& backends) const;

private:
    std::unique_ptr<platform::PanelWindows> m_panelWindows; // before the keys, which hand it keys
    std::unique_ptr<platform::GlobalKeys> m_keys;
    std::unique_ptr<platform::KeyboardLayout> m_layout;
    std::unique_ptr<platform::ActiveWindowWatcher> m_activeWindows;
};

} // namespace quorvane
