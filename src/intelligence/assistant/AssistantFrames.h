#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace quorvane {

// The framing of the assistant socket: each side sends one message per connection, a 4-byte
// big-endian payload length followed by the payload. The decoder is fed the bytes as they arrive,
// in chunks of any size; it refuses a length above its limit before reading the payload, holds no
// more than the bytes it was given, and keeps only the first message: whatever follows it is
// ignored.
class AssistantFrames
{
public:
    static constexpr qsizetype headerSize = 4;

    enum class Error
    {
        oversized, // the header announces more than the limit
        truncated, // the stream ended before the message did
    };

    explicit AssistantFrames(qsizetype maxPayload);

    static QByteArray encode(QByteArrayView payload);

    // Takes the next bytes of the stream. Does nothing once complete or failed.
    void feed(QByteArrayView bytes);
    // The stream has ended: a message not yet complete fails as truncated.
    void finish();

    bool isComplete() const { return m_complete; }
    std::optional<Error> error() const { return m_error; }
    // How many more bytes the message needs (a header's worth while its length is unknown).
    qsizetype missing() const;
    // The message once complete.
    const QByteArray& payload() const { return m_payload; }

private:
    qsizetype m_maxPayload;
    QByteArray m_header;
    std::optional<qsizetype> m_length;
    QByteArray m_payload;
    bool m_complete = false;
    std::optional<Error> m_error;
};

} // namespace quorvane
