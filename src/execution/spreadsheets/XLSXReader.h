#pragma once

#include "core/Path.h"
#include "execution/spreadsheets/SpreadsheetTable.h"

#include <QList>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

namespace quorvane {

// Reads Office Open XML workbooks (.xlsx) as far as listing their sheets and reading every sheet as a
// grid of texts: the stored value of each cell, dates, times and durations written as text in the
// workbook's date system (1900 or 1904), booleans as VRAI and FAUX. Formulas, merged cells, hidden
// sheets and other formats are ignored.
//
// Every call opens the file anew and shares nothing, so calls may run on several threads at once.
// Failures: the file that cannot be read throws FileFailure (errno reason), an archive that cannot
// be read ZipArchive::Unreadable, and every missing, malformed or oversized part of the workbook and
// every sheet beyond the limits XLSXReader::Unreadable.
namespace XLSXReader {

struct Unreadable : std::exception
{
    const char* what() const noexcept override { return "unreadable workbook"; }
};

// At most this many bytes are unpacked from one part of the workbook.
constexpr qint64 maximumPartSize = 67'108'864;
constexpr int maximumRows = 1'048'576;
constexpr int maximumColumns = 16'384;
constexpr qint64 maximumCells = 10'000'000;
// The sheets of one workbook together hold at most this many cells, each row counted as one cell at
// least (in their grids, and in the cells and rows of their parts). Without it, a small file whose
// parts unpack to many sheets at the limit would take the computer's whole memory.
constexpr qint64 maximumWorkbookCells = 4 * maximumCells;

// The sheet names in workbook order. Reads only the workbook and its relationships.
QStringList sheetNames(const Path& path);

// Every sheet in workbook order. With decimalComma, numbers are written with "," as decimal
// separator. Any failure fails the whole call.
QList<SpreadsheetTable> read(const Path& path, bool decimalComma);

// A workbook read whole, its sheets held as parsed cells: a compact form, a fraction of the memory of
// their texts. Opening it reads and checks all that read() does and fails as read() does; after
// that the texts are made one sheet at a time, so that a caller that writes each sheet out never
// holds the texts of a whole workbook.
class Workbook
{
public:
    Workbook(const Path& path, bool decimalComma);
    ~Workbook();
    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;

    QStringList sheetNames() const;
    // The grid of a sheet (counted from 0 in workbook order), as read() gives it.
    SpreadsheetTable table(qsizetype sheet) const;
    // The CSV text of a sheet in UTF-8, exactly table(sheet).csvText(semicolon) encoded, in pieces
    // of whole rows to be written one after the other.
    QList<QByteArray> csvText(qsizetype sheet, bool semicolon) const;
    // The same text handed to write piece by piece, in order, as it is made: a few hundred rows a
    // piece, made on several threads a few pieces at a time, so that the whole text is never held.
    void csvText(qsizetype sheet, bool semicolon, const std::function<void(const QByteArray&)>& write) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

} // namespace XLSXReader

} // namespace quorvane
