#pragma once

#include "execution/ConversionRegistry.h"

#include <functional>

namespace quorvane {

// The spreadsheets family of conversions: a destination with the extension "csv" gets the
// workbook's first sheet as one CSV file, any other a folder of CSV files, one per sheet.
struct SpreadsheetConverters
{
    std::function<void(const Path& source, const Path& temporary)> writeFirstSheetAsCSV;
    std::function<void(const Path& source, const Path& temporary)> writeSheetsAsCSVFiles;

    // The real steps, through the workbook reader.
    SpreadsheetConverters();

    // Gives the registry the spreadsheets converter. Throws as ConversionRegistry::add.
    void registerIn(ConversionRegistry& registry) const;
};

} // namespace quorvane
