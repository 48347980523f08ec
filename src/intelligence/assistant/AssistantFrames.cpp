/*
 * Puts a length header before a message and takes the message out of a stream again. feed()
 * collects the header, then the payload, and keeps its place between calls until the message is
 * complete or an error is set; both states are final. A reader asks missing() how much to read and
 * calls finish() when the stream ends.
 */
#include "intelligence/assistant/AssistantFrames.h"

#include <QtEndian>
#include <algorithm>

namespace quorvane {

AssistantFrames::AssistantFrames(qsizetype maxPayload)
    : m_maxPayload(maxPayload)
{
}

QByteArray AssistantFrames::encode(QByteArrayView payload)
{
    QByteArray bytes(headerSize, Qt::Uninitialized);
    qToBigEndian(quint32(payload.size()), bytes.data());
    bytes.append(payload.data(), payload.size());
    return bytes;
}

void AssistantFrames::feed(QByteArrayView bytes)
{
    while (!m_complete && !m_error && !bytes.isEmpty()) {
        if (!m_length) {
            // A header may come in pieces: after 3 bytes, only 1 more is taken here.
            const qsizetype take = std::min(headerSize - m_header.size(), bytes.size());
            m_header.append(bytes.first(take));
            bytes = bytes.sliced(take);
            if (m_header.size() < headerSize)
                return;
            const quint32 length = qFromBigEndian<quint32>(m_header.constData());
            if (qsizetype(length) > m_maxPayload) {
                m_error = Error::oversized;
                return;
            }
            // The buffer grows with what arrives, never by what the header announces.
            m_length = length;
        }
        // An empty message completes here, in the pass that read its header, as no further bytes
        // would follow.
        const qsizetype take = std::min(*m_length - m_payload.size(), bytes.size());
        m_payload.append(bytes.first(take));
        bytes = bytes.sliced(take);
        m_complete = m_payload.size() == *m_length;
    }
}

void AssistantFrames::finish()
{
    if (!m_complete && !m_error)
        m_error = Error::truncated;
}

qsizetype AssistantFrames::missing() const
{
    if (m_complete || m_error)
        return 0;
    if (!m_length)
        return headerSize - m_header.size();
    return *m_length - m_payload.size();
}

} // namespace quorvane
