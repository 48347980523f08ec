#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <sys/resource.h>
#include <vector>

namespace quorvane {

// The memory files a picture is decoded straight into, in the decoder process, so that its pixels
// reach the process that asked without being copied: the file's pages, mapped shared here and there,
// are the picture. While a file is held here the process's data limit is lowered by its size, since
// the kernel counts no shared mapping against that limit: the decoder's own memory and every picture
// it makes stay within the one allowance. A decode may make several (the picture decoded, then
// reduced or turned into another); the one sent is taken, the others given back.
class SharedPixels
{
public:
    SharedPixels() = default;
    SharedPixels(const SharedPixels&) = delete;
    SharedPixels& operator=(const SharedPixels&) = delete;
    // Closes the files not taken and gives the data limit back their part.
    ~SharedPixels();

    // An image of that size and format over a memory file of its own, its pages taken at once, for
    // the decoder to fill; its pages are unmapped with the last copy of the image. A null image when
    // the file cannot be made or the data limit leaves no room for it.
    QImage image(QSize size, QImage::Format format);

    // The memory file of `picture`, an image made here (the decoder filled it and nothing replaced
    // it since), sealed at its size (never against writes: its pages are still mapped here); the
    // caller then owns it, and the part of the data limit it took is not given back while this
    // lives. The other files made here are closed and their part given back. -1 when `picture` is no
    // image made here.
    int take(const QImage& picture);

    // The pixels of `picture`, an image made elsewhere (on the heap: a small picture, or one turned or
    // reduced), written into a memory file of their own sealed at its size, the file's size taken
    // from the data limit as for a file made here; the caller then owns it, and the other files made
    // here are closed and their part given back. -1 when it cannot be made or the limit leaves no room.
    int written(const QImage& picture);

private:
    struct File
    {
        int descriptor = -1;
        const uchar* address = nullptr;
        std::size_t size = 0;
        // What the data limit was lowered by for it.
        rlim_t lowered = 0;
    };

    // Lowers the data limit by `bytes`: what it was lowered by (0 when there is no limit), none
    // when the process already holds more than its limit less `bytes`.
    static bool lowerDataLimit(std::size_t bytes, rlim_t& lowered);
    // Closes the file and raises the data limit by what it was lowered by for it.
    static void release(const File& file);
    // `file` handed to the caller, sealed at its size; every other file given back. -1 (and `file`
    // given back too) when it cannot be sealed.
    int handOver(const File& file);

    std::vector<File> m_files;
    // What the files taken lowered the data limit by, given back at the end.
    rlim_t m_taken = 0;
};

} // namespace quorvane
