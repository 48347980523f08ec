#pragma once

#include "platform/GlobalKeys.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace quorvane::test {

// Global keys that a test holds in its hands: it says which combinations other programs hold,
// presses keys, and reads what is held and what was asked, in order.
class FakeGlobalKeys final : public platform::GlobalKeys
{
public:
    struct Combination
    {
        int keyCode = 0;
        int modifiers = 0;
        friend bool operator==(const Combination&, const Combination&) = default;
        friend size_t qHash(const Combination& combination, size_t seed = 0)
        {
            return qHashMulti(seed, combination.keyCode, combination.modifiers);
        }
    };
    struct Attempt
    {
        quint32 id = 0;
        Combination combination;
    };

    explicit FakeGlobalKeys(Capabilities capabilities = {true, true, true, false, true})
        : m_capabilities(capabilities)
    {
    }

    Capabilities capabilities() const override { return m_capabilities; }

    Outcome grab(quint32 id, int keyCode, platform::Shortcut::Modifiers modifiers, const QString&) override
    {
        const Combination combination{keyCode, modifiers.toInt()};
        attempts.append({id, combination});
        if (!m_capabilities.grabsKeys)
            return Outcome::unsupported;
        if (taken.contains(combination) || held.values().contains(combination))
            return Outcome::taken;
        held.insert(id, combination);
        return Outcome::grabbed;
    }

    void release(quint32 id) override { held.remove(id); }

    // Presses a combination: its holder, if any, is told.
    void press(int keyCode, platform::Shortcut::Modifiers modifiers)
    {
        const quint32 id = held.key(Combination{keyCode, modifiers.toInt()}, 0);
        if (id != 0)
            emit activated(id);
    }

    bool isHeld(int keyCode, platform::Shortcut::Modifiers modifiers) const
    {
        return held.values().contains(Combination{keyCode, modifiers.toInt()});
    }

    QSet<Combination> taken;          // held by other programs
    QHash<quint32, Combination> held; // ours, by id
    QList<Attempt> attempts;

private:
    Capabilities m_capabilities;
};

} // namespace quorvane::test
