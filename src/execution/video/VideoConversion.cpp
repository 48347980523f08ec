#include "execution/video/VideoConversion.h"

#include "core/Paths.h"
#include "execution/FileFailure.h"
#include "execution/video/MediaPipeline.h"
#include "execution/video/VideoFacts.h"
#include "execution/video/VideoPresets.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace quorvane {

namespace {

using media::Job;
using media::Outcome;
using media::StreamJob;

media::AudioEncoding reductionAudio()
{
    return {videopresets::audioSampleRate, videopresets::audioChannels, videopresets::audioBitRate};
}

media::VideoEncoding highestQualityVideo(const AVStream* stream)
{
    media::VideoEncoding video;
    // H.264 wants even sides in 4:2:0.
    video.size = QSize(std::max(2, stream->codecpar->width & ~1), std::max(2, stream->codecpar->height & ~1));
    video.constantRate = videopresets::highestQualityConstantRate;
    video.profile = videopresets::highestQualityProfile;
    return video;
}

bool isKeptForExport(const AVStream* stream)
{
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_VIDEO)
        return !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
    return type == AVMEDIA_TYPE_AUDIO;
}

// The export's jobs: every kept stream copied when the container takes them all; otherwise the
// highest-quality job, which copies what the container takes and encodes the rest (or, when
// `encodeAll`, every video and audio stream: for a container that refused the copies).
std::optional<Job> exportJob(const media::InputFile& input, const Path& temporary, const char* muxer,
                             bool fastStart, bool encodeAll, bool* allCopied)
{
    Job job{temporary, muxer, fastStart, {}};
    *allCopied = true;
    const AVFormatContext* context = input.context();
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        const bool accepted = media::muxerAccepts(muxer, input, int(i));
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE) {
            if (accepted && !encodeAll)
                job.streams.append(StreamJob{int(i), StreamJob::Mode::copy, {}, {}});
            continue;
        }
        if (!isKeptForExport(stream))
            continue;
        if (accepted && !encodeAll) {
            job.streams.append(StreamJob{int(i), StreamJob::Mode::copy, {}, {}});
            continue;
        }
        *allCopied = false;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            job.streams.append(
                StreamJob{int(i), StreamJob::Mode::encodeVideo, highestQualityVideo(stream), {}});
        } else {
            media::AudioEncoding audio = reductionAudio();
            audio.bitRate = videopresets::highestQualityAudioBitRate;
            job.streams.append(StreamJob{int(i), StreamJob::Mode::encodeAudio, {}, audio});
        }
    }
    if (job.streams.isEmpty())
        return std::nullopt;
    return job;
}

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

void exportSound(const media::InputFile& input, const Path& temporary, const StopCheck& shouldStop)
{
    const AVFormatContext* context = input.context();
    const FailureReason failed = FailureReason::other(FailureReason::videoExportFailed);
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        const bool copy =
            stream->codecpar->codec_id == AV_CODEC_ID_AAC && media::muxerAccepts("ipod", input, int(i));
        Job job{temporary, "ipod", false, {}};
        job.streams.append(copy ? StreamJob{int(i), StreamJob::Mode::copy, {}, {}}
                                : StreamJob{int(i), StreamJob::Mode::encodeAudio, {}, reductionAudio()});
        throwForOutcome(media::run(input, job, shouldStop), failed);
        return;
    }
    throw FileFailure(failed); // nothing to extract
}

void exportMovie(const media::InputFile& input, const Path& temporary, const char* muxer, bool fastStart,
                 const StopCheck& shouldStop)
{
    const FailureReason failed = FailureReason::other(FailureReason::videoExportFailed);
    bool allCopied = false;
    const auto job = exportJob(input, temporary, muxer, fastStart, false, &allCopied);
    if (!job)
        throw FileFailure(failed);
    const Outcome outcome = media::run(input, *job, shouldStop);
    if (outcome == Outcome::headerRefused && allCopied) {
        // The container's writer refused streams it claims to take: encode them all instead.
        const auto encoded = exportJob(input, temporary, muxer, fastStart, true, &allCopied);
        if (!encoded)
            throw FileFailure(failed);
        throwForOutcome(media::run(input, *encoded, shouldStop), failed);
        return;
    }
    throwForOutcome(outcome, failed);
}

void compressOpened(const media::InputFile* input, const Path& temporary, int maxPixelSide,
                    const StopCheck& shouldStop, FailureReason failure)
{
    const auto facts = input ? media::factsOf(*input) : std::nullopt;
    if (!facts)
        throw FileFailure(failure);

    media::VideoEncoding video;
    video.turn = facts->transform.nearestQuarterTurn();
    video.size = reducedVideoSize(video.turn.appliedTo(facts->naturalSize), maxPixelSide);
    video.frameRate = reducedFrameRate(facts->frameRate);
    video.bitRate = reducedBitRate(facts->bitRate);
    video.profile = videopresets::reductionProfile;
    video.convertToBT709 = true;

    Job job{temporary, "mp4", true, {}};
    job.streams.append(StreamJob{facts->videoStream, StreamJob::Mode::encodeVideo, video, {}});
    if (facts->audioStream) {
        job.streams.append(
            facts->audioIsAAC
                ? StreamJob{*facts->audioStream, StreamJob::Mode::copy, {}, {}}
                : StreamJob{*facts->audioStream, StreamJob::Mode::encodeAudio, {}, reductionAudio()});
    }
    throwForOutcome(media::run(*input, job, shouldStop), failure);
}

} // namespace

void convertVideoFile(const Path& source, const Path& temporary, const QString& fileExtension,
                      std::optional<int> maxPixelSide, const StopCheck& shouldStop)
{
    const QString extension = fileExtension.toLower();
    const bool quickTime = extension == QLatin1String("mov");
    const bool sound = extension == QLatin1String("m4a");
    if (maxPixelSide && !quickTime && !sound) {
        compressVideo(source, temporary, *maxPixelSide, shouldStop);
        return;
    }
    const auto input = media::InputFile::open(source);
    if (!input)
        throw FileFailure(unreadableSourceReason(source, FailureReason::noVideoExporter));
    if (sound)
        exportSound(*input, temporary, shouldStop);
    else
        exportMovie(*input, temporary, quickTime ? "mov" : "mp4", !quickTime, shouldStop);
}

void compressVideo(const Path& source, const Path& temporary, int maxPixelSide, const StopCheck& shouldStop)
{
    const FailureReason failure = unreadableSourceReason(source, FailureReason::videoExportFailed);
    const auto input = media::InputFile::open(source);
    compressOpened(input.get(), temporary, maxPixelSide, shouldStop, failure);
}

} // namespace quorvane
