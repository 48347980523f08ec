#pragma once

#include "execution/ConversionHelpers.h"
#include "execution/video/MediaPipeline.h"
#include "execution/video/MediaStream.h"

#include <QList>
#include <chrono>

namespace quorvane::media {

// A media file opened by the media engine (MediaEngine::open), demuxed and closed with the object.
class MediaSource
{
public:
    virtual ~MediaSource() = default;

    // Its streams, in the file's order: a stream's place is the index a StreamJob names.
    virtual QList<MediaStream> streams() const = 0;
    // The whole file's bit rate, 0 without an estimate.
    virtual long long bitRate() const = 0;
    // How long it plays, 0 when the container does not say.
    virtual std::chrono::microseconds duration() const = 0;
    // Whether the muxer ("mp4", "mov" or "ipod") takes the stream as it is.
    virtual bool muxerAccepts(const char* muxer, int stream) const = 0;

    // Runs the job, asking the stop check every 100 ms. On every outcome but done and outputExists
    // the output file is removed. A job refused with headerRefused may be run again.
    virtual Outcome run(const Job& job, const StopCheck& shouldStop) = 0;
};

} // namespace quorvane::media
