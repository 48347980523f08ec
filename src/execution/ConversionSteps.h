#pragma once

#include "core/ConvertDocuments.h"
#include "core/Path.h"
#include "execution/ConversionHelpers.h"
#include "platform/UniformType.h"

#include <QString>
#include <functional>
#include <optional>

namespace quorvane {

// The conversion steps the executor hands a convert operation to, one entry per kind of source.
// Most steps need image, PDF, office and media libraries that this QtCore-only library does not
// link: each conversion library fills its own entries (installDocumentConversions,
// installImageConversions, installVideoConversions, and installSpreadsheetConversions here) and the
// application gives the filled table to its Executor.
//
// Every step writes its whole output at `temporary` (a file, or a folder for PDF pages and for
// several CSV files), never at the destination, and throws FileFailure. An entry left empty makes
// the operation fail with that kind's own conversion code.
struct ConversionSteps
{
    // A text document rewritten in the format; the stop check may end it.
    std::function<void(const Path& source, const Path& temporary, ConvertDocuments::Format format,
                       const StopCheck& shouldStop)>
        convertDocumentFile;
    // Every page of a PDF as a PNG file in a new folder.
    std::function<void(const Path& source, const Path& temporary, const StopCheck& shouldStop)>
        renderPDFPages;
    // A video (or its sound) in the container the extension names, reduced when maxPixelSide is set.
    std::function<void(const Path& source, const Path& temporary, const QString& fileExtension,
                       std::optional<int> maxPixelSide, const StopCheck& shouldStop)>
        convertVideoFile;
    // A workbook's first sheet as one CSV file.
    std::function<void(const Path& source, const Path& temporary)> writeFirstSheetAsCSV;
    // Every sheet of a workbook as a CSV file in a new folder.
    std::function<void(const Path& source, const Path& temporary)> writeSheetsAsCSVFiles;
    // An image re-encoded in the type, reduced when maxPixelSide is set.
    std::function<void(const Path& source, const Path& temporary, const platform::UniformType& type,
                       std::optional<int> maxPixelSide)>
        convertImageFile;
};

} // namespace quorvane
