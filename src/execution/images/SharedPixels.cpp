#include "execution/images/SharedPixels.h"

#include "execution/images/MappedImage.h"
#include "platform/OwnMemoryLimit.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvane {

namespace {

void raiseDataLimit(rlim_t bytes)
{
    rlimit limit{};
    if (bytes == 0 || ::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max - limit.rlim_cur > bytes
                         ? limit.rlim_cur + bytes
                         : limit.rlim_max;
    ::setrlimit(RLIMIT_DATA, &limit);
}

} // namespace

SharedPixels::~SharedPixels()
{
    for (const File& file : m_files)
        release(file);
    raiseDataLimit(m_taken);
}

bool SharedPixels::lowerDataLimit(std::size_t bytes, rlim_t& lowered)
{
    lowered = 0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    // No limit to keep.
    if (limit.rlim_cur == RLIM_INFINITY)
        return true;
    const qint64 held = platform::OwnMemoryLimit::ownSize("VmData");
    if (held < 0 || bytes >= limit.rlim_cur || rlim_t(held) > limit.rlim_cur - bytes)
        return false;
    limit.rlim_cur -= bytes;
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    lowered = bytes;
    return true;
}

void SharedPixels::release(const File& file)
{
    ::close(file.descriptor);
    raiseDataLimit(file.lowered);
}

QImage SharedPixels::image(QSize size, QImage::Format format)
{
    if (size.isEmpty() || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
        return {};
    // QImage's own row length: whole 32-bit words.
    const qint64 rowBits = qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = (rowBits + 31) / 32 * 4;
    if (bytesPerLine > (qint64(1) << 40) / size.height())
        return {};
    File made;
    made.size = std::size_t(bytesPerLine * size.height());
    if (!lowerDataLimit(made.size, made.lowered))
        return {};
    made.descriptor = ::memfd_create("quorvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (made.descriptor < 0) {
        raiseDataLimit(made.lowered);
        return {};
    }
    // Its pages taken in one call and mapped at once, rather than faulted in one at a time as the
    // decoder writes its rows (a tenth of a 24-megapixel photograph's time). A header that lies about
    // a size its data does not fill costs that size, within the allowance, until the decode fails.
    void* address = ::fallocate(made.descriptor, 0, 0, off_t(made.size)) == 0
                        ? ::mmap(nullptr, made.size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE,
                                 made.descriptor, 0)
                        : MAP_FAILED;
    if (address == MAP_FAILED) {
        release(made);
        return {};
    }
    QImage image = MappedImage::over(address, made.size, size, qsizetype(bytesPerLine), format);
    if (image.isNull()) {
        release(made);
        return {};
    }
    made.address = static_cast<const uchar*>(address);
    m_files.push_back(made);
    return image;
}

int SharedPixels::take(const QImage& picture)
{
    File taken;
    for (const File& file : m_files) {
        if (picture.constBits() == file.address && std::size_t(picture.sizeInBytes()) == file.size)
            taken = file;
    }
    if (taken.descriptor < 0)
        return -1;
    std::erase_if(m_files, [&taken](const File& file) { return file.descriptor == taken.descriptor; });
    return handOver(taken);
}

int SharedPixels::handOver(const File& file)
{
    // The mapping over there never loses a page under it.
    if (::fcntl(file.descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
        release(file);
        return -1;
    }
    for (const File& other : m_files)
        release(other);
    m_files.clear();
    m_taken += file.lowered;
    return file.descriptor;
}

int SharedPixels::written(const QImage& picture)
{
    File made;
    made.size = std::size_t(picture.sizeInBytes());
    if (picture.isNull() || !lowerDataLimit(made.size, made.lowered))
        return -1;
    made.descriptor = ::memfd_create("quorvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    // The kernel copies the pixels into the file's pages, which no process here maps: none of them is
    // faulted in one at a time, as the pages of a mapping made for each picture would be.
    const char* pixels = reinterpret_cast<const char*>(picture.constBits());
    std::size_t done = 0;
    while (made.descriptor >= 0 && done < made.size) {
        const ssize_t count = ::write(made.descriptor, pixels + done, made.size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        done += std::size_t(count);
    }
    if (made.descriptor < 0 || done < made.size) {
        release(made);
        return -1;
    }
    return handOver(made);
}

} // namespace quorvane
