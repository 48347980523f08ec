#include "app/HotKeys.h"

#include "platform/GlobalKeys.h"
#include "platform/KeyboardLayout.h"

namespace quorvane {

HotKeys::HotKeys(platform::GlobalKeys& keys, const platform::KeyboardLayout* layout, QObject* parent)
    : QObject(parent)
    , m_keys(keys)
    , m_layout(layout)
{
    connect(&m_keys, &platform::GlobalKeys::activated, this, &HotKeys::dispatch);
}

std::optional<HotKeys::Registration> HotKeys::registerKey(int keyCode,
                                                          platform::Shortcut::Modifiers modifiers,
                                                          std::function<void()> handler,
                                                          const QString& description)
{
    // Past the last number nothing more is granted, rather than reuse one.
    if (m_nextId == 0)
        return std::nullopt;
    const quint32 id = m_nextId++;
    if (m_keys.grab(id, keyCode, modifiers, description) != platform::GlobalKeys::Outcome::grabbed)
        return std::nullopt;
    m_handlers.insert(id, std::move(handler));
    return Registration{id};
}

void HotKeys::unregister(const Registration& registration)
{
    m_keys.release(registration.id);
    m_handlers.remove(registration.id);
}

void HotKeys::dispatch(quint32 id)
{
    const auto handler = m_handlers.constFind(id);
    if (handler == m_handlers.cend())
        return;
    // A copy: the action may release its own key.
    const std::function<void()> action = *handler;
    action();
}

std::optional<int> HotKeys::keyCode(const QString& character) const
{
    if (!m_layout)
        return std::nullopt;
    const QHash<int, QString> typed = m_layout->typedCharacters();
    for (int code = 0; code <= 127; ++code) {
        const auto found = typed.constFind(code);
        if (found != typed.cend() && found->toLower() == character)
            return code;
    }
    return std::nullopt;
}

} // namespace quorvane
