#pragma once

#include "execution/ConversionSteps.h"

namespace quorvane {

// Gives the executor's table its workbook steps: writeFirstSheetAsCSV and writeSheetsAsCSVFiles.
void installSpreadsheetConversions(ConversionSteps& steps);

} // namespace quorvane
