#include "app/ConversionTable.h"

#include "execution/SpreadsheetConversionSteps.h"
#include "execution/documents/DocumentConversionSteps.h"
#include "execution/images/ImageConversionSteps.h"
#include "execution/video/VideoConversionSteps.h"

namespace quorvane {

ConversionSteps allConversionSteps()
{
    ConversionSteps steps;
    installImageConversions(steps);
    installDocumentConversions(steps);
    installVideoConversions(steps);
    installSpreadsheetConversions(steps);
    return steps;
}

} // namespace quorvane
