#pragma once

#include <QtGlobal>

namespace quorvane {

// Why the download of a model file failed: the disk lacks `missing` bytes, the transfer stopped, the
// file received was damaged, no server could be reached, or the server refused the file. After a
// stop or without a connection, `kept` says whether bytes received stay for the next attempt.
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
    bool kept = false;  // interrupted and noConnection only

    static DownloadProblem diskFull(qint64 missing) { return {Kind::diskFull, missing, false}; }
    static DownloadProblem interrupted(bool kept) { return {Kind::interrupted, 0, kept}; }
    static DownloadProblem corrupted() { return {Kind::corrupted, 0, false}; }
    static DownloadProblem noConnection(bool kept) { return {Kind::noConnection, 0, kept}; }
    static DownloadProblem refused() { return {Kind::refused, 0, false}; }
    // Whether trying again goes on from the bytes already received (else it starts anew, or needs
    // something done first).
    bool resumes() const { return (kind == Kind::interrupted || kind == Kind::noConnection) && kept; }

    friend bool operator==(const DownloadProblem&, const DownloadProblem&) = default;
};

} // namespace quorvane
