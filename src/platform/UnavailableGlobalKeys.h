#pragma once

#include "platform/GlobalKeys.h"

namespace quorvane::platform {

// Where neither the X server nor a desktop portal lends keys: every grab is refused, and the
// settings tell the user to bind `quorvane --rosace` and `quorvane --chercher` in the desktop's
// own shortcut settings.
class UnavailableGlobalKeys final : public GlobalKeys
{
    Q_OBJECT
public:
    using GlobalKeys::GlobalKeys;

    Capabilities capabilities() const override { return {}; }
    Outcome grab(quint32, int, Shortcut::Modifiers, const QString&) override { return Outcome::unsupported; }
    void release(quint32) override {}
};

} // namespace quorvane::platform
