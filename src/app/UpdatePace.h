#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace quorvane {

// Keeps an update that many events ask for (a download's progress, many times a second) to at most
// one per interval: asked while the last one is recent, it runs once when the interval is over,
// whatever the number of asks meanwhile. Main thread.
class UpdatePace final : public QObject
{
public:
    UpdatePace(std::chrono::milliseconds interval, std::function<void()> update, QObject* parent = nullptr);

    // Runs the update now, or once at the end of the interval when the last one is recent.
    void request();
    // Runs the update now, whatever ran before (a waiting one is then dropped).
    void now();

private:
    const std::chrono::milliseconds m_interval;
    const std::function<void()> m_update;
    QElapsedTimer m_last;
    QTimer m_waiting;
};

} // namespace quorvane
