#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace quorvane {

// The install state of a downloadable model (the embedding model, or the understanding pack as a
// whole): downloading with the fraction received, failed with why, missing, being verified, or
// installed. The windows show it through their own mirror of the five cases.
struct ModelState
{
    enum class Kind
    {
        downloading,
        failed,
        missing,
        verifying,
        installed
    };

    // Why the last download ended without all its files.
    struct Problem
    {
        enum class Kind
        {
            diskFull,     // the volume lacks `missing` bytes
            interrupted,  // the transfer stopped, or could not start
            corrupted,    // a file received had the wrong digest
            noConnection, // no source could be reached: no network, no such server, no answer
            refused       // the server answered, but not with the file
        };
        Kind kind = Kind::interrupted;
        qint64 missing = 0; // diskFull only
        // Whatever ended the download: bytes received stay on the disk (a partial file, or a file of
        // the pack already in place), and the next download goes on from them.
        bool kept = false;

        static Problem diskFull(qint64 missing, bool kept = false) { return {Kind::diskFull, missing, kept}; }
        static Problem interrupted(bool kept) { return {Kind::interrupted, 0, kept}; }
        static Problem corrupted(bool kept = false) { return {Kind::corrupted, 0, kept}; }
        static Problem noConnection(bool kept) { return {Kind::noConnection, 0, kept}; }
        static Problem refused(bool kept = false) { return {Kind::refused, 0, kept}; }

        friend bool operator==(const Problem&, const Problem&) = default;
    };

    Kind kind = Kind::missing;
    double fraction = 0; // downloading only
    Problem problem{};   // failed only

    static ModelState downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
    static ModelState failed(const Problem& problem) { return {Kind::failed, 0, problem}; }
    static ModelState missing() { return {Kind::missing, 0, {}}; }
    static ModelState verifying() { return {Kind::verifying, 0, {}}; }
    static ModelState installed() { return {Kind::installed, 0, {}}; }

    bool is(Kind k) const { return kind == k; }

    friend bool operator==(const ModelState&, const ModelState&) = default;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::ModelState)
