#pragma once

#include "core/Path.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <exception>
#include <memory>

namespace quorvane {

// A read-only ZIP archive: the entries of its central directory and the bytes of one entry at a time,
// stored or raw DEFLATE, up to a limit the caller chooses. ZIP64 is not read.
//
// An archive opened from a file holds its directory only: each entry is read from the file when it
// is asked for, a piece at a time, so that memory follows the entry being read and not the archive.
// The file stays open as long as the archive or a copy of it. A file cut or changed while its entries
// are read gives Unreadable, never wrong content.
//
// The value is immutable; any number of threads may read entries of one archive at the same time.
class ZipArchive
{
public:
    // One record of the central directory.
    struct Entry
    {
        QString name;       // decoded as UTF-8 whatever the flags say; invalid bytes become U+FFFD
        quint16 method = 0; // 0 stored, 8 DEFLATE
        bool isEncrypted = false;
        qint64 compressedSize = 0;
        qint64 localHeaderOffset = 0;
        quint32 crc32 = 0;           // checksum of the whole uncompressed content
        qint64 uncompressedSize = 0; // as recorded; only a hint for the size of the output buffer

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The only error of the reader: a malformed archive, an encrypted entry, an unsupported method,
    // corrupt compressed data, content that does not match its checksum, or a file that was cut or
    // changed since it was opened.
    struct Unreadable : std::exception
    {
        const char* what() const noexcept override { return "unreadable ZIP archive"; }
    };

    // Parses the central directory of an archive held in memory; throws Unreadable.
    explicit ZipArchive(QByteArray data);

    // Opens the file and reads its central directory. A file that cannot be opened or read throws
    // FileFailure with the reason of its errno (also later, when an entry is read); bytes that are
    // not an archive, or an item that is not a regular file, throw Unreadable.
    static ZipArchive fromFile(const Path& path);

    const QList<Entry>& entries() const { return m_entries; }
    // The archive's size in bytes (for a file, when it was opened).
    qint64 size() const;

    // The most bytes an entry can hold, whatever its recorded size says: its data when stored, what
    // DEFLATE can make of its compressed bytes otherwise.
    static qint64 largestContent(const Entry& entry);

    // The entry's bytes, at most limit of them (a longer content is cut at the limit). Content read
    // whole is checked against the entry's CRC-32; a result cut at the limit cannot be. Throws
    // Unreadable.
    QByteArray contents(const Entry& entry, qint64 limit) const;

    // Reads one entry piece by piece, for callers that work on the bytes while they are decoded.
    // One reader is used by one thread at a time.
    class EntryReader
    {
    public:
        // Checks the entry's local header and data range; throws Unreadable.
        EntryReader(const ZipArchive& archive, const Entry& entry);
        ~EntryReader();
        EntryReader(const EntryReader&) = delete;
        EntryReader& operator=(const EntryReader&) = delete;

        // Decodes up to max more bytes into the buffer and returns their count: 0 only at the end of
        // the entry, whose content is then checked against its CRC-32. Throws Unreadable.
        qint64 read(char* buffer, qint64 max);

        // Throws Unreadable when the archive's file changed since it was opened: for a result cut
        // before the end of its entry, which no checksum covers.
        void checkUnchanged() const;

    private:
        struct State;
        std::unique_ptr<State> m_state;
    };

    // Where the archive's bytes come from: memory or an open file.
    class Source;

private:
    explicit ZipArchive(std::shared_ptr<const Source> source);

    std::shared_ptr<const Source> m_source;
    QList<Entry> m_entries;
};

} // namespace quorvane
