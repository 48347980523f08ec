#pragma once

#include <QObject>
#include <functional>
#include <mutex>

namespace quorvane {

// The way back from background work to the main thread. Work posted from any thread runs on the
// receiver's thread, queued; once the owner detaches the relay (when it goes, under the lock), work
// is either already queued to the living receiver (and dropped by Qt if the receiver goes before it
// is delivered) or not queued at all. Shared between the owner and its tasks.
class MainThreadRelay
{
public:
    explicit MainThreadRelay(QObject* receiver)
        : m_receiver(receiver)
    {
    }

    void post(std::function<void()> work)
    {
        const std::lock_guard lock(m_mutex);
        if (!m_receiver)
            return;
        QMetaObject::invokeMethod(m_receiver, std::move(work), Qt::QueuedConnection);
    }

    void detach()
    {
        const std::lock_guard lock(m_mutex);
        m_receiver = nullptr;
    }

private:
    std::mutex m_mutex;
    QObject* m_receiver;
};

} // namespace quorvane
