#include "app/GlobalTemporaryKeys.h"

#include "platform/GlobalKeys.h"
#include "platform/KeyCode.h"

namespace quorvane {

using platform::Shortcut;

GlobalTemporaryKeys::GlobalTemporaryKeys(HotKeys& hotKeys)
    : m_hotKeys(hotKeys)
{
}

GlobalTemporaryKeys::~GlobalTemporaryKeys()
{
    for (const HotKeys::Registration& registration : std::as_const(m_held))
        m_hotKeys.unregister(registration);
}

bool GlobalTemporaryKeys::grab(Key key, std::function<void()> pressed)
{
    release(key);
    // Where each key would ask the user first, the toasts show without their key.
    if (!m_hotKeys.keys().capabilities().temporaryKeys)
        return false;
    const std::optional<HotKeys::Registration> registration =
        key == Key::undo
            ? m_hotKeys.registerKey(m_hotKeys.keyCode(QStringLiteral("z")).value_or(platform::KeyCode::z),
                                    Shortcut::control, std::move(pressed))
            : m_hotKeys.registerKey(platform::KeyCode::escape, {}, std::move(pressed));
    if (!registration)
        return false;
    m_held.insert(key, *registration);
    return true;
}

void GlobalTemporaryKeys::release(Key key)
{
    const auto held = m_held.constFind(key);
    if (held == m_held.cend())
        return;
    m_hotKeys.unregister(*held);
    m_held.erase(held);
}

} // namespace quorvane
