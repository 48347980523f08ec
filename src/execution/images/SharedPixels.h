#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <optional>
#include <sys/resource.h>

namespace quorvane {

// The memory file a picture is decoded straight into, in the decoder process, so that its pixels
// reach the process that asked without being copied: the file's pages, mapped shared here and
// there, are the picture. While it exists the process's data limit is lowered by its size, since the
// kernel counts no shared mapping against that limit: the decoder's own memory and the pixels stay
// within the one allowance. One picture at a time.
class SharedPixels
{
public:
    SharedPixels() = default;
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;
    ~SharedPixels();

    // An image of that size and format, its pages taken at once, for the decoder to fill; a null image
    // when the file cannot be made, the data limit leaves no room for it, or one was made already.
    QImage image(QSize size, QImage::Format format);

    // The memory file (its seals are the caller's to add), when `picture` is the image made here (the decoder
    // filled it and nothing replaced it since); the caller then owns it. -1 otherwise.
    int take(const QImage& picture);

private:
    // False when the process already holds more than its data limit less `bytes`.
    bool lowerDataLimit(std::size_t bytes);

    int m_file = -1;
    const uchar* m_address = nullptr;
    std::size_t m_size = 0;
    // The data limit before it was lowered.
    std::optional<rlim_t> m_dataLimit;
};

} // namespace quorvane
