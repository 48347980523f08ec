#include "execution/images/StoppableFile.h"

namespace quorvane {

StoppableFile::StoppableFile(const QString& path, std::stop_token stop)
    : QFile(path)
    , m_stop(std::move(stop))
{
}

qint64 StoppableFile::readData(char* data, qint64 maxSize)
{
    if (m_stop.stop_requested())
        return -1;
    return QFile::readData(data, maxSize);
}

} // namespace quorvane
