#pragma once

#include <QtGlobal>

namespace quorvane {

// Why the download of a model file failed: the disk lacks `missing` bytes, the transfer stopped, the
// file received was damaged, no server could be reached, or the server refused the file.
struct DownloadProblem
{
    enum class Kind
    {
        diskFull,
        interrupted,
        corrupted,
        noConnection,
        refused
    };

    Kind kind = Kind::interrupted;
    qint64 missing = 0; // diskFull only

    static DownloadProblem diskFull(qint64 missing) { return {Kind::diskFull, missing}; }
    static DownloadProblem interrupted() { return {Kind::interrupted, 0}; }
    static DownloadProblem corrupted() { return {Kind::corrupted, 0}; }
    static DownloadProblem noConnection() { return {Kind::noConnection, 0}; }
    static DownloadProblem refused() { return {Kind::refused, 0}; }
    // Whether trying again goes on from the bytes already received (else it starts anew, or needs
    // something done first).
    bool resumes() const { return kind == Kind::interrupted || kind == Kind::noConnection; }

    friend bool operator==(const DownloadProblem&, const DownloadProblem&) = default;
};

} // namespace quorvane
