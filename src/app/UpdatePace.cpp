/*
 * Sends a request straight to the update or to a single-shot timer; both paths end in now(), which
 * restarts the interval.
 */
#include "app/UpdatePace.h"

namespace quorvane {

UpdatePace::UpdatePace(std::chrono::milliseconds interval, std::function<void()> update, QObject* parent)
    : QObject(parent)
    , m_interval(interval)
    , m_update(std::move(update))
{
    m_waiting.setSingleShot(true);
    connect(&m_waiting, &QTimer::timeout, this, &UpdatePace::now);
}

void UpdatePace::request()
{
    if (m_waiting.isActive())
        return;
    // With a 250 ms interval and an update 100 ms ago, the timer waits 150 ms. Before any update,
    // the interval counts as over.
    const auto since = std::chrono::milliseconds(m_last.isValid() ? m_last.elapsed() : m_interval.count());
    if (since >= m_interval)
        now();
    else
        m_waiting.start(m_interval - since);
}

void UpdatePace::now()
{
    m_waiting.stop();
    m_last.start();
    m_update();
}

} // namespace quorvane
