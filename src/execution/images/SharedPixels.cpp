#include "execution/images/SharedPixels.h"

#include "platform/OwnMemoryLimit.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvane {

namespace {

struct Mapped
{
    void* address;
    std::size_t size;
};

} // namespace

SharedPixels::~SharedPixels()
{
    if (m_file >= 0)
        ::close(m_file);
    if (m_dataLimit) {
        rlimit limit{};
        if (::getrlimit(RLIMIT_DATA, &limit) == 0) {
            limit.rlim_cur = *m_dataLimit;
            ::setrlimit(RLIMIT_DATA, &limit);
        }
    }
}

bool SharedPixels::lowerDataLimit(std::size_t bytes)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    // No limit to keep.
    if (limit.rlim_cur == RLIM_INFINITY)
        return true;
    const qint64 held = platform::OwnMemoryLimit::ownSize("VmData");
    if (held < 0 || bytes >= limit.rlim_cur || rlim_t(held) > limit.rlim_cur - bytes)
        return false;
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur -= bytes;
    if (::setrlimit(RLIMIT_DATA, &limit) != 0)
        return false;
    m_dataLimit = before;
    return true;
}

QImage SharedPixels::image(QSize size, QImage::Format format)
{
    if (m_address != nullptr || m_dataLimit || size.isEmpty() || format <= QImage::Format_Invalid ||
        format >= QImage::NImageFormats)
        return {};
    // QImage's own row length: whole 32-bit words.
    const qint64 rowBits = qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = (rowBits + 31) / 32 * 4;
    if (bytesPerLine > (qint64(1) << 40) / size.height())
        return {};
    const std::size_t bytes = std::size_t(bytesPerLine * size.height());
    if (!lowerDataLimit(bytes))
        return {};
    const int file = ::memfd_create("quorvane-picture", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (file < 0)
        return {};
    // Its pages taken in one call and mapped at once, rather than faulted in one at a time as the
    // decoder writes its rows (a tenth of a 24-megapixel photograph's time). A header that lies about
    // a size its data does not fill costs that size, within the allowance, until the decode fails.
    if (::fallocate(file, 0, 0, off_t(bytes)) != 0) {
        ::close(file);
        return {};
    }
    void* address = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file, 0);
    if (address == MAP_FAILED) {
        ::close(file);
        return {};
    }
    auto* mapped = new Mapped{address, bytes};
    QImage image(
        static_cast<uchar*>(address), size.width(), size.height(), qsizetype(bytesPerLine), format,
        [](void* info) {
            auto* held = static_cast<Mapped*>(info);
            ::munmap(held->address, held->size);
            delete held;
        },
        mapped);
    if (image.isNull()) {
        ::munmap(address, bytes);
        delete mapped;
        ::close(file);
        return {};
    }
    m_file = file;
    m_address = static_cast<const uchar*>(address);
    m_size = bytes;
    return image;
}

int SharedPixels::take(const QImage& picture)
{
    if (m_file < 0 || picture.constBits() != m_address || std::size_t(picture.sizeInBytes()) != m_size)
        return -1;
    const int file = m_file;
    m_file = -1;
    return file;
}

} // namespace quorvane
