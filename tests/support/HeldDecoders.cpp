#include "HeldDecoders.h"

#include <algorithm>

namespace quorvane::test {

HeldDecoders::HeldDecoders(QStringList files, qint64 ancestor)
    : m_looking([this, files = std::move(files), ancestor](std::stop_token stop) {
        while (!stop.stop_requested()) {
            // Briefly at a time, so that the end of this is seen.
            std::optional<HeldDecoder> held =
                HeldDecoder::hold(files, ancestor, {}, std::chrono::milliseconds(20));
            if (!held)
                continue;
            const std::lock_guard lock(m_mutex);
            m_held.push_back(std::move(*held));
            m_changed.notify_all();
        }
    })
{
}

HeldDecoders::~HeldDecoders()
{
    // The thread ends before the decoders it held are let go, so that none is held after.
    m_looking.request_stop();
    m_looking.join();
}

bool HeldDecoders::waitForOne(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [this] { return !m_held.empty(); });
}

int HeldDecoders::count()
{
    const std::lock_guard lock(m_mutex);
    return int(m_held.size());
}

bool HeldDecoders::allGone()
{
    const std::lock_guard lock(m_mutex);
    return std::all_of(m_held.begin(), m_held.end(), [](const HeldDecoder& held) { return held.isGone(); });
}

} // namespace quorvane::test
