#pragma once

#include <QtGlobal>

namespace quorvane {

// Why the download of a model file failed: the disk lacks `missing` bytes, the transfer stopped, the
// file received was damaged, no server could be reached, or the server refused the file. Whatever
// the reason, `kept` says whether bytes received stay for the next attempt.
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
    bool kept = false;

    static DownloadProblem diskFull(qint64 missing, bool kept = false)
    {
        return {Kind::diskFull, missing, kept};
    }
    static DownloadProblem interrupted(bool kept) { return {Kind::interrupted, 0, kept}; }
    static DownloadProblem corrupted(bool kept = false) { return {Kind::corrupted, 0, kept}; }
    static DownloadProblem noConnection(bool kept) { return {Kind::noConnection, 0, kept}; }
    static DownloadProblem refused(bool kept = false) { return {Kind::refused, 0, kept}; }
    // Whether trying again goes on from the bytes already received, whatever stopped the download
    // (else it starts anew).
    bool resumes() const { return kept; }

    friend bool operator==(const DownloadProblem&, const DownloadProblem&) = default;
};

} // namespace quorvane
