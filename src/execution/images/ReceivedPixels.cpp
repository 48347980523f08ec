#include "execution/images/ReceivedPixels.h"

#include "execution/images/MappedImage.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

// The pixels read into an image on this process's heap, as a picture decoded here was made: the
// allocator hands those pages out again picture after picture, and having given a picture back it
// keeps the buffers of the same size that the encoders take beside it, where pages mapped apart leave
// its thresholds low and every such buffer is mapped, faulted in and given back again picture after
// picture.
QImage imageReadFrom(int file, const PictureReply& reply, qint64 bytes)
{
    QImage image(reply.size, reply.format);
    if (image.isNull())
        return {};
    const qint64 row = std::min<qint64>(reply.bytesPerLine, image.bytesPerLine());
    const bool whole = reply.bytesPerLine == image.bytesPerLine();
    // In one read when the rows lie alike in both, else row by row.
    for (int y = 0; y < (whole ? 1 : reply.size.height()); ++y) {
        char* const into = reinterpret_cast<char*>(image.scanLine(y));
        const qint64 size = whole ? bytes : row;
        const qint64 from = whole ? 0 : y * reply.bytesPerLine;
        for (qint64 done = 0; done < size;) {
            const ssize_t read = ::pread(file, into + done, std::size_t(size - done), from + done);
            if (read < 0 && errno == EINTR)
                continue;
            if (read <= 0)
                return {};
            done += read;
        }
    }
    return image;
}

// The pixels mapped: a private mapping of the sealed file, its pages shared with the file until this
// process writes one, and taken at once without a copy. Unmapped once the picture and its copies go.
QImage imageMappedFrom(int file, const PictureReply& reply, qint64 bytes)
{
    void* address = ::mmap(nullptr, std::size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE, file, 0);
    if (address == MAP_FAILED)
        return {};
#ifdef MADV_POPULATE_READ
    // Read faults taken in one call (a write fault on each page would copy it).
    ::madvise(address, std::size_t(bytes), MADV_POPULATE_READ);
#endif
    return MappedImage::over(address, std::size_t(bytes), reply.size, qsizetype(reply.bytesPerLine),
                             reply.format);
}

} // namespace

QImage ReceivedPixels::image(int memory, const PictureReply& reply, qint64 allowance)
{
    const qint64 bytes = reply.pixelBytes();
    if (memory < 0 || bytes <= 0 || bytes > allowance)
        return {};
    constexpr int wanted = F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW;
    const int seals = ::fcntl(memory, F_GET_SEALS);
    struct stat status
    {
    };
    if (seals < 0 || (seals & wanted) != wanted || ::fstat(memory, &status) != 0 ||
        !S_ISREG(status.st_mode) || status.st_size < bytes || status.st_size > allowance)
        return {};
    return bytes < mappedFrom ? imageReadFrom(memory, reply, bytes) : imageMappedFrom(memory, reply, bytes);
}

} // namespace quorvane
