#include "app/ConversionTable.h"

#include "execution/documents/DocumentConverters.h"
#include "execution/images/ImageConverters.h"
#include "execution/spreadsheets/SpreadsheetConverters.h"
#include "execution/video/VideoConverters.h"

namespace quorvane {

ConversionRegistry allConversions()
{
    ConversionRegistry registry;
    ImageConverters().registerIn(registry);
    DocumentConverters().registerIn(registry);
    VideoConverters().registerIn(registry);
    SpreadsheetConverters().registerIn(registry);
    return registry;
}

} // namespace quorvane
