// Writes the CSV text of every sheet of a workbook to standard output, the way the conversion step
// builds it (the workbook read whole as parsed cells, then each sheet's text in pieces): for timing
// the workbook reader as a whole process beside other converters.
//   quorvane-xlsx-to-csv WORKBOOK.xlsx > out.csv

#include "execution/spreadsheets/XLSXReader.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORKBOOK.xlsx\n", argv[0]);
        return 2;
    }
    try {
        const quorvane::XLSXReader::Workbook workbook(QString::fromLocal8Bit(argv[1]), false);
        for (qsizetype sheet = 0; sheet < workbook.sheetNames().size(); ++sheet) {
            workbook.csvText(sheet, false, [](const QByteArray& piece) {
                std::fwrite(piece.constData(), 1, size_t(piece.size()), stdout);
            });
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
