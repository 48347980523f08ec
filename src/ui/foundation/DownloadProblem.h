#pragma once

#include <QtGlobal>

namespace quorvane {

// Why the download of a model file failed: the disk lacks `missing` bytes, the transfer stopped, or
// the file received was damaged.
struct DownloadProblem
{
    enum class Kind
    {
        diskFull,
        interrupted,
        corrupted
    };

    Kind kind = Kind::interrupted;
    qint64 missing = 0; // diskFull only

    static DownloadProblem diskFull(qint64 missing) { return {Kind::diskFull, missing}; }
    static DownloadProblem interrupted() { return {Kind::interrupted, 0}; }
    static DownloadProblem corrupted() { return {Kind::corrupted, 0}; }

    friend bool operator==(const DownloadProblem&, const DownloadProblem&) = default;
};

} // namespace quorvane
