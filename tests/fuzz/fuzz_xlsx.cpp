// Any workbook parts: the input holds the XML of the workbook, its relationships, the shared strings,
// the styles and two sheets, separated by the byte 0x1E. They are packed as stored entries (so that the
// fuzzer works on the XML itself) and read; only typed errors may come out.

#include "ZipWriter.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "execution/spreadsheets/ZipArchive.h"

#include <QFile>
#include <cstdint>
#include <unistd.h>

using namespace quorvane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path = QStringLiteral("/dev/shm/quorvane-fuzz-%1.xlsx").arg(::getpid());
    const QList<QByteArray> parts =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\x1e');
    static const char* const names[] = {"xl/workbook.xml",          "xl/_rels/workbook.xml.rels",
                                        "xl/sharedStrings.xml",     "xl/styles.xml",
                                        "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml"};
    test::ZipWriter archive;
    for (qsizetype i = 0; i < parts.size() && i < 6; ++i)
        archive.stored(names[i], parts[i]);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(archive.archive());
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
