#pragma once

// The jobs of the video conversions (not for use elsewhere), run by the media engine on a source
// it opened (MediaSource::run): some of the source's streams written into a new file, each copied
// as it is or decoded, filtered and encoded again.

#include "core/Path.h"
#include "execution/video/AffineTransform.h"

#include <QList>
#include <QSize>

namespace quorvane::media {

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

} // namespace quorvane::media
