#pragma once

#include "platform/FileDescriptor.h"

#include <optional>
#include <stop_token>

namespace quorvane::platform {

// A descriptor that becomes readable once a stop token is stopped, for a wait in poll(2) beside other
// descriptors. The callback that wakes it is gone before the descriptor closes (members end in the
// reverse order of their declaration, and a callback running on another thread is waited for): a stop
// that comes late never writes into a descriptor number that another file took meanwhile.
class StopEvent
{
public:
    explicit StopEvent(const std::stop_token& stop);
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    // -1 when the token can never be stopped, or no event could be made (isUsable() then says so).
    int descriptor() const { return m_event.get(); }
    // False when the token can be stopped but no event could be made to wait on it.
    bool isUsable() const { return m_usable; }

private:
    struct Wake
    {
        int event;
        void operator()() const;
    };

    FileDescriptor m_event;
    bool m_usable = true;
    std::optional<std::stop_callback<Wake>> m_wake;
};

} // namespace quorvane::platform
