#include "core/ConvertSpreadsheets.h"

#include "core/ConversionFamily.h"
#include "core/ConversionPlans.h"
#include "core/ParallelFor.h"
#include "core/Paths.h"

#include <QFileInfo>
#include <exception>

namespace quorvane {

Path ConvertSpreadsheets::destination(const Path& source, const SheetNames& sheetNames) const
{
    return destinationOf(conversion(source, sheetNames));
}

namespace {

// A workbook's sheet names as read ahead of the plan; failed when the reader threw.
struct SheetsRead
{
    QStringList names;
    bool failed = false;
};

// The conversion of a workbook whose own status (a link not followed) is given, none when unreadable;
// its sheets are read here unless given as read ahead.
Conversion workbookConversion(const Path& source, const std::optional<FileStatus>& status,
                              const ConvertSpreadsheets::SheetNames& sheetNames,
                              const std::optional<SheetsRead>& readAhead = std::nullopt)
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
    if (readAhead) {
        if (readAhead->failed)
            return oneFile;
        names = readAhead->names;
    } else {
        try {
            if (sheetNames)
                names = sheetNames(source);
        } catch (const std::exception&) {
            return oneFile;
        }
    }
    if (names.size() <= 1)
        return oneFile;
    return appendingComponent(parentPath(source), siblingName(source, QString::fromUtf8(sheetsSuffix)));
}

// Below this many workbooks to open, their sheets are read on the calling thread.
constexpr qsizetype workbooksPerThread = 16;

} // namespace

Conversion ConvertSpreadsheets::conversion(const Path& source, const SheetNames& sheetNames) const
{
    return workbookConversion(source, fileStat(source), sheetNames);
}

Proposal ConvertSpreadsheets::propose(const QList<Path>& files, const SheetNames& sheetNames) const
{
    // The sheets of the regular, local workbooks are read first, several workbooks at once: opening
    // a workbook and finding its list of sheets is a few system calls and a little inflating each.
    std::vector<std::optional<SheetsRead>> sheets(static_cast<size_t>(files.size()));
    const auto readAhead = [&](const std::vector<std::optional<FileStatus>>& statuses) {
        std::vector<qsizetype> toRead;
        for (qsizetype i = 0; i < files.size() && static_cast<size_t>(i) < statuses.size(); ++i) {
            const auto& status = statuses[static_cast<size_t>(i)];
            if (status && status->isRegularFile() && !isDataless(*status) &&
                ConversionFamily::of(files.at(i)) == ConversionFamily::spreadsheets)
                toRead.push_back(i);
        }
        if (!sheetNames)
            return;
        parallelFor(qsizetype(toRead.size()),
                    qsizetype(toRead.size()) >= 2 * workbooksPerThread ? parallelWorkers(4) : 1,
                    [&](qsizetype index, int, std::stop_token) {
                        const qsizetype i = toRead[static_cast<size_t>(index)];
                        SheetsRead read;
                        try {
                            read.names = sheetNames(files.at(i));
                        } catch (const std::exception&) {
                            read.failed = true;
                        }
                        sheets[static_cast<size_t>(i)] = std::move(read);
                    });
    };
    // The rule is asked about the admitted files in their order: the next file of that name is its.
    qsizetype next = 0;
    return proposeConversions(
        files, std::nullopt, SkippedFile::Reason::Kind::notASpreadsheet,
        [&](const Path& source, const FileStatus& status) {
            while (next < files.size() && files.at(next) != source)
                ++next;
            const bool known = next < files.size();
            return workbookConversion(source, status, sheetNames,
                                      known ? sheets[static_cast<size_t>(next++)] : std::nullopt);
        },
        readAhead);
}

} // namespace quorvane
