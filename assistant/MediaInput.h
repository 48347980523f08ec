#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <stop_token>
#include <vector>

namespace quorvane {

// What the service reads of pictures and sound before a model sees them, within fixed bounds, so
// that a small file declaring a huge picture or a long recording costs neither memory nor time: a
// picture's declared size is read from its own header before anything is decoded (whatever its
// format), and it is decoded reduced; sound is decoded (by FFmpeg, whatever its format) for its
// first seconds only, resampled a bounded piece at a time, and no more than a fixed number of bytes
// of the file is read.
class MediaInput
{
public:
    // The most pixels a picture may declare; a larger one is not read at all.
    static constexpr qint64 pixelBudget = 40'000'000;
    // The longest side a picture is decoded at for the projector.
    static constexpr int largestSide = 896;
    // The most sound read: seconds from the start, and bytes of the file.
    static constexpr int soundSeconds = 30;
    static constexpr qint64 soundBytes = 64LL * 1024 * 1024;

    // Whether the file is a picture that declares more pixels than the budget (false when it
    // declares no size, or the stop came first: the picture readers then keep their own limits).
    static bool isOversizedPicture(const QString& file, const std::stop_token& stop);

    // The picture, upright, reduced to at most `side` pixels on its longest side, read by the
    // application's image readers (readImageFile); none when it is no picture they read, declares no
    // size, declares more pixels than the budget, or when the stop token is triggered (looked at as
    // the readers read).
    static std::optional<QImage> picture(const QString& file, int side = largestSide,
                                         const std::stop_token& stop = {});

    // The file's sound as mono 32-bit samples at the rate, its first soundSeconds at most; none
    // when it is not a regular file, has no sound FFmpeg can decode, or when the stop token is
    // triggered (looked at between pieces of a few milliseconds of work).
    static std::optional<std::vector<float>> sound(const QString& file, int sampleRate,
                                                   const std::stop_token& stop = {});
};

} // namespace quorvane
