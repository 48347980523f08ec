#pragma once

#include "core/ConversionPlans.h"
#include "core/Proposal.h"

#include <QHashFunctions>
#include <QStringList>
#include <functional>

namespace quorvane {

// Workbooks written out as CSV text: one file beside a workbook of one sheet, a folder of files
// beside a workbook of several.
struct ConvertSpreadsheets
{
    // The sheet names of a workbook in order; throws a std::exception when the workbook cannot be
    // read. The workbook reader belongs to the conversions, in a library above this one, so the
    // caller hands it in (XLSXReader::sheetNames). A plan over many workbooks asks it from several
    // threads at once.
    using SheetNames = std::function<QStringList(const Path& workbook)>;

    Proposal propose(const QList<Path>& files, const SheetNames& sheetNames) const;

    // Budget.xlsx gives "Budget (feuilles)" when it holds several sheets, else Budget.csv (also
    // when it cannot be read: the conversion step reports that). A cloud-only workbook is never
    // opened. Refuses a file that is not a workbook (notASpreadsheet).
    Path destination(const Path& source, const SheetNames& sheetNames) const;
    // The same, the refusal as a reason.
    Conversion conversion(const Path& source, const SheetNames& sheetNames) const;

    friend bool operator==(const ConvertSpreadsheets&, const ConvertSpreadsheets&) = default;
};

inline size_t qHash(const ConvertSpreadsheets&, size_t seed = 0)
{
    return seed;
}

} // namespace quorvane
