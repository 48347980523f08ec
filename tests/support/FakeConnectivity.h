#pragma once

#include "platform/Connectivity.h"

#include <atomic>

namespace quorvane::test {

// Connectivity that a test sets by hand; online until told otherwise.
class FakeConnectivity final : public platform::Connectivity
{
public:
    using Connectivity::Connectivity;

    bool isOnline() const override { return m_online; }

    void setOnline(bool online)
    {
        if (m_online.exchange(online) != online)
            emit onlineChanged(online);
    }

private:
    std::atomic<bool> m_online{true};
};

} // namespace quorvane::test
