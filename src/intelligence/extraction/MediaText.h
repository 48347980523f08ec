#pragma once

#include "core/Path.h"

#include <QImage>
#include <QLocale>
#include <QString>
#include <optional>

namespace quorvane {

// Short texts for files whose content is not text: one frame of a video, thumbnails, and the checks
// and engines around image labels and speech. This system has no engine of its own for image
// classification or speech transcription: both are unavailable, give the empty string, and are
// answered only by a describer the host plugs in (MediaDescriber).
struct MediaText
{
    // Prefixes of a description: of an image, and of a video's frame.
    static inline const QString imagePrefix = QStringLiteral("Image : ");
    static inline const QString videoPrefix = QStringLiteral("Vidéo : ");

    // Whether an engine of this system can do the job.
    enum class Availability
    {
        available,
        noEngine
    };
    static Availability labelsAvailability() { return Availability::noEngine; }
    static Availability transcriptAvailability() { return Availability::noEngine; }

    // "Image : " and up to six labels of what the image shows, most likely first; empty without a
    // classification engine.
    static QString labels(const QImage& image);

    // The text spoken in an audio or video file, at most about `limit` characters, kept only when
    // its language is the current locale's; empty without a transcription engine.
    static QString transcript(const Path& file, qsizetype limit);

    // The thumbnail another program left for the file in the freedesktop thumbnail cache, largest
    // first from 256 pixels up, then the 128-pixel one; none when there is none for the file as it
    // is now (its name and modification time). The cache is only read.
    static std::optional<QImage> cachedThumbnail(const Path& file);

    // One frame of the video, upright: at half the duration for a video shorter than two seconds,
    // at one second into any longer one (at the start when the duration cannot be read), reduced to
    // at most 896 pixels on the long side. None without a decodable video track, or when its frames
    // declare more pixels than a frame may (media::VideoFrame::mostPixels).
    static std::optional<QImage> frame(const Path& file);

    // Whether the text's dominant language, detected reliably, is the locale's language. A text too
    // short or too mixed to be detected reliably does not match.
    static bool languageMatches(const QString& text, const QLocale& locale);
};

} // namespace quorvane
