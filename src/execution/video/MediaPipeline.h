#pragma once

// The machinery under the video conversions (not for use elsewhere): one source opened with
// libavformat, and a job that writes some of its streams into a new file, each stream copied as
// it is or decoded, filtered and encoded again.

#include "core/Path.h"
#include "execution/ConversionHelpers.h"
#include "execution/video/AffineTransform.h"
#include "platform/RegularFile.h"

#include <QList>
#include <QSize>
#include <memory>

struct AVFormatContext;
struct AVIOContext;

namespace quorvane::media {

// The source, demuxed. Closed with the object.
class InputFile
{
public:
    // None when the file cannot be opened or its streams cannot be read. Only a regular file is
    // opened (platform::RegularFile), and libavformat reads it through that descriptor.
    static std::unique_ptr<InputFile> open(const Path& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    AVFormatContext* context() const { return m_context; }

private:
    InputFile(platform::RegularFile file, AVIOContext* io)
        : m_file(std::move(file))
        , m_io(io)
    {
    }
    platform::RegularFile m_file;
    AVIOContext* m_io;
    AVFormatContext* m_context = nullptr;
};

struct VideoEncoding
{
    QSize size;            // the output frames' size, after turning
    AffineTransform turn;  // a quarter-turn (with or without mirror) applied to the frames
    int frameRate = 0;     // a constant output rate; 0 keeps the source's frame timing
    long long bitRate = 0; // an average bit rate; 0 encodes at constantRate instead
    int constantRate = 18; // x264's constant rate factor when there is no bit rate
    const char* profile = "high";
    bool convertToBT709 = false; // convert to and tag BT.709 colour; else keep the source's tags
};

struct AudioEncoding
{
    int sampleRate = 48000;
    int channels = 2;
    long long bitRate = 192000;
};

struct StreamJob
{
    enum class Mode
    {
        copy,
        encodeVideo,
        encodeAudio
    };
    int input = -1;
    Mode mode = Mode::copy;
    VideoEncoding video;
    AudioEncoding audio;
};

struct Job
{
    Path output;
    const char* muxer = "mp4"; // "mp4", "mov" or "ipod" (M4A)
    bool fastStart = false;    // the index at the front of the file
    QList<StreamJob> streams;
};

enum class Outcome
{
    done,
    outputExists,  // something already stands at the output path (left untouched)
    headerRefused, // the muxer refused the streams before anything was written
    stopped,       // the stop check answered true
    failed,        // anything else: unreadable data, an encoder or the file system failing
};

// Runs the job, asking the stop check every 100 ms. On every outcome but done and outputExists
// the output file is removed.
Outcome run(const InputFile& input, const Job& job, const StopCheck& shouldStop);

// Whether the muxer takes the stream as it is.
bool muxerAccepts(const char* muxer, const InputFile& input, int stream);

} // namespace quorvane::media
