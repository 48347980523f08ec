// Any workbook parts: the input holds the XML of the workbook, its relationships, the shared strings,
// the styles and two sheets, separated by the byte 0x1E. They are packed as stored entries (so that the
// fuzzer works on the XML itself) and read; only typed errors may come out.

#include "execution/XLSXReader.h"
#include "execution/ZipArchive.h"

#include <QFile>
#include <cstdint>
#include <unistd.h>
#include <zlib.h>

using namespace quorvane;

namespace {

void put16(QByteArray& out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}
void put32(QByteArray& out, quint32 value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

QByteArray storedArchive(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const auto& [name, content] : entries) {
        const quint32 crc =
            quint32(crc32_z(0, reinterpret_cast<const Bytef*>(content.constData()), size_t(content.size())));
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put32(out, 20); // version, flags
        put32(out, 0);  // method, time
        put16(out, 0);  // date
        put32(out, crc);
        put32(out, quint32(content.size()));
        put32(out, quint32(content.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out.append(name).append(content);
        put32(central, 0x02014b50);
        put32(central, 20 | (20 << 16));
        put32(central, 0);
        put32(central, 0);
        put32(central, crc);
        put32(central, quint32(content.size()));
        put32(central, quint32(content.size()));
        put16(central, quint32(name.size()));
        put32(central, 0);
        put32(central, 0);
        put32(central, 0);
        put32(central, offset);
        central.append(name);
    }
    const quint32 offset = quint32(out.size());
    out.append(central);
    put32(out, 0x06054b50);
    put32(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, offset);
    put16(out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/quorvane-fuzz-%1.xlsx").arg(::getpid());
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x1e');
    static const char* const names[] = {"xl/workbook.xml",          "xl/_rels/workbook.xml.rels",
                                        "xl/sharedStrings.xml",     "xl/styles.xml",
                                        "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
    QList<QPair<QByteArray, QByteArray>> entries;
    for (qsizetype i = 0; i < parts.size() && i < 6; ++i)
        entries.append({names[i], parts[i]});
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(storedArchive(entries));
    file.close();
    try {
        XLSXReader::sheetNames(path);
        for (const SpreadsheetTable& table : XLSXReader::read(path, (size & 1) != 0))
            table.csvText((size & 2) != 0);
    } catch (const XLSXReader::Unreadable&) {
    } catch (const ZipArchive::Unreadable&) {
    }
    return 0;
}
