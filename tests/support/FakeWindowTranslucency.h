#pragma once

#include "platform/WindowTranslucency.h"

namespace quorvane::test {

// Translucency switched by hand; each switch signals.
class FakeWindowTranslucency final : public platform::WindowTranslucency
{
    Q_OBJECT
public:
    explicit FakeWindowTranslucency(bool available)
        : m_available(available)
    {
    }

    bool isAvailable() const override { return m_available; }
    void setAvailable(bool available)
    {
        m_available = available;
        emit changed();
    }

private:
    bool m_available;
};

} // namespace quorvane::test
