/*
 * Parses ZIP archives held wholly in memory and extracts entries that are stored or
 * DEFLATE-compressed. Construction finds the end record, walks the central directory and fills the
 * entry list without touching any content. Extraction starts from one of those entries: an
 * EntryReader locates its data through the local header, then hands out content piece by piece
 * while updating a CRC-32 that is compared at the end. The contents method drives such a reader
 * into a single growing buffer. Malformed archives surface as Unreadable, while system errors from
 * reading the file become FileFailure.
 */
#include "execution/ZipArchive.h"

#include "execution/FileFailure.h"
#include "platform/RegularFile.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace quorvane {

namespace {

// These sizes cover only the fixed part of each record; names, extra fields and comments follow it
// with lengths of their own.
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
    // Keeps a bare pointer into the array, so the array must outlive the reader and stay
    // unmodified.
    explicit Reader(const QByteArray& data)
        : m_bytes(reinterpret_cast<const uchar*>(data.constData()))
        , m_size(data.size())
    {
    }

    // The start of the slice (offset, length); throws when it does not lie inside the archive.
    const uchar* slice(qint64 offset, qint64 length) const
    {
        // Comparing length with the remaining space, rather than adding offset and length, cannot
        // overflow. An empty slice at the very end is accepted.
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            throw ZipArchive::Unreadable();
        return m_bytes + offset;
    }
    quint16 u16(qint64 offset) const
    {
        const uchar* p = slice(offset, 2);
        return quint16(p[0] | (p[1] << 8));
    }
    // Both halves go through the bounds check. Bytes 50 4b 01 02 give 0x4b50 and 0x0201, which
    // combine to 0x02014b50.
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
    const platform::RegularFile file = platform::RegularFile::open(path);
    // A pipe, a socket or a device holds no archive.
    if (file.isNotRegular())
        throw ZipArchive::Unreadable();
    if (!file.isOpen())
        throwErrno(file.error().value());
    const int fd = file.fd();
    const struct stat& status = file.status();
    QByteArray bytes;
    // The size is a first guess only: the file may grow or shrink while it is read.
    qint64 capacity = status.st_size > 0 ? qint64(status.st_size) + 1 : 65536;
    // The spare byte lets a file of unchanged size finish without doubling: 1,000 bytes get a
    // buffer of 1,001, so the read that reports the end still has room.
    bytes.resize(capacity);
    qint64 filled = 0;
    for (;;) {
        // A full buffer must grow first, since a read of zero bytes would return 0 and pass for
        // the end of the file.
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0) {
            // A signal interrupted the call before any data arrived, so the same read is repeated.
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

} // namespace

ZipArchive::ZipArchive(QByteArray data)
    : m_data(std::move(data))
{
    // Built over the member, because the parameter has already been moved from.
    const Reader reader(m_data);
    const qint64 size = reader.size();
    if (size < endRecordSize)
        throw Unreadable();
    qint64 end = -1;
    // The end record may be followed by a comment, so the search runs backwards from the last
    // possible position across the longest comment. For a 100-byte archive it tries positions 78
    // down to 0.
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
        // The offset comes from the archive itself; the checked reads reject one that points
        // outside, and the signature rejects one that lands on something else.
        if (reader.u32(offset) != centralSignature)
            throw Unreadable();
        const qint64 nameLength = reader.u16(offset + 28);
        const qint64 extraLength = reader.u16(offset + 30);
        const qint64 commentLength = reader.u16(offset + 32);
        Entry entry;
        // Encryption is only recorded here, so an archive with encrypted entries can still be
        // listed; opening such an entry throws.
        entry.isEncrypted = (reader.u16(offset + 8) & 1) != 0;
        entry.method = reader.u16(offset + 10);
        entry.crc32 = reader.u32(offset + 16);
        entry.compressedSize = reader.u32(offset + 20);
        entry.uncompressedSize = reader.u32(offset + 24);
        entry.localHeaderOffset = reader.u32(offset + 42);
        entry.name = QString::fromUtf8(
            reinterpret_cast<const char*>(reader.slice(offset + centralRecordSize, nameLength)), nameLength);
        m_entries.append(std::move(entry));
        // The next record starts after the three variable parts: with a 5-byte name, no extra
        // field and no comment, it is 51 bytes further on.
        offset += centralRecordSize + nameLength + extraLength + commentLength;
    }
}

ZipArchive ZipArchive::fromFile(const Path& path)
{
    return ZipArchive(readWholeFile(path));
}

// Decoding position and running checksum kept between read calls. The input pointer refers to the
// archive's own bytes, which must therefore stay alive as long as the reader.
struct ZipArchive::EntryReader::State
{
    const uchar* input = nullptr;
    qint64 inputSize = 0;
    qint64 consumed = 0;
    quint16 method = 0;
    quint32 expectedChecksum = 0;
    uLong checksum = crc32_z(0, nullptr, 0);
    bool finished = false;
    bool inflating = false;
    z_stream stream{};

    ~State()
    {
        // Only a successfully initialised stream may be ended; stored entries never set the flag.
        if (inflating)
            inflateEnd(&stream);
    }

    // The whole content has been produced: it must match its checksum.
    void finish()
    {
        finished = true;
        if (quint32(checksum) != expectedChecksum)
            throw ZipArchive::Unreadable();
    }
};

ZipArchive::EntryReader::EntryReader(const ZipArchive& archive, const Entry& entry)
    : m_state(std::make_unique<State>())
{
    if (entry.isEncrypted)
        throw Unreadable();
    const Reader reader(archive.m_data);
    const qint64 header = entry.localHeaderOffset;
    if (reader.u32(header) != localSignature)
        throw Unreadable();
    // The name and extra lengths are taken from the local header, as they can differ from those in
    // the central directory. A header at 0 with a 5-byte name and no extra field puts the data at
    // 35.
    const qint64 start = header + localHeaderSize + reader.u16(header + 26) + reader.u16(header + 28);
    // Checks the entire compressed range once, so later reads need only stay within inputSize.
    m_state->input = reader.slice(start, entry.compressedSize);
    m_state->inputSize = entry.compressedSize;
    m_state->method = entry.method;
    m_state->expectedChecksum = entry.crc32;
    if (entry.method == 8) {
        // Negative window bits select raw DEFLATE, since ZIP entries carry no zlib header or
        // trailer.
        if (inflateInit2(&m_state->stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        m_state->inflating = true;
    } else if (entry.method != 0) {
        throw Unreadable();
    }
}

// Defined here because destroying the unique_ptr needs the complete State type.
ZipArchive::EntryReader::~EntryReader() = default;

// Returns the number of bytes written, which may be fewer than max. For a positive max, 0 means
// the content has ended and its checksum matched.
qint64 ZipArchive::EntryReader::read(char* buffer, qint64 max)
{
    State& state = *m_state;
    if (state.finished || max < 1)
        return 0;
    uchar* out = reinterpret_cast<uchar*>(buffer);
    constexpr qint64 step = 1 << 30; // zlib counts in 32-bit units

    if (state.method == 0) {
        // An empty stored entry yields length 0 and goes straight to finish, where the recorded
        // checksum must be 0.
        const qint64 length = std::min(max, state.inputSize - state.consumed);
        std::memcpy(out, state.input + state.consumed, size_t(length));
        state.checksum = crc32_z(state.checksum, out, size_t(length));
        state.consumed += length;
        if (state.consumed == state.inputSize)
            state.finish();
        return length;
    }

    if (state.inputSize == 0) {
        // An empty compressed stream holds nothing.
        state.finish();
        return 0;
    }
    z_stream& stream = state.stream;
    for (;;) {
        // The pointers are set afresh on each pass, as the caller's buffer can change between
        // calls and input is fed in steps of at most 1 GiB.
        stream.next_in = const_cast<uchar*>(state.input + state.consumed);
        stream.avail_in = uInt(std::min(state.inputSize - state.consumed, step));
        stream.next_out = out;
        stream.avail_out = uInt(std::min(max, step));
        const uInt availableIn = stream.avail_in;
        const uInt availableOut = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const qint64 wrote = availableOut - stream.avail_out;
        state.consumed += availableIn - stream.avail_in;
        state.checksum = crc32_z(state.checksum, out, size_t(wrote));
        if (rc == Z_STREAM_END) {
            state.finish();
            return wrote;
        }
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        // Z_BUF_ERROR only means that no progress was possible; the checks below decide whether
        // that is fatal.
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw Unreadable(); // corrupt data
        // A pass can consume input without producing output. Returning 0 then would signal the
        // end, so the loop continues instead.
        if (wrote > 0)
            return wrote;
        if (state.consumed == state.inputSize)
            throw Unreadable(); // the stream is cut short before its last block
    }
}

QByteArray ZipArchive::contents(const Entry& entry, qint64 limit) const
{
    // Opened before the limit is looked at, so an encrypted or unsupported entry throws even when
    // nothing is requested.
    EntryReader reader(*this, entry);
    if (limit < 1)
        return {};
    // The recorded size is a hint, never trusted: the buffer grows when the entry holds more, never
    // beyond the limit or what DEFLATE can produce from its input.
    const qint64 hint = entry.method == 8 ? std::min(std::max<qint64>(entry.uncompressedSize, 0),
                                                     entry.compressedSize * maximumDeflateRatio + 1024)
                                          : entry.compressedSize;
    // With 100 compressed bytes and a recorded size of 1,000,000, the hint is 100 * 1032 + 1024 =
    // 104,224; a limit of 50,000 lowers the allocation to that.
    QByteArray output(std::min(limit, hint), Qt::Uninitialized);
    qint64 produced = 0;
    for (;;) {
        if (produced == output.size()) {
            // Full: one byte more tells the end of the entry (checked) from more content.
            char extra;
            // Needed even when the buffer fits exactly: inflate may have filled it without yet
            // reporting the stream's end, and this read triggers the checksum comparison.
            if (reader.read(&extra, 1) == 0)
                break;
            if (produced >= limit)
                return output; // cut at the limit: a prefix, which no checksum covers
            // Grows by doubling or by 1 MiB, whichever is more: 1,000 bytes become 1,049,576 if
            // the limit allows. As produced is below the limit, there is always room for the extra
            // byte.
            output.resize(std::min(limit, std::max(output.size() * 2, output.size() + (1 << 20))));
            output[produced++] = extra;
            continue;
        }
        const qint64 got = reader.read(output.data() + produced, output.size() - produced);
        if (got == 0)
            break;
        produced += got;
    }
    output.truncate(produced);
    // Gives memory back only when more than 1 MiB would sit unused, as squeezing may copy the
    // data.
    if (output.capacity() - produced > (1 << 20))
        output.squeeze();
    return output;
}

} // namespace quorvane
