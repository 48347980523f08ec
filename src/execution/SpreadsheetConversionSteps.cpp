/*
 * Fills two entries of the caller's step table with lambdas that forward to the workbook
 * functions, leaving its other entries untouched.
 */
#include "execution/SpreadsheetConversionSteps.h"

#include "execution/SpreadsheetConversion.h"

namespace quorvane {

void installSpreadsheetConversions(ConversionSteps& steps)
{
    steps.writeFirstSheetAsCSV = [](const Path& source, const Path& temporary) {
        writeFirstSheetAsCSV(source, temporary);
    };
    steps.writeSheetsAsCSVFiles = [](const Path& source, const Path& temporary) {
        writeSheetsAsCSVFiles(source, temporary);
    };
}

} // namespace quorvane
