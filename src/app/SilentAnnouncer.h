#pragma once

#include "platform/desktop/Announcer.h"

namespace quorvane {

// What the panels say when no screen reader is wired (tests of other flows, a desktop without
// accessibility): nothing.
class SilentAnnouncer final : public platform::Announcer
{
public:
    void announce(const QString&, Priority) override {}

    // One for everyone: it holds nothing.
    static SilentAnnouncer& shared()
    {
        static SilentAnnouncer announcer;
        return announcer;
    }
};

} // namespace quorvane
