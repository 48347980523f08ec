#pragma once

#include "ui/foundation/DownloadProblem.h"

namespace quorvane {

// The state of a downloadable file (the embedding model, the photos-and-sounds option) as the windows
// show it: downloading with the fraction done, failed with its problem, missing, being verified, or
// installed.
struct ModelProgress
{
    enum class Kind
    {
        downloading,
        failed,
        missing,
        verifying,
        installed
    };

    Kind kind = Kind::missing;
    double fraction = 0;       // downloading only
    DownloadProblem problem{}; // failed only

    static ModelProgress downloading(double fraction) { return {Kind::downloading, fraction, {}}; }
    static ModelProgress failed(const DownloadProblem& problem) { return {Kind::failed, 0, problem}; }
    static ModelProgress missing() { return {Kind::missing, 0, {}}; }
    static ModelProgress verifying() { return {Kind::verifying, 0, {}}; }
    static ModelProgress installed() { return {Kind::installed, 0, {}}; }

    friend bool operator==(const ModelProgress&, const ModelProgress&) = default;
};

} // namespace quorvane
