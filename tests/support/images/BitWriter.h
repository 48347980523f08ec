#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace quorvane::test {

// Bits packed least significant first, as GIF's LZW stream and WebP's lossless stream read them.
class BitWriter
{
public:
    void put(int code, int width)
    {
        m_buffer |= quint32(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            m_bytes.append(char(m_buffer & 0xFF));
            m_buffer >>= 8;
            m_count -= 8;
        }
    }
    QByteArray finish()
    {
        if (m_count > 0)
            m_bytes.append(char(m_buffer & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint32 m_buffer = 0;
    int m_count = 0;
};

} // namespace quorvane::test
