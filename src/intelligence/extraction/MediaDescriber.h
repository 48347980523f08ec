#pragma once

#include "core/Path.h"

#include <QImage>
#include <QString>
#include <optional>

namespace quorvane {

// A describer of images and sound that a host plugs into the text extraction. Its answers come
// before the extraction's own: an absent or empty answer counts as no answer, and the extraction
// then uses its own means. Calls come from the extracting thread; several extractions may call one
// describer at the same time.
class MediaDescriber
{
public:
    virtual ~MediaDescriber() = default;
    // A short text saying what the image shows.
    virtual std::optional<QString> describe(const QImage& image) const = 0;
    // The text spoken in an audio or video file.
    virtual std::optional<QString> transcribe(const Path& file) const = 0;
};

} // namespace quorvane
