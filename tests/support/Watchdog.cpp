#include "Watchdog.h"

#include <QtGlobal>

namespace quorvane::test {

Watchdog::Watchdog(std::chrono::seconds limit, const char* what)
    : m_thread([this, limit, what] {
        std::unique_lock lock(m_mutex);
        if (!m_finished.wait_for(lock, limit, [this] { return m_done; }))
            qFatal("%s: still waiting after %lld seconds", what, static_cast<long long>(limit.count()));
    })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_finished.notify_one();
    m_thread.join();
}

} // namespace quorvane::test
