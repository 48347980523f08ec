#pragma once

#include "core/Path.h"
#include "execution/video/MediaSource.h"
#include "platform/RegularFile.h"

#include <memory>

struct AVFormatContext;
struct AVIOContext;

namespace quorvane::media {

// A source demuxed by libavformat, which reads the regular file through its descriptor.
class FfmpegSource : public MediaSource
{
public:
    // None when the file is not a regular file, cannot be opened or its streams cannot be read.
    static std::unique_ptr<FfmpegSource> open(const Path& path);
    ~FfmpegSource() override;
    FfmpegSource(const FfmpegSource&) = delete;
    FfmpegSource& operator=(const FfmpegSource&) = delete;

    QList<MediaStream> streams() const override;
    long long bitRate() const override;
    std::chrono::microseconds duration() const override;
    bool muxerAccepts(const char* muxer, int stream) const override;
    Outcome run(const Job& job, const StopCheck& shouldStop) override;

private:
    FfmpegSource(platform::RegularFile file, AVIOContext* io)
        : m_file(std::move(file))
        , m_io(io)
    {
    }
    platform::RegularFile m_file;
    AVIOContext* m_io;
    AVFormatContext* m_context = nullptr;
    QList<MediaStream> m_streams;
};

} // namespace quorvane::media
