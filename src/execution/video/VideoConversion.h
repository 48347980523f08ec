#pragma once

#include "core/Path.h"
#include "execution/ConversionHelpers.h"

#include <optional>

namespace quorvane {

namespace media {
class MediaEngine;
}

// Converts a video at the temporary path, the destination's lower-cased extension telling what to
// write: "m4a" the sound alone as AAC; "mov" a QuickTime file; anything else MPEG-4, reduced with
// compressVideo when maxPixelSide is given. MOV and MP4 exports copy the streams as they are when
// the container takes them all, else take the highest-quality route (see VideoPresets.h). The
// stop check is asked every 100 ms while the conversion runs.
//
// Throws FileFailure: sourceMissing when the source is gone; other(-7) when the source cannot be
// opened as media or FFmpeg's plug-in is unavailable; other(-8) when the export does not complete (no sound
// for M4A, a stream that cannot be decoded or written); stopped after a stop request; destinationExists when
// something already stands at the temporary path. The temporary file is removed on every failure.
void convertVideoFile(const Path& source, const Path& temporary, const QString& fileExtension,
                      std::optional<int> maxPixelSide, const StopCheck& shouldStop);

// Re-encodes the source's first video stream to H.264 High and its first audio stream to AAC
// (copied when it already is AAC) in an MPEG-4 file, the longer side at most maxPixelSide. Every
// failure but a stop throws one reason fixed at the start: sourceMissing when the source did not
// exist then, else other(-8) (a source without video, an unreadable one, an encoder failing); and
// other(-7) when FFmpeg's plug-in is unavailable.
void compressVideo(const Path& source, const Path& temporary, int maxPixelSide, const StopCheck& shouldStop);

// The two above through the engine given, FFmpeg's plug-in's in theirs; a null engine, one that
// could not be loaded, fails with other(-7) before anything is read or written.
void convertVideoFile(const media::MediaEngine* engine, const Path& source, const Path& temporary,
                      const QString& fileExtension, std::optional<int> maxPixelSide,
                      const StopCheck& shouldStop);
void compressVideo(const media::MediaEngine* engine, const Path& source, const Path& temporary,
                   int maxPixelSide, const StopCheck& shouldStop);

} // namespace quorvane
