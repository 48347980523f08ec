#pragma once

#include "HeldDecoder.h"

#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane::test {

// Every decoder process below `ancestor` (a service) that takes one of the files, held
// (HeldDecoder) from the moment it is seen, for as long as this lives. What a decoder held here was
// asked can never be answered: a service that went on with work it should have dropped, reading
// one of those files, waits for good.
class HeldDecoders
{
public:
    HeldDecoders(QStringList files, qint64 ancestor);
    // Stops looking, and lets every decoder held go on.
    ~HeldDecoders();
    HeldDecoders(const HeldDecoders&) = delete;
    HeldDecoders& operator=(const HeldDecoders&) = delete;

    // Waits up to `limit` until one decoder is held; false when none was.
    bool waitForOne(std::chrono::milliseconds limit = std::chrono::seconds(60));
    // The decoders held so far.
    int count();
    // Whether every decoder held so far has ended (ended by its service: none is let go here).
    bool allGone();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<HeldDecoder> m_held;
    std::jthread m_looking;
};

} // namespace quorvane::test
