#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane::platform {

// The framing of what two instances of the application say to each other over their local socket.
// A message is a run of frames, each a 4-byte big-endian payload length followed by the payload,
// ended by an empty frame. The decoder is fed the bytes as they arrive, in chunks of any size, and
// never holds more than its limits allow: a length above the payload limit, a frame beyond the
// frame limit or a message beyond the byte limit fails it at once, before the payload is read.
class InstanceFrames
{
public:
    static constexpr qsizetype maxPayload = 64 * 1024;
    static constexpr qsizetype headerSize = 4;

    enum class Error
    {
        oversizedFrame, // a frame announces more than maxPayload bytes
        tooManyFrames,  // more frames than the message may hold
        tooManyBytes,   // the message would exceed its byte limit
        trailingData,   // bytes after the frame that ends the message
        truncated,      // the stream ended before the message did
    };

    // A decoder for one message of at most `maxFrames` non-empty frames and `maxBytes` bytes on the
    // wire (headers included).
    InstanceFrames(int maxFrames, qsizetype maxBytes);

    // The message of the given payloads, each framed, then the empty frame. Payloads must not be
    // empty (an empty one would end the message early) and must fit maxPayload.
    static QByteArray encode(const QList<QByteArray>& payloads);

    // Takes the next bytes of the stream. Does nothing once the decoder has failed.
    void feed(QByteArrayView bytes);
    // The stream has ended: a message not yet complete fails as truncated.
    void finish();

    bool isComplete() const { return m_complete && !m_error; }
    std::optional<Error> error() const { return m_error; }
    // The payloads read so far, the ending empty frame left out.
    const QList<QByteArray>& payloads() const { return m_payloads; }

    // The reason in a log line, in French.
    static QString describe(Error error);

private:
    void fail(Error error);

    int m_maxFrames;
    qsizetype m_maxBytes;
    qsizetype m_received = 0;
    QByteArray m_pending;
    QList<QByteArray> m_payloads;
    bool m_complete = false;
    std::optional<Error> m_error;
};

} // namespace quorvane::platform
