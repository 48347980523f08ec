#pragma once

#include "execution/images/DecodedPicture.h"

#include <QSize>
#include <optional>

namespace quorvane {

// What the decoder process answered about one picture file.
struct PictureAnswer
{
    enum class Failure : quint8
    {
        none,
        // The file holds no picture the decoders read, declares more than was allowed, or decodes to
        // another size than it declares.
        unreadable,
        // The decoder ended before it answered: it broke its memory limit or crashed on the file.
        decoderEnded,
        // The caller gave up: the decoder was stopped with its work.
        stopped,
        // The decoder did not answer within the time the request may wait, and was ended with its
        // work.
        timedOut,
        // No decoder process could be started (its program missing, or no process to be had).
        noDecoder,
    };

    Failure failure = Failure::none;
    // The size the picture's header declares, when it declares one.
    std::optional<QSize> declared;
    // The picture, for a decode that succeeded.
    std::optional<DecodedPicture> picture;

    friend bool operator==(const PictureAnswer&, const PictureAnswer&) = default;
};

} // namespace quorvane
