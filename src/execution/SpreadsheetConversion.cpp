/*
 * Turns a workbook into CSV, either one file for a single sheet or a folder with a file per sheet.
 * Both ways read the whole workbook before creating anything, so an unreadable source leaves no
 * output behind. Failures of reading, creating the folder and writing are raised as FileFailure.
 */
#include "execution/SpreadsheetConversion.h"

#include "core/Paths.h"
#include "execution/ConversionHelpers.h"
#include "execution/FileFailure.h"
#include "execution/XLSXReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <cerrno>
#include <sys/stat.h>

namespace quorvane {

namespace {

QList<SpreadsheetTable> readWorkbook(const Path& source)
{
    QList<SpreadsheetTable> sheets;
    try {
        sheets = XLSXReader::read(source, usesDecimalComma());
    } catch (const std::exception&) {
        // The reader's own reason is not the step's: only whether the source is still there.
        throw FileFailure(unreadableSourceReason(source, FailureReason::workbookUnreadable));
    }
    if (sheets.isEmpty())
        throw FileFailure(unreadableSourceReason(source, FailureReason::workbookUnreadable));
    return sheets;
}

} // namespace

bool usesDecimalComma()
{
    return QLocale().decimalPoint() == QLatin1String(",");
}

// Names are compared in lower case, so they stay distinct on file systems that ignore case: "A/B"
// and "a-b" give "A-B.csv" and "a-b (2).csv". A name that is empty or starts with a dot is
// replaced by a numbered one; as each sheet adds one entry to taken, the number is the sheet's
// position.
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
        for (int k = 2; taken.contains(candidate.toLower()); ++k)
            candidate = name + QStringLiteral(" (%1)").arg(k);
        taken.insert(candidate.toLower());
        names.append(candidate + QStringLiteral(".csv"));
    }
    return names;
}

void writeCSVFile(const SpreadsheetTable& table, const Path& path)
{
    // The leading byte order mark lets spreadsheet programs recognise UTF-8. With a decimal comma
    // the separator is a semicolon, so 1,5 needs no quotes.
    const QString text = QChar(0xFEFF) + table.csvText(usesDecimalComma());
    if (const int error = writeNewFile(path, text.toUtf8()); error != 0)
        throw FileFailure(FailureReason::fromErrno(error));
}

void writeFirstSheetAsCSV(const Path& source, const Path& temporary)
{
    const QList<SpreadsheetTable> sheets = readWorkbook(source);
    // A single file holds one sheet; refusing here avoids dropping the others silently.
    if (sheets.size() > 1)
        throw FileFailure(FailureReason::other(FailureReason::workbookUnreadable));
    writeCSVFile(sheets.first(), temporary);
}

void writeSheetsAsCSVFiles(const Path& source, const Path& temporary)
{
    const QList<SpreadsheetTable> sheets = readWorkbook(source);
    // mkdir fails if the path already exists, so the removal below only affects a folder made by
    // this call.
    if (::mkdir(QFile::encodeName(temporary).constData(), 0755) != 0)
        throw FileFailure(FailureReason::fromErrno(errno));
    QStringList sheetNames;
    for (const SpreadsheetTable& sheet : sheets)
        sheetNames.append(sheet.name);
    const QStringList fileNames = csvFileNames(sheetNames);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        try {
            writeCSVFile(sheets[i], appendingComponent(temporary, fileNames[i]));
        } catch (const FileFailure&) {
            removeItemQuietly(temporary);
            throw;
        }
    }
}

} // namespace quorvane
