/*
 * Wraps QFile so that a stop request surfaces as an ordinary read error, checked before each
 * request that reaches readData.
 */
#include "execution/images/StoppableFile.h"

#include <algorithm>

namespace quorvane {

StoppableFile::StoppableFile(const QString& path, std::stop_token stop)
    : QFile(path)
    , m_stop(std::move(stop))
{
}

qint64 StoppableFile::readInPieces(char* data, qint64 maxSize)
{
    constexpr qint64 piece = qint64(1) << 20;
    qint64 done = 0;
    while (done < maxSize) {
        const qint64 read = this->read(data + done, std::min(maxSize - done, piece));
        // A failed piece drops the count of the earlier ones, though data may already hold their
        // bytes.
        if (read < 0)
            return -1;
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

qint64 StoppableFile::readData(char* data, qint64 maxSize)
{
    if (m_stop.stop_requested())
        return -1;
    return QFile::readData(data, maxSize);
}

} // namespace quorvane
