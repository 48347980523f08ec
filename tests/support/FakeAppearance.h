#pragma once

#include "platform/desktop/Appearance.h"

namespace quorvane::test {

// An appearance that a test sets by hand. Install it before building views.
class FakeAppearance final : public platform::Appearance
{
public:
    using Appearance::Appearance;

    void set(const Settings& settings) { setSettings(settings); }
    void setScheme(platform::ColorScheme scheme)
    {
        Settings next = settings();
        next.colorScheme = scheme;
        setSettings(next);
    }
    void setIncreasedContrast(bool on)
    {
        Settings next = settings();
        next.increasedContrast = on;
        setSettings(next);
    }
    void setReduceMotion(bool on)
    {
        Settings next = settings();
        next.reduceMotion = on;
        setSettings(next);
    }
};

} // namespace quorvane::test
