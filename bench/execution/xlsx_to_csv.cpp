// Writes the CSV text of every sheet of a workbook to standard output, the way the conversion step
// builds it: for timing the workbook reader as a whole process beside other converters.
//   quorvane-xlsx-to-csv WORKBOOK.xlsx > out.csv

#include "execution/XLSXReader.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK.xlsx\n", argv[0]);
        return 2;
    }
    try {
        const QList<quorvane::SpreadsheetTable> tables =
            quorvane::XLSXReader::read(QString::fromLocal8Bit(argv[1]), false);
        for (const quorvane::SpreadsheetTable& table : tables) {
            const QByteArray bytes = table.csvText(false).toUtf8();
            std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
