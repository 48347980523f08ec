#pragma once

#include "core/Path.h"
#include "execution/spreadsheets/SpreadsheetTable.h"

#include <QStringList>

namespace quorvane {

// Whether the user's current locale writes decimals with a comma. Such a locale gets numbers
// with "," and fields separated by ";" in the CSV files, any other numbers with "." and ",".
bool usesDecimalComma();

// Writes the workbook's only sheet as one CSV file at the temporary path. A workbook that turns out
// to hold several sheets fails with other(-9) and nothing is written: its other sheets would be
// lost without a word (the plan proposes a folder of CSV files for such a workbook). Throws
// FileFailure: sourceMissing when the source is gone; other(-9) when it cannot be read or has no
// sheet; the write's reason (destinationExists when a file stands at the path).
void writeFirstSheetAsCSV(const Path& source, const Path& temporary);

// Writes every sheet of the workbook as a CSV file in a new folder at the temporary path, named
// after the sheets (see csvFileNames). Throws as writeFirstSheetAsCSV, and the errno reason when
// the folder cannot be created; when a file cannot be written the folder is removed.
void writeSheetsAsCSVFiles(const Path& source, const Path& temporary);

// Writes the table as a new file: the UTF-8 byte order mark, then its CSV text in UTF-8. Never
// replaces a file. Throws FileFailure with the errno reason of the write.
void writeCSVFile(const SpreadsheetTable& table, const Path& path);

// The CSV file names of sheets in workbook order: "/" and ":" become "-"; a name that is empty or
// begins with "." becomes "Feuille N" (N its position from 1); names equal but for letter case get
// " (2)", " (3)", …; then ".csv".
QStringList csvFileNames(const QStringList& sheetNames);

} // namespace quorvane
