#pragma once

#include <QFile>
#include <stop_token>

namespace quorvane {

// A file whose reads fail once the stop token is triggered, so that an image reader reading through
// it (Qt's PNG, JPEG and TIFF readers take their data a few kilobytes at a time while they decode)
// gives up at its next read instead of decoding the rest of the picture.
class StoppableFile : public QFile
{
public:
    StoppableFile(const QString& path, std::stop_token stop);

    bool isStopped() const { return m_stop.stop_requested(); }
    // Reads up to maxSize bytes into data a megabyte at a time, so that a long read ends soon after
    // the stop: the bytes read (fewer at the end of the file), or -1 on failure or once stopped.
    qint64 readInPieces(char* data, qint64 maxSize);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    std::stop_token m_stop;
};

} // namespace quorvane
