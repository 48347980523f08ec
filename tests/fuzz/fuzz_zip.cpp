// Any bytes as a ZIP archive: the directory and every entry, read whole and in small pieces, must
// end in content or ZipArchive::Unreadable, and both ways of reading must agree.

#include "execution/ZipArchive.h"

#include <cstdint>
#include <cstdlib>

using quorvane::ZipArchive;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const ZipArchive archive(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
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
