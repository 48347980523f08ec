#pragma once

#include <memory>
#include <stop_token>

namespace quorvane {

// The handle of a piece of background work that a newer request may supersede: cancelling asks the
// work to stop (it checks `token()` and publishes nothing once stopped); it never waits for it.
// Copies share the request, and two handles are equal when they are handles of the same work.
class Task
{
public:
    Task()
        : m_source(std::make_shared<std::stop_source>())
    {
    }

    void cancel() const { m_source->request_stop(); }
    bool isCancelled() const { return m_source->stop_requested(); }
    std::stop_token token() const { return m_source->get_token(); }

    friend bool operator==(const Task& a, const Task& b) { return a.m_source == b.m_source; }

private:
    std::shared_ptr<std::stop_source> m_source;
};

} // namespace quorvane
