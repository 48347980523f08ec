/*
 * Turns a source file into a Job, a list of streams to copy or encode, and has the media engine
 * run it at the temporary path. The extension picks the route: the sound alone, a movie whose
 * streams are copied where possible, or a reduction to one video and at most one audio stream. The
 * engine must have opened the source first, since the jobs are built from what the source says of
 * its streams. Outcomes come back as values and leave as FileFailure exceptions, so a normal
 * return means the output was written.
 */
#include "execution/video/VideoConversion.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/video/MediaEngine.h"
#include "execution/video/VideoFacts.h"
#include "execution/video/VideoPresets.h"

namespace quorvane {

namespace {

using media::Job;
using media::MediaSource;
using media::MediaStream;
using media::Outcome;
using media::StreamJob;

media::AudioEncoding reductionAudio()
{
    return {videopresets::audioSampleRate, videopresets::audioChannels, videopresets::audioBitRate};
}

// Clearing the lowest bit rounds an odd side down: 1921 × 1081 becomes 1920 × 1080, and a side of
// 1 becomes 0, which the floor raises to 2. The frame rate and bit rate keep their zero defaults,
// so the source's timing is kept and the constant rate governs quality.
media::VideoEncoding highestQualityVideo(const MediaStream& stream)
{
    media::VideoEncoding video;
    // H.264 wants even sides in 4:2:0.
    video.size =
        QSize(std::max(2, stream.codedSize.width() & ~1), std::max(2, stream.codedSize.height() & ~1));
    video.constantRate = videopresets::highestQualityConstantRate;
    video.profile = videopresets::highestQualityProfile;
    return video;
}

// Subtitles get false here too, so exportJob has to deal with them before asking.
bool isKeptForExport(const MediaStream& stream)
{
    if (stream.kind == MediaStream::Kind::video)
        return !stream.coverPicture;
    return stream.kind == MediaStream::Kind::audio;
}

// The export's jobs: every kept stream copied when the container takes them all; otherwise the
// highest-quality job, which copies what the container takes and encodes the rest (or, when
// `encodeAll`, every video and audio stream: for a container that refused the copies).
std::optional<Job> exportJob(const MediaSource& input, const Path& temporary, const char* muxer,
                             bool fastStart, bool encodeAll, bool* allCopied)
{
    Job job{temporary, muxer, fastStart, {}};
    *allCopied = true;
    // A job names its input by the place in this list, so the loop index has to stay the list's
    // own, skipped streams included.
    const QList<MediaStream> streams = input.streams();
    for (int i = 0; i < streams.size(); ++i) {
        const MediaStream& stream = streams[i];
        const bool accepted = input.muxerAccepts(muxer, i);
        // A subtitle is copied or dropped, never encoded. Dropping one leaves allCopied true, so
        // it does not rule out the second attempt in exportMovie.
        if (stream.kind == MediaStream::Kind::subtitle) {
            if (accepted && !encodeAll)
                job.streams.append(StreamJob{i, StreamJob::Mode::copy, {}, {}});
            continue;
        }
        if (!isKeptForExport(stream))
            continue;
        if (accepted && !encodeAll) {
            job.streams.append(StreamJob{i, StreamJob::Mode::copy, {}, {}});
            continue;
        }
        *allCopied = false;
        if (stream.kind == MediaStream::Kind::video) {
            job.streams.append(StreamJob{i, StreamJob::Mode::encodeVideo, highestQualityVideo(stream), {}});
        } else {
            media::AudioEncoding audio = reductionAudio();
            // Only the bit rate differs from the reduction's sound: 256 kbit/s in place of 192, at
            // the same 48 kHz stereo.
            audio.bitRate = videopresets::highestQualityAudioBitRate;
            job.streams.append(StreamJob{i, StreamJob::Mode::encodeAudio, {}, audio});
        }
    }
    if (job.streams.isEmpty())
        return std::nullopt;
    return job;
}

// A refused header counts here as a plain failure, so a caller that wants to try again must look
// for it first. The given reason serves only the last two cases; a stop and an occupied output
// path have their own.
void throwForOutcome(Outcome outcome, FailureReason failure)
{
    switch (outcome) {
    case Outcome::done:
        return;
    case Outcome::outputExists:
        throw FileFailure(FailureReason::Kind::destinationExists);
    case Outcome::stopped:
        throw FileFailure(FailureReason::Kind::stopped);
    case Outcome::headerRefused:
    case Outcome::failed:
        throw FileFailure(failure);
    }
}

// Takes the first audio stream and returns from inside the loop, so later ones are ignored.
// Copying needs both AAC and the muxer's consent; an AAC stream the muxer declines is encoded like
// any other sound.
void exportSound(MediaSource& input, const Path& temporary, const StopCheck& shouldStop)
{
    const FailureReason failed = FailureReason::other(FailureReason::videoExportFailed);
    const QList<MediaStream> streams = input.streams();
    for (int i = 0; i < streams.size(); ++i) {
        if (streams[i].kind != MediaStream::Kind::audio)
            continue;
        const bool copy = streams[i].aac && input.muxerAccepts("ipod", i);
        Job job{temporary, "ipod", false, {}};
        job.streams.append(copy ? StreamJob{i, StreamJob::Mode::copy, {}, {}}
                                : StreamJob{i, StreamJob::Mode::encodeAudio, {}, reductionAudio()});
        throwForOutcome(input.run(job, shouldStop), failed);
        return;
    }
    throw FileFailure(failed); // nothing to extract
}

void exportMovie(MediaSource& input, const Path& temporary, const char* muxer, bool fastStart,
                 const StopCheck& shouldStop)
{
    const FailureReason failed = FailureReason::other(FailureReason::videoExportFailed);
    bool allCopied = false;
    const auto job = exportJob(input, temporary, muxer, fastStart, false, &allCopied);
    if (!job)
        throw FileFailure(failed);
    const Outcome outcome = input.run(*job, shouldStop);
    // Only a job made purely of copies is worth a second attempt, as encoding is what the retry
    // changes. The same temporary path can be used again because the refused run removed its
    // output. The second job leaves subtitles out.
    if (outcome == Outcome::headerRefused && allCopied) {
        // The container's writer refused streams it claims to take: encode them all instead.
        const auto encoded = exportJob(input, temporary, muxer, fastStart, true, &allCopied);
        if (!encoded)
            throw FileFailure(failed);
        throwForOutcome(input.run(*encoded, shouldStop), failed);
        return;
    }
    throwForOutcome(outcome, failed);
}

// The input may be null, when the source could not be opened; it then fails with the same reason
// as a source without usable video.
void compressOpened(MediaSource* input, const Path& temporary, int maxPixelSide, const StopCheck& shouldStop,
                    FailureReason failure)
{
    const auto facts = input ? media::factsOf(*input) : std::nullopt;
    if (!facts)
        throw FileFailure(failure);

    media::VideoEncoding video;
    // The turn comes before the size because a quarter-turn swaps the sides: 1920 × 1080 turned
    // and limited to 1280 gives 720 × 1280. The frames are turned while encoding, so the size must
    // be that of the turned picture.
    video.turn = facts->transform.nearestQuarterTurn();
    video.size = reducedVideoSize(video.turn.appliedTo(facts->naturalSize), maxPixelSide);
    video.frameRate = reducedFrameRate(facts->frameRate);
    video.bitRate = reducedBitRate(facts->bitRate);
    video.profile = videopresets::reductionProfile;
    video.convertToBT709 = true;

    Job job{temporary, "mp4", true, {}};
    // Only these two streams are named, so subtitles and further audio tracks do not reach the
    // reduced file.
    job.streams.append(StreamJob{facts->videoStream, StreamJob::Mode::encodeVideo, video, {}});
    if (facts->audioStream) {
        job.streams.append(
            facts->audioIsAAC
                ? StreamJob{*facts->audioStream, StreamJob::Mode::copy, {}, {}}
                : StreamJob{*facts->audioStream, StreamJob::Mode::encodeAudio, {}, reductionAudio()});
    }
    throwForOutcome(input->run(job, shouldStop), failure);
}

// The engine that carries FFmpeg; throws other(noVideoExporter) when its plug-in is unavailable.
const media::MediaEngine& engine(const media::MediaEngine* given)
{
    // Checked before the engine is dereferenced, as both public functions pass on whatever pointer
    // they were given.
    if (given == nullptr)
        throw FileFailure(FailureReason::other(FailureReason::noVideoExporter));
    return *given;
}

} // namespace

void convertVideoFile(const Path& source, const Path& temporary, const QString& fileExtension,
                      std::optional<int> maxPixelSide, const StopCheck& shouldStop)
{
    convertVideoFile(media::MediaEngine::ffmpeg(), source, temporary, fileExtension, maxPixelSide,
                     shouldStop);
}

void compressVideo(const Path& source, const Path& temporary, int maxPixelSide, const StopCheck& shouldStop)
{
    compressVideo(media::MediaEngine::ffmpeg(), source, temporary, maxPixelSide, shouldStop);
}

void convertVideoFile(const media::MediaEngine* mediaEngine, const Path& source, const Path& temporary,
                      const QString& fileExtension, std::optional<int> maxPixelSide,
                      const StopCheck& shouldStop)
{
    const QString extension = fileExtension.toLower();
    const bool quickTime = extension == QLatin1String("mov");
    const bool sound = extension == QLatin1String("m4a");
    // The size limit applies to neither QuickTime nor sound exports: with "mov" or "m4a" it is
    // ignored and the video keeps its size or is left out.
    if (maxPixelSide && !quickTime && !sound) {
        compressVideo(mediaEngine, source, temporary, *maxPixelSide, shouldStop);
        return;
    }
    const auto input = engine(mediaEngine).open(source);
    // The reason is worked out only after opening has failed, whereas compressVideo settles its
    // reason beforehand.
    if (!input)
        throw FileFailure(unreadableSourceReason(source, FailureReason::noVideoExporter));
    if (sound)
        exportSound(*input, temporary, shouldStop);
    else
        exportMovie(*input, temporary, quickTime ? "mov" : "mp4", !quickTime, shouldStop);
}

void compressVideo(const media::MediaEngine* mediaEngine, const Path& source, const Path& temporary,
                   int maxPixelSide, const StopCheck& shouldStop)
{
    // Taken before the source is opened, so a source that disappears during the conversion does
    // not change the reason reported.
    const FailureReason failure = unreadableSourceReason(source, FailureReason::videoExportFailed);
    const auto input = engine(mediaEngine).open(source);
    // The source stays owned here and open until the job has run; compressOpened only borrows it.
    compressOpened(input.get(), temporary, maxPixelSide, shouldStop, failure);
}

} // namespace quorvane
