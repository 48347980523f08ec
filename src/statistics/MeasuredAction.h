#pragma once

#include <QString>
#include <array>

namespace quorvane {

// The action of a run or of a closed preview. On the wire each value is its case name.
enum class MeasuredAction
{
    byType,
    byDate,
    toSort,
    duplicates,
    cleanUp,
    custom,
    rename,
    convertImages,
    convertDocuments,
    pdfToImages,
    convertVideos,
    spreadsheetToCSV,
    other,
};

inline QString rawValue(MeasuredAction value)
{
    static constexpr std::array names{
        "byType",        "byDate",           "toSort",        "duplicates",       "cleanUp",
        "custom",        "rename",           "convertImages", "convertDocuments", "pdfToImages",
        "convertVideos", "spreadsheetToCSV", "other"};
    const auto index = static_cast<std::size_t>(value);
    return index < names.size() ? QString::fromLatin1(names[index]) : QString();
}

} // namespace quorvane
