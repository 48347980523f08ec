#pragma once

#include "platform/TemporaryKeys.h"

#include <QList>
#include <QMap>

namespace quorvane::test {

// Temporary keys that are only recorded: which are held, every grab and release in order, and a
// press the test makes by hand. `refuse` makes the next grabs fail as a key held elsewhere would.
class RecordingTemporaryKeys final : public platform::TemporaryKeys
{
public:
    bool grab(Key key, std::function<void()> pressed) override
    {
        events.append({key, true});
        if (refuse)
            return false;
        m_held.insert(key, std::move(pressed));
        return true;
    }
    void release(Key key) override
    {
        if (m_held.remove(key))
            events.append({key, false});
    }

    bool isHeld(Key key) const { return m_held.contains(key); }
    // Presses a held key; false when it is not held.
    bool press(Key key)
    {
        const auto found = m_held.constFind(key);
        if (found == m_held.constEnd())
            return false;
        // A copy: the handler may release its own key.
        const std::function<void()> pressed = *found;
        pressed();
        return true;
    }

    struct Event
    {
        Key key;
        bool grabbed; // false: released
        friend bool operator==(const Event&, const Event&) = default;
    };
    QList<Event> events;
    bool refuse = false;

private:
    QMap<Key, std::function<void()>> m_held;
};

} // namespace quorvane::test
