#pragma once

#include "platform/Shortcut.h"

#include <QHash>
#include <QObject>
#include <functional>
#include <optional>

namespace quorvane {

namespace platform {
class GlobalKeys;
class KeyboardLayout;
} // namespace platform

// The application's global hot keys: every key it holds, the action each runs, and the numbers
// given to the keys backend. Numbers start at 1 and every attempt takes a new one, granted or
// not, so an old number never reaches a newer key. Main thread only.
class HotKeys final : public QObject
{
    Q_OBJECT
public:
    // One key held.
    struct Registration
    {
        quint32 id = 0;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    // `layout` may be none: no key is then found by its character.
    HotKeys(platform::GlobalKeys& keys, const platform::KeyboardLayout* layout, QObject* parent = nullptr);

    // Asks the backend for the combination; none when it is taken or cannot be had.
    std::optional<Registration> registerKey(int keyCode, platform::Shortcut::Modifiers modifiers,
                                            std::function<void()> handler, const QString& description = {});
    void unregister(const Registration& registration);
    // Runs the action of `id`; an id that holds nothing (released, or never granted) does nothing.
    void dispatch(quint32 id);

    // The key position (0 to 127) whose key types `character` (lower case) without modifiers in the
    // current layout, the lowest when several do; none when no key does.
    std::optional<int> keyCode(const QString& character) const;

    const platform::GlobalKeys& keys() const { return m_keys; }

private:
    platform::GlobalKeys& m_keys;
    const platform::KeyboardLayout* m_layout;
    QHash<quint32, std::function<void()>> m_handlers;
    quint32 m_nextId = 1;
};

} // namespace quorvane
