#pragma once

#include "app/HotKeys.h"
#include "platform/TemporaryKeys.h"

#include <QHash>

namespace quorvane {

// The toasts' Ctrl+Z and Escape held as global hot keys: Ctrl with the key that types "z" in the
// layout in use when the key is taken (the Z position when no key does), and Escape alone. Main
// thread only.
class GlobalTemporaryKeys final : public platform::TemporaryKeys
{
public:
    explicit GlobalTemporaryKeys(HotKeys& hotKeys);
    ~GlobalTemporaryKeys() override;

    bool grab(Key key, std::function<void()> pressed) override;
    void release(Key key) override;

private:
    HotKeys& m_hotKeys;
    QHash<Key, HotKeys::Registration> m_held;
};

} // namespace quorvane
