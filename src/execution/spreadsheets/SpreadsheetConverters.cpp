#include "execution/spreadsheets/SpreadsheetConverters.h"

#include "execution/spreadsheets/SpreadsheetConversion.h"

namespace quorvane {

SpreadsheetConverters::SpreadsheetConverters()
    : writeFirstSheetAsCSV(&quorvane::writeFirstSheetAsCSV)
    , writeSheetsAsCSVFiles(&quorvane::writeSheetsAsCSVFiles)
{
}

void SpreadsheetConverters::registerIn(ConversionRegistry& registry) const
{
    registry.add(
        ConversionFamily::spreadsheets,
        [oneFile = writeFirstSheetAsCSV, folder = writeSheetsAsCSVFiles](const ConversionRequest& request) {
            const auto& step = request.outputExtension() == QLatin1String("csv") ? oneFile : folder;
            step(request.source, request.temporary);
        });
}

} // namespace quorvane
