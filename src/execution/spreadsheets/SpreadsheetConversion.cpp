/*
 * Turns a workbook, or a table already in memory, into CSV files in UTF-8. A workbook is read and
 * checked before its destination is created, then its sheets go out one after another, either a
 * lone sheet to one file or each sheet to its own file in a new directory. Reading and writing
 * both ask the default locale for its decimal sign, so that locale must stay the same in between.
 */
#include "execution/spreadsheets/SpreadsheetConversion.h"

#include "core/Paths.h"
#include "execution/ConversionHelpers.h"
#include "execution/FileFailure.h"
#include "execution/spreadsheets/XLSXReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace quorvane {

namespace {

// Spreadsheet programs commonly need this mark to take a CSV file for UTF-8, so it has to be the
// first thing written.
const QByteArray byteOrderMark = "\xEF\xBB\xBF";

// The workbook read whole, its sheets still as parsed cells: each sheet's text is made when it is
// written, so that only one sheet's CSV text is held at a time.
XLSXReader::Workbook readWorkbook(const Path& source)
{
    std::optional<XLSXReader::Workbook> workbook;
    try {
        workbook.emplace(source, usesDecimalComma());
    } catch (const std::exception&) {
        // The reader's own reason is not the step's: only whether the source is still there.
        throw FileFailure(unreadableSourceReason(source, FailureReason::workbookUnreadable));
    }
    // Past this check there is at least one sheet, which lets writeFirstSheetAsCSV ask for sheet
    // 0.
    if (workbook->sheetNames().isEmpty())
        throw FileFailure(unreadableSourceReason(source, FailureReason::workbookUnreadable));
    return std::move(*workbook);
}

void writePieces(const Path& path, QList<QByteArray> pieces)
{
    pieces.prepend(byteOrderMark);
    if (const int error = writeNewFile(path, pieces); error != 0)
        throw FileFailure(FailureReason::fromErrno(error));
}

// The sheet's text written as it is made, a few pieces at a time.
void writeSheet(const XLSXReader::Workbook& workbook, qsizetype sheet, const Path& path)
{
    const int error = writeNewFile(path, [&](const std::function<void(const QByteArray&)>& write) {
        write(byteOrderMark);
        workbook.csvText(sheet, usesDecimalComma(), write);
    });
    if (error != 0)
        throw FileFailure(FailureReason::fromErrno(error));
}

} // namespace

bool usesDecimalComma()
{
    return QLocale().decimalPoint() == QLatin1String(",");
}

// Gives one name per sheet in the same order, since writeSheetsAsCSVFiles pairs names and sheets
// by index. Names differing only in case count as duplicates: "Data" and "data" give "Data.csv"
// and "data (2).csv".
QStringList csvFileNames(const QStringList& sheetNames)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& sheetName : sheetNames) {
        QString name = sheetName;
        name.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(':'), QLatin1Char('-'));
        if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
            name = QCoreApplication::translate("SpreadsheetConversion", "Feuille %1").arg(taken.size() + 1);
        QString candidate = name;
        // The suffixed name is tested too: after "A" and "a", a sheet called "A (2)" becomes "A
        // (2) (2)".
        for (int k = 2; taken.contains(candidate.toLower()); ++k)
            candidate = name + QStringLiteral(" (%1)").arg(k);
        taken.insert(candidate.toLower());
        names.append(candidate + QStringLiteral(".csv"));
    }
    return names;
}

void writeCSVFile(const SpreadsheetTable& table, const Path& path)
{
    writePieces(path, {table.csvText(usesDecimalComma()).toUtf8()});
}

void writeFirstSheetAsCSV(const Path& source, const Path& temporary)
{
    const XLSXReader::Workbook workbook = readWorkbook(source);
    if (workbook.sheetNames().size() > 1)
        throw FileFailure(FailureReason::other(FailureReason::workbookUnreadable));
    writeSheet(workbook, 0, temporary);
}

void writeSheetsAsCSVFiles(const Path& source, const Path& temporary)
{
    const XLSXReader::Workbook workbook = readWorkbook(source);
    // mkdir fails when the path exists, so the removal below only concerns a directory made here.
    if (::mkdir(QFile::encodeName(temporary).constData(), 0755) != 0)
        throw FileFailure(FailureReason::fromErrno(errno));
    const QStringList fileNames = csvFileNames(workbook.sheetNames());
    for (qsizetype i = 0; i < fileNames.size(); ++i) {
        try {
            writeSheet(workbook, i, appendingComponent(temporary, fileNames[i]));
        } catch (const FileFailure&) {
            removeItemQuietly(temporary);
            throw;
        }
    }
}

} // namespace quorvane
