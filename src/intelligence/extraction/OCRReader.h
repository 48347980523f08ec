#pragma once

#include <QImage>
#include <QString>
#include <optional>
#include <stop_token>

namespace quorvane {

// A text recognition engine with its languages' data loaded (OCREngine::load), ready to read
// pictures one after the other. Used by one thread at a time.
class OCRReader
{
public:
    // The name of the thread a page is recognised on, where the engine reads on a thread of its own,
    // as a listing of the process's threads shows it.
    static constexpr const char* pageThreadName = "quorvane-ocr";

    virtual ~OCRReader() = default;

    // The text the engine recognises in the picture (any format; read in 8-bit gray) at the given
    // resolution, as the engine gives it, with its line breaks and blank lines; none when the
    // engine fails or the stop token is triggered, which makes the reading return at once.
    virtual std::optional<QString> read(const QImage& image, int dotsPerInch,
                                        const std::stop_token& stop) = 0;
};

} // namespace quorvane
