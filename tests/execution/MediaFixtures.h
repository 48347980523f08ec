#pragma once

// Short clips encoded by the tests themselves with FFmpeg's libraries, and a probe that reads
// back what a conversion wrote.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <optional>

namespace quorvane::test {

struct Clip
{
    enum class Sound
    {
        none,
        aac,
        pcm
    };
    const char* muxer = "mp4"; // "mp4", "mov", "ipod", "matroska"
    bool video = true;
    int width = 320;
    int height = 180;
    int frames = 30;
    int frameRate = 30;
    int clockwiseTurn = 0;    // the display matrix: how the stored frames are turned for display
    long long bitRate = 0;    // 0: constant quality
    Sound sound = Sound::aac; // AAC 44.1 kHz stereo, or 16-bit PCM 44.1 kHz mono
};

// Writes the clip: a moving gradient with a red block in the top-left quarter of the stored
// frames, and a sine tone. Fails the test (qFatal) when it cannot.
void writeClip(const QString& path, const Clip& clip);

struct StreamFacts
{
    QString type; // "video", "audio", "subtitle", "data"
    QString codec;
    int width = 0;
    int height = 0;
    int profile = -1;
    QString colorPrimaries;
    QString colorTransfer;
    QString colorMatrix;
    int sampleRate = 0;
    int channels = 0;
    double frameRate = 0;
    bool hasDisplayMatrix = false;
    int packets = 0;
    QByteArray packetsDigest; // of every packet's bytes, in order
};

struct MediaFacts
{
    QString format;
    QList<StreamFacts> streams;
    bool indexBeforeData = false; // "moov" ahead of "mdat"
    double seconds = 0;

    const StreamFacts* first(const QString& type) const;
};

std::optional<MediaFacts> probeMedia(const QString& path);

// The first video frame, decoded and converted to RGB.
QImage firstVideoFrame(const QString& path);

} // namespace quorvane::test
