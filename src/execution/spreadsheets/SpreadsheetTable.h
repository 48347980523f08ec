#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quorvane {

// One sheet of a workbook as a rectangular grid of texts: every row has the same number of cells.
struct SpreadsheetTable
{
    QString name;
    QList<QStringList> rows;

    // The grid as CSV text: fields separated by ";" when semicolon, else ","; a field holding the
    // separator, a double quote, a line feed or a carriage return is quoted with its quotes doubled;
    // every row, the last included, ends with CR LF. A table without rows gives a single CR LF.
    QString csvText(bool semicolon) const;

    friend bool operator==(const SpreadsheetTable&, const SpreadsheetTable&) = default;
};

} // namespace quorvane
