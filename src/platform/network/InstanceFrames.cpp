#include "platform/network/InstanceFrames.h"

#include <QtEndian>

namespace quorvane::platform {

InstanceFrames::InstanceFrames(int maxFrames, qsizetype maxBytes)
    : m_maxFrames(maxFrames)
    , m_maxBytes(maxBytes)
{
}

QByteArray InstanceFrames::encode(const QList<QByteArray>& payloads)
{
    QByteArray bytes;
    qsizetype size = headerSize;
    for (const QByteArray& payload : payloads)
        size += headerSize + payload.size();
    bytes.reserve(size);
    const auto appendHeader = [&bytes](quint32 length) {
        char header[headerSize];
        qToBigEndian(length, header);
        bytes.append(header, headerSize);
    };
    for (const QByteArray& payload : payloads) {
        Q_ASSERT(!payload.isEmpty() && payload.size() <= maxPayload);
        appendHeader(quint32(payload.size()));
        bytes.append(payload);
    }
    appendHeader(0);
    return bytes;
}

void InstanceFrames::feed(QByteArrayView bytes)
{
    if (m_error || bytes.isEmpty())
        return;
    if (m_complete) {
        fail(Error::trailingData);
        return;
    }
    m_pending.append(bytes.data(), bytes.size());
    qsizetype offset = 0;
    while (m_pending.size() - offset >= headerSize) {
        const quint32 length = qFromBigEndian<quint32>(m_pending.constData() + offset);
        if (length > quint32(maxPayload)) {
            fail(Error::oversizedFrame);
            return;
        }
        if (length != 0 && m_payloads.size() >= m_maxFrames) {
            fail(Error::tooManyFrames);
            return;
        }
        if (m_received + headerSize + qsizetype(length) > m_maxBytes) {
            fail(Error::tooManyBytes);
            return;
        }
        if (m_pending.size() - offset - headerSize < qsizetype(length))
            break;
        m_received += headerSize + length;
        offset += headerSize;
        if (length == 0) {
            m_complete = true;
            if (offset != m_pending.size())
                fail(Error::trailingData);
            m_pending.clear();
            return;
        }
        m_payloads.append(m_pending.mid(offset, length));
        offset += length;
    }
    m_pending.remove(0, offset);
}

void InstanceFrames::finish()
{
    if (!m_complete && !m_error)
        fail(Error::truncated);
}

QString InstanceFrames::describe(Error error)
{
    switch (error) {
    case Error::oversizedFrame:
        return QStringLiteral("trame trop grande");
    case Error::tooManyFrames:
        return QStringLiteral("trop de trames");
    case Error::tooManyBytes:
        return QStringLiteral("message trop long");
    case Error::trailingData:
        return QStringLiteral("octets après la fin du message");
    case Error::truncated:
        return QStringLiteral("message interrompu");
    }
    return {};
}

void InstanceFrames::fail(Error error)
{
    m_error = error;
    m_pending.clear();
    m_payloads.clear();
}

} // namespace quorvane::platform
