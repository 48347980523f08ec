#include "execution/ZipArchive.h"

#include "execution/FileFailure.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace quorvane {

namespace {

constexpr qint64 endRecordSize = 22;
constexpr qint64 maximumCommentSize = 65535;
constexpr qint64 centralRecordSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
// DEFLATE cannot expand a byte of input into more than 1032 bytes of output.
constexpr qint64 maximumDeflateRatio = 1032;

// Bounds-checked little-endian reads of the archive's bytes.
class Reader
{
public:
    explicit Reader(const QByteArray& data)
        : m_bytes(reinterpret_cast<const uchar*>(data.constData()))
        , m_size(data.size())
    {
    }

    // The start of the slice (offset, length); throws when it does not lie inside the archive.
    const uchar* slice(qint64 offset, qint64 length) const
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            throw ZipArchive::Unreadable();
        return m_bytes + offset;
    }
    quint16 u16(qint64 offset) const
    {
        const uchar* p = slice(offset, 2);
        return quint16(p[0] | (p[1] << 8));
    }
    quint32 u32(qint64 offset) const { return quint32(u16(offset)) | (quint32(u16(offset + 2)) << 16); }
    qint64 size() const { return m_size; }

private:
    const uchar* m_bytes;
    qint64 m_size;
};

[[noreturn]] void throwErrno(int error)
{
    throw FileFailure(FailureReason::fromErrno(error));
}

QByteArray readWholeFile(const Path& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throwErrno(errno);
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status;
    if (::fstat(fd, &status) != 0)
        throwErrno(errno);
    if (S_ISDIR(status.st_mode))
        throwErrno(EISDIR);
    QByteArray bytes;
    // The size is a first guess only: the file may grow or shrink while it is read.
    qint64 capacity = S_ISREG(status.st_mode) && status.st_size > 0 ? qint64(status.st_size) + 1 : 65536;
    bytes.resize(capacity);
    qint64 filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throwErrno(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

void checkChecksum(quint32 computed, const ZipArchive::Entry& entry)
{
    if (computed != entry.crc32)
        throw ZipArchive::Unreadable();
}

QByteArray inflateRaw(const uchar* input, qint64 inputSize, qint64 limit, const ZipArchive::Entry& entry)
{
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    struct Ender
    {
        z_stream* stream;
        ~Ender() { inflateEnd(stream); }
    } ender{&stream};

    // The recorded size is a hint, never trusted: the buffer grows when the stream needs more room and
    // never beyond the limit or what DEFLATE can produce from the input. One byte above the hint lets
    // the decoder see the end of the stream without a second buffer.
    const qint64 ceiling = std::min(limit, inputSize * maximumDeflateRatio + 1024);
    QByteArray output(std::min(ceiling, std::max<qint64>(entry.uncompressedSize, 0) + 1), Qt::Uninitialized);
    qint64 produced = 0;
    qint64 consumed = 0;
    uLong checksum = crc32_z(0, nullptr, 0);
    constexpr qint64 step = 1 << 30; // zlib counts in 32-bit units

    for (;;) {
        if (produced == output.size()) {
            if (produced >= limit) {
                // The limit is reached: look whether the stream ends here, which lets the content be
                // checked; otherwise the result is cut and returned unchecked.
                uchar probe[1];
                stream.next_out = probe;
                stream.avail_out = sizeof probe;
                stream.next_in = const_cast<uchar*>(input + consumed);
                stream.avail_in = uInt(std::min(inputSize - consumed, step));
                const int rc = inflate(&stream, Z_NO_FLUSH);
                if (rc == Z_STREAM_END && stream.avail_out == sizeof probe)
                    checkChecksum(quint32(checksum), entry);
                return output;
            }
            output.resize(std::min(limit, std::max(output.size() * 2, output.size() + (1 << 20))));
        }
        stream.next_in = const_cast<uchar*>(input + consumed);
        stream.avail_in = uInt(std::min(inputSize - consumed, step));
        stream.next_out = reinterpret_cast<uchar*>(output.data()) + produced;
        stream.avail_out = uInt(std::min(output.size() - produced, step));
        const uInt availableIn = stream.avail_in;
        const uInt availableOut = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const qint64 wrote = availableOut - stream.avail_out;
        checksum =
            crc32_z(checksum, reinterpret_cast<const uchar*>(output.constData()) + produced, size_t(wrote));
        produced += wrote;
        consumed += availableIn - stream.avail_in;
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw ZipArchive::Unreadable(); // corrupt data
        if (consumed == inputSize && stream.avail_out > 0)
            throw ZipArchive::Unreadable(); // the stream is cut short before its last block
    }
    output.truncate(produced);
    if (output.capacity() - produced > (1 << 20))
        output.squeeze();
    checkChecksum(quint32(checksum), entry);
    return output;
}

} // namespace

ZipArchive::ZipArchive(QByteArray data)
    : m_data(std::move(data))
{
    const Reader reader(m_data);
    const qint64 size = reader.size();
    if (size < endRecordSize)
        throw Unreadable();
    qint64 end = -1;
    const qint64 lowest = std::max<qint64>(0, size - endRecordSize - maximumCommentSize);
    for (qint64 p = size - endRecordSize; p >= lowest; --p) {
        if (reader.u32(p) == endSignature) {
            end = p;
            break;
        }
    }
    if (end < 0)
        throw Unreadable();
    const int count = reader.u16(end + 10);
    qint64 offset = reader.u32(end + 16);
    m_entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (reader.u32(offset) != centralSignature)
            throw Unreadable();
        const qint64 nameLength = reader.u16(offset + 28);
        const qint64 extraLength = reader.u16(offset + 30);
        const qint64 commentLength = reader.u16(offset + 32);
        Entry entry;
        entry.isEncrypted = (reader.u16(offset + 8) & 1) != 0;
        entry.method = reader.u16(offset + 10);
        entry.crc32 = reader.u32(offset + 16);
        entry.compressedSize = reader.u32(offset + 20);
        entry.uncompressedSize = reader.u32(offset + 24);
        entry.localHeaderOffset = reader.u32(offset + 42);
        entry.name = QString::fromUtf8(
            reinterpret_cast<const char*>(reader.slice(offset + centralRecordSize, nameLength)), nameLength);
        m_entries.append(std::move(entry));
        offset += centralRecordSize + nameLength + extraLength + commentLength;
    }
}

ZipArchive ZipArchive::fromFile(const Path& path)
{
    return ZipArchive(readWholeFile(path));
}

QByteArray ZipArchive::contents(const Entry& entry, qint64 limit) const
{
    if (entry.isEncrypted)
        throw Unreadable();
    const Reader reader(m_data);
    const qint64 header = entry.localHeaderOffset;
    if (reader.u32(header) != localSignature)
        throw Unreadable();
    const qint64 start = header + localHeaderSize + reader.u16(header + 26) + reader.u16(header + 28);
    const uchar* compressed = reader.slice(start, entry.compressedSize);
    limit = std::max<qint64>(limit, 0);

    switch (entry.method) {
    case 8:
        if (limit < 1)
            return {};
        if (entry.compressedSize == 0) {
            checkChecksum(0, entry);
            return {};
        }
        return inflateRaw(compressed, entry.compressedSize, limit, entry);
    case 0: {
        const qint64 length = std::min(limit, entry.compressedSize);
        QByteArray bytes(reinterpret_cast<const char*>(compressed), length);
        if (length == entry.compressedSize)
            checkChecksum(quint32(crc32_z(0, compressed, size_t(length))), entry);
        return bytes;
    }
    default:
        throw Unreadable();
    }
}

} // namespace quorvane
