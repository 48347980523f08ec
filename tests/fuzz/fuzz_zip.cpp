// Any bytes as a ZIP archive: the directory and every entry, read whole and in small pieces, must
// end in content or ZipArchive::Unreadable, and both ways of reading must agree; the same bytes read
// from a file must give the same directory and contents.

#include "execution/spreadsheets/ZipArchive.h"

#include <QFile>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <unistd.h>

using quorvane::ZipArchive;

namespace {

// The directory and each entry's contents (none when refused) of an archive; none when the directory
// is refused.
struct Reading
{
    QList<ZipArchive::Entry> entries;
    QList<std::optional<QByteArray>> contents;
    friend bool operator==(const Reading&, const Reading&) = default;
};

std::optional<Reading> readAll(const ZipArchive& archive)
{
    Reading reading;
    reading.entries = archive.entries();
    for (qsizetype i = 0; i < reading.entries.size() && i < 16; ++i) {
        try {
            reading.contents.append(archive.contents(reading.entries[i], 1 << 20));
        } catch (const ZipArchive::Unreadable&) {
            reading.contents.append(std::nullopt);
        }
    }
    return reading;
}

void fileAgrees(const QByteArray& bytes, const std::optional<Reading>& inMemory)
{
    static const QString path = QStringLiteral("/dev/shm/quorvane-fuzz-zip-%1.zip").arg(::getpid());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return;
    file.close();
    std::optional<Reading> fromFile;
    try {
        fromFile = readAll(ZipArchive::fromFile(path));
    } catch (const ZipArchive::Unreadable&) {
    }
    if (fromFile != inMemory)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<Reading> inMemory;
    try {
        inMemory = readAll(ZipArchive(bytes));
    } catch (const ZipArchive::Unreadable&) {
    }
    fileAgrees(bytes, inMemory);
    try {
        const ZipArchive archive(bytes);
        int read = 0;
        for (const ZipArchive::Entry& entry : archive.entries()) {
            if (++read > 16)
                break;
            QByteArray whole;
            bool wholeFailed = false;
            try {
                whole = archive.contents(entry, 1 << 20);
            } catch (const ZipArchive::Unreadable&) {
                wholeFailed = true;
            }
            QByteArray pieces;
            try {
                ZipArchive::EntryReader reader(archive, entry);
                char buffer[777];
                for (qint64 got;
                     pieces.size() <= (1 << 20) && (got = reader.read(buffer, sizeof buffer)) > 0;)
                    pieces.append(buffer, got);
            } catch (const ZipArchive::Unreadable&) {
                if (!wholeFailed && whole.size() < (1 << 20))
                    std::abort(); // read whole without error, refused in pieces
                continue;
            }
            if (!wholeFailed && !pieces.startsWith(whole))
                std::abort();
        }
    } catch (const ZipArchive::Unreadable&) {
    }
    return 0;
}
