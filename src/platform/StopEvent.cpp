#include "platform/StopEvent.h"

#include <sys/eventfd.h>

namespace quorvane::platform {

void StopEvent::Wake::operator()() const
{
    ::eventfd_write(event, 1);
}

StopEvent::StopEvent(const std::stop_token& stop)
{
    if (!stop.stop_possible())
        return;
    m_event = FileDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!m_event.isValid()) {
        m_usable = false;
        return;
    }
    m_wake.emplace(stop, Wake{m_event.get()});
}

} // namespace quorvane::platform
