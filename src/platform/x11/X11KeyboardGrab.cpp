#include "platform/x11/X11KeyboardGrab.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace quorvane::platform {

using Clock = std::chrono::steady_clock;

X11KeyboardGrab::X11KeyboardGrab(xcb_connection_t* connection, quint32 root, std::chrono::milliseconds limit,
                                 QObject* parent)
    : QObject(parent)
    , m_connection(connection)
    , m_root(root)
    , m_limit(limit)
{
}

X11KeyboardGrab::~X11KeyboardGrab()
{
    if (m_watcher.joinable()) {
        m_watcher.request_stop();
        m_watcher.join();
    }
    release();
}

bool X11KeyboardGrab::take(quint32 time)
{
    if (!m_watcher.joinable())
        m_watcher = std::jthread([this](std::stop_token stop) { watch(stop); });
    const std::lock_guard lock(m_mutex);
    std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&free)> reply(
        xcb_grab_keyboard_reply(m_connection,
                                xcb_grab_keyboard(m_connection, 0, m_root, time ? time : XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr),
        &free);
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
        return false;
    m_deadline = Clock::now() + m_limit;
    m_changed.notify_all();
    return true;
}

bool X11KeyboardGrab::renew()
{
    const std::lock_guard lock(m_mutex);
    if (!m_deadline)
        return false;
    // Only ever later: the watcher, woken at the deadline it knew, waits on for this one.
    m_deadline = Clock::now() + m_limit;
    return true;
}

void X11KeyboardGrab::release()
{
    const std::lock_guard lock(m_mutex);
    if (m_deadline)
        ungrab();
}

bool X11KeyboardGrab::isHeld() const
{
    const std::lock_guard lock(m_mutex);
    return m_deadline.has_value();
}

void X11KeyboardGrab::ungrab()
{
    m_deadline.reset();
    xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

void X11KeyboardGrab::watch(std::stop_token stop)
{
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        if (!m_deadline) {
            m_changed.wait(lock, stop, [this] { return m_deadline.has_value(); });
            continue;
        }
        if (const Clock::time_point deadline = *m_deadline; Clock::now() < deadline) {
            // Woken only to be stopped: a grab taken or renewed moves the deadline later.
            m_changed.wait_until(lock, stop, deadline, [] { return false; });
            continue;
        }
        ungrab();
        lock.unlock();
        emit lapsed();
        lock.lock();
    }
}

} // namespace quorvane::platform
