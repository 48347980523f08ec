#pragma once

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <stop_token>

namespace quorvane::platform {

// One end of the socket pair over which a child process works for this program (ChildProcess): frames
// of a 4-byte big-endian length and their payload, a descriptor riding along with a frame when one is
// passed. Both ends use it: the parent over the socket it keeps, the child over its descriptor 3.
// Every wait ends on the other side's end, on its deadline, or at once on a stop.
class Channel
{
public:
    // The child's end of the exchange.
    static constexpr int childEnd = 3;

    enum class Exchange
    {
        done,
        ended, // the other side has gone, or broke the framing
        stopped,
        timedOut,
    };

    explicit Channel(int socket)
        : m_socket(socket)
    {
    }

    int socket() const { return m_socket; }

    // Sends one frame, with `descriptor` when it is not -1.
    Exchange send(QByteArrayView payload, int descriptor = -1,
                  const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                  const std::stop_token& stop = {}) const;

    // Receives one frame of at most `limit` bytes into `payload`; a descriptor that rides along goes to
    // `descriptor` (closed when nullptr, and when more than one comes).
    Exchange receive(QByteArray& payload, qsizetype limit, FileDescriptor* descriptor = nullptr,
                     const QDeadlineTimer& deadline = QDeadlineTimer(QDeadlineTimer::Forever),
                     const std::stop_token& stop = {}) const;

private:
    int m_socket;
};

} // namespace quorvane::platform
