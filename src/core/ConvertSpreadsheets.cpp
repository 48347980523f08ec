#include "core/ConvertSpreadsheets.h"

#include "core/ConversionFamily.h"
#include "core/ConversionPlans.h"
#include "core/Paths.h"

#include <QFileInfo>
#include <exception>

namespace quorvane {

Path ConvertSpreadsheets::destination(const Path& source, const SheetNames& sheetNames) const
{
    return destinationOf(conversion(source, sheetNames));
}

namespace {

// The conversion of a workbook whose own status (a link not followed) is given, none when unreadable.
Conversion workbookConversion(const Path& source, const std::optional<FileStatus>& status,
                              const ConvertSpreadsheets::SheetNames& sheetNames)
{
    if (ConversionFamily::of(source) != ConversionFamily::spreadsheets)
        return SkippedFile::Reason::Kind::notASpreadsheet;
    const Path oneFile = replacingExtension(source, QStringLiteral("csv"));
    if (status && isDataless(*status))
        return oneFile; // opening it would start a download; the plan skips it as inCloud
    // Only a regular file is opened (a link to one is followed): opening a named pipe would wait
    // for a writer. Anything else converts as one file, and its conversion step reports the fault.
    const bool regular =
        status && (status->isSymbolicLink() ? QFileInfo(source).isFile() : status->isRegularFile());
    if (!regular)
        return oneFile;
    Q_ASSERT(sheetNames);
    QStringList names;
    try {
        if (sheetNames)
            names = sheetNames(source);
    } catch (const std::exception&) {
        return oneFile;
    }
    if (names.size() <= 1)
        return oneFile;
    return appendingComponent(parentPath(source), siblingName(source, QString::fromUtf8(sheetsSuffix)));
}

} // namespace

Conversion ConvertSpreadsheets::conversion(const Path& source, const SheetNames& sheetNames) const
{
    return workbookConversion(source, fileStat(source), sheetNames);
}

Proposal ConvertSpreadsheets::propose(const QList<Path>& files, const SheetNames& sheetNames) const
{
    return proposeConversions(files, std::nullopt, SkippedFile::Reason::Kind::notASpreadsheet,
                              [&sheetNames](const Path& source, const FileStatus& status) {
                                  return workbookConversion(source, status, sheetNames);
                              });
}

} // namespace quorvane
