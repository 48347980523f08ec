#include "execution/spreadsheets/ZipArchive.h"

#include "execution/FileFailure.h"
#include "platform/RegularFile.h"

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

constexpr qint64 endRecordSize = 22;
constexpr qint64 maximumCommentSize = 65535;
constexpr qint64 centralRecordSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr quint32 endSignature = 0x06054b50;
constexpr quint32 centralSignature = 0x02014b50;
constexpr quint32 localSignature = 0x04034b50;
// DEFLATE cannot expand a byte of input into more than 1032 bytes of output.
constexpr qint64 maximumDeflateRatio = 1032;
// How much of the directory, or of an entry's compressed data, is read from a file at once.
constexpr qint64 filePiece = 256 << 10;

[[noreturn]] void throwErrno(int error)
{
    throw FileFailure(FailureReason::fromErrno(error));
}

quint16 u16(const char* bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes);
    return quint16(p[0] | (p[1] << 8));
}
quint32 u32(const char* bytes)
{
    return quint32(u16(bytes)) | (quint32(u16(bytes + 2)) << 16);
}

} // namespace

class ZipArchive::Source
{
public:
    explicit Source(qint64 size)
        : m_size(size)
    {
    }
    virtual ~Source() = default;

    qint64 size() const { return m_size; }

    // The bytes of the slice (offset, length): a pointer into the archive held in memory, or into
    // buffer, which the bytes of a file are read into (it must hold length bytes). Throws
    // Unreadable when the slice does not lie inside the archive or the file no longer holds it.
    const char* read(qint64 offset, qint64 length, char* buffer) const
    {
        if (offset < 0 || length < 0 || offset > m_size || length > m_size - offset)
            throw Unreadable();
        return fetch(offset, length, buffer);
    }

    // Throws Unreadable when the file changed since it was opened.
    virtual void checkUnchanged() const {}
    // Whether read() needs a buffer.
    virtual bool readsIntoBuffers() const { return false; }

protected:
    virtual const char* fetch(qint64 offset, qint64 length, char* buffer) const = 0;

private:
    qint64 m_size;
};

namespace {

class MemorySource final : public ZipArchive::Source
{
public:
    explicit MemorySource(QByteArray data)
        : Source(data.size())
        , m_data(std::move(data))
    {
    }

protected:
    const char* fetch(qint64 offset, qint64, char*) const override { return m_data.constData() + offset; }

private:
    QByteArray m_data;
};

// A regular file open for reading, with the size and modification time it had when it was opened.
class FileSource final : public ZipArchive::Source
{
public:
    explicit FileSource(platform::RegularFile file)
        : Source(file.size())
        , m_file(std::move(file))
        , m_fd(m_file.fd())
        , m_modified(m_file.status().st_mtim)
    {
    }

    void checkUnchanged() const override
    {
        struct stat status;
        if (::fstat(m_fd, &status) != 0)
            throwErrno(errno);
        if (qint64(status.st_size) != size() || status.st_mtim.tv_sec != m_modified.tv_sec ||
            status.st_mtim.tv_nsec != m_modified.tv_nsec)
            throw ZipArchive::Unreadable();
    }
    bool readsIntoBuffers() const override { return true; }

protected:
    const char* fetch(qint64 offset, qint64 length, char* buffer) const override
    {
        qint64 done = 0;
        while (done < length) {
            const ssize_t got = ::pread(m_fd, buffer + done, size_t(length - done), off_t(offset + done));
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                throwErrno(errno);
            }
            if (got == 0)
                throw ZipArchive::Unreadable(); // the file was cut since it was opened
            done += got;
        }
        return buffer;
    }

private:
    platform::RegularFile m_file;
    int m_fd;
    struct timespec m_modified;
};

// Bounds-checked little-endian reads of the directory, a piece of the file at a time.
class DirectoryReader
{
public:
    explicit DirectoryReader(const ZipArchive::Source& source)
        : m_source(source)
    {
    }

    // The start of the slice (offset, length), valid until the next call.
    const char* slice(qint64 offset, qint64 length)
    {
        if (offset >= m_start && length >= 0 && offset - m_start <= m_length - length)
            return m_bytes + (offset - m_start);
        const qint64 size = m_source.size();
        if (offset < 0 || length < 0 || offset > size || length > size - offset)
            throw ZipArchive::Unreadable();
        const qint64 piece = std::min(std::max(length, filePiece), size - offset);
        if (m_source.readsIntoBuffers() && m_buffer.size() < piece)
            m_buffer.resize(piece);
        m_bytes = m_source.read(offset, piece, m_buffer.data());
        m_start = offset;
        m_length = piece;
        return m_bytes;
    }
    quint16 u16At(qint64 offset) { return u16(slice(offset, 2)); }
    quint32 u32At(qint64 offset) { return u32(slice(offset, 4)); }

private:
    const ZipArchive::Source& m_source;
    QByteArray m_buffer;
    const char* m_bytes = nullptr;
    qint64 m_start = 0;
    qint64 m_length = 0;
};

// The entries of the central directory.
QList<ZipArchive::Entry> readDirectory(const ZipArchive::Source& source)
{
    const qint64 size = source.size();
    if (size < endRecordSize)
        throw ZipArchive::Unreadable();
    DirectoryReader reader(source);
    // The end record lies within the last 22 + 65,535 bytes: the highest signature there wins.
    const qint64 lowest = std::max<qint64>(0, size - endRecordSize - maximumCommentSize);
    const char* tail = reader.slice(lowest, size - lowest);
    qint64 end = -1;
    for (qint64 p = size - endRecordSize; p >= lowest; --p) {
        if (u32(tail + (p - lowest)) == endSignature) {
            end = p;
            break;
        }
    }
    if (end < 0)
        throw ZipArchive::Unreadable();
    const int count = reader.u16At(end + 10);
    qint64 offset = reader.u32At(end + 16);
    QList<ZipArchive::Entry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char* record = reader.slice(offset, centralRecordSize);
        if (u32(record) != centralSignature)
            throw ZipArchive::Unreadable();
        const qint64 nameLength = u16(record + 28);
        const qint64 extraLength = u16(record + 30);
        const qint64 commentLength = u16(record + 32);
        ZipArchive::Entry entry;
        entry.isEncrypted = (u16(record + 8) & 1) != 0;
        entry.method = u16(record + 10);
        entry.crc32 = u32(record + 16);
        entry.compressedSize = u32(record + 20);
        entry.uncompressedSize = u32(record + 24);
        entry.localHeaderOffset = u32(record + 42);
        entry.name = QString::fromUtf8(reader.slice(offset + centralRecordSize, nameLength), nameLength);
        entries.append(std::move(entry));
        offset += centralRecordSize + nameLength + extraLength + commentLength;
    }
    return entries;
}

// Archives up to this size are read whole at once: their directory read alone would take most of
// them, and each entry read from the file is two more reads and a look at the file's status.
constexpr qint64 archiveReadWhole = 64 * 1024;

std::shared_ptr<const ZipArchive::Source> openFile(const Path& path)
{
    // Only ever read with pread: the descriptor may stay non-blocking.
    platform::RegularFile file = platform::RegularFile::open(path, O_NONBLOCK);
    // A pipe, a socket or a device holds no archive.
    if (file.isNotRegular())
        throw ZipArchive::Unreadable();
    if (!file.isOpen())
        throwErrno(file.error().value());
    if (file.size() <= archiveReadWhole) {
        // One read of the size the file had when opened; a file cut meanwhile is unreadable as a
        // file source finds it, and what changes later is never read.
        QByteArray data(file.size(), Qt::Uninitialized);
        FileSource(std::move(file)).read(0, data.size(), data.data());
        return std::make_shared<MemorySource>(std::move(data));
    }
    return std::make_shared<FileSource>(std::move(file));
}

} // namespace

ZipArchive::ZipArchive(std::shared_ptr<const Source> source)
    : m_source(std::move(source))
    , m_entries(readDirectory(*m_source))
{
}

ZipArchive::ZipArchive(QByteArray data)
    : ZipArchive(std::make_shared<MemorySource>(std::move(data)))
{
}

ZipArchive ZipArchive::fromFile(const Path& path)
{
    return ZipArchive(openFile(path));
}

qint64 ZipArchive::size() const
{
    return m_source->size();
}

qint64 ZipArchive::largestContent(const Entry& entry)
{
    return entry.method == 8 ? entry.compressedSize * maximumDeflateRatio + 1024 : entry.compressedSize;
}

struct ZipArchive::EntryReader::State
{
    std::shared_ptr<const Source> source;
    qint64 start = 0; // of the compressed data in the archive
    qint64 inputSize = 0;
    qint64 consumed = 0;
    const char* piece = nullptr; // compressed bytes fetched and not yet inflated
    qint64 pieceLeft = 0;
    QByteArray buffer; // where a file's compressed bytes are read into
    quint16 method = 0;
    quint32 expectedChecksum = 0;
    uLong checksum = crc32_z(0, nullptr, 0);
    bool finished = false;
    bool inflating = false;
    z_stream stream{};

    ~State()
    {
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

    // The next compressed bytes, when those fetched are all inflated.
    void fetchInput()
    {
        if (pieceLeft > 0 || consumed == inputSize)
            return;
        const bool fromFile = source->readsIntoBuffers();
        const qint64 length = std::min(inputSize - consumed, fromFile ? filePiece : inputSize);
        if (fromFile && buffer.size() < length)
            buffer.resize(length);
        piece = source->read(start + consumed, length, buffer.data());
        pieceLeft = length;
    }
};

ZipArchive::EntryReader::EntryReader(const ZipArchive& archive, const Entry& entry)
    : m_state(std::make_unique<State>())
{
    if (entry.isEncrypted)
        throw Unreadable();
    State& state = *m_state;
    state.source = archive.m_source;
    const qint64 header = entry.localHeaderOffset;
    char local[localHeaderSize];
    const char* bytes = state.source->read(header, localHeaderSize, local);
    if (u32(bytes) != localSignature)
        throw Unreadable();
    state.start = header + localHeaderSize + u16(bytes + 26) + u16(bytes + 28);
    // The whole data range must lie inside the archive before anything is decoded.
    const qint64 size = state.source->size();
    if (state.start > size || entry.compressedSize > size - state.start)
        throw Unreadable();
    state.inputSize = entry.compressedSize;
    state.method = entry.method;
    state.expectedChecksum = entry.crc32;
    if (entry.method == 8) {
        if (inflateInit2(&state.stream, -MAX_WBITS) != Z_OK)
            throw std::bad_alloc();
        state.inflating = true;
    } else if (entry.method != 0) {
        throw Unreadable();
    }
}

ZipArchive::EntryReader::~EntryReader() = default;

void ZipArchive::EntryReader::checkUnchanged() const
{
    m_state->source->checkUnchanged();
}

qint64 ZipArchive::EntryReader::read(char* buffer, qint64 max)
{
    State& state = *m_state;
    if (state.finished || max < 1)
        return 0;
    uchar* out = reinterpret_cast<uchar*>(buffer);
    constexpr qint64 step = 1 << 30; // zlib counts in 32-bit units

    if (state.method == 0) {
        const qint64 length = std::min(max, state.inputSize - state.consumed);
        const char* bytes = state.source->read(state.start + state.consumed, length, buffer);
        if (bytes != buffer)
            std::memcpy(out, bytes, size_t(length));
        state.checksum = crc32_z(state.checksum, out, size_t(length));
        state.consumed += length;
        if (state.consumed == state.inputSize) {
            state.finish();
            state.source->checkUnchanged();
        }
        return length;
    }

    if (state.inputSize == 0) {
        // An empty compressed stream holds nothing.
        state.finish();
        return 0;
    }
    z_stream& stream = state.stream;
    for (;;) {
        state.fetchInput();
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(state.piece));
        stream.avail_in = uInt(std::min(state.pieceLeft, step));
        stream.next_out = out;
        stream.avail_out = uInt(std::min(max, step));
        const uInt availableIn = stream.avail_in;
        const uInt availableOut = stream.avail_out;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        const qint64 wrote = availableOut - stream.avail_out;
        const qint64 used = availableIn - stream.avail_in;
        state.piece += used;
        state.pieceLeft -= used;
        state.consumed += used;
        state.checksum = crc32_z(state.checksum, out, size_t(wrote));
        if (rc == Z_STREAM_END) {
            state.finish();
            state.source->checkUnchanged();
            return wrote;
        }
        if (rc == Z_MEM_ERROR)
            throw std::bad_alloc();
        if (rc != Z_OK && rc != Z_BUF_ERROR)
            throw Unreadable(); // corrupt data
        if (wrote > 0)
            return wrote;
        if (state.consumed == state.inputSize)
            throw Unreadable(); // the stream is cut short before its last block
    }
}

QByteArray ZipArchive::contents(const Entry& entry, qint64 limit) const
{
    EntryReader reader(*this, entry);
    if (limit < 1)
        return {};
    // The recorded size is a hint, never trusted: the buffer grows when the entry holds more, never
    // beyond the limit or what DEFLATE can produce from its input.
    const qint64 hint = entry.method == 8
                            ? std::min(std::max<qint64>(entry.uncompressedSize, 0), largestContent(entry))
                            : entry.compressedSize;
    QByteArray output(std::min(limit, hint), Qt::Uninitialized);
    qint64 produced = 0;
    for (;;) {
        if (produced == output.size()) {
            // Full: one byte more tells the end of the entry (checked) from more content.
            char extra;
            if (reader.read(&extra, 1) == 0)
                break;
            if (produced >= limit) {
                // Cut at the limit: a prefix, which no checksum covers.
                reader.checkUnchanged();
                return output;
            }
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
    if (output.capacity() - produced > (1 << 20))
        output.squeeze();
    return output;
}

} // namespace quorvane
