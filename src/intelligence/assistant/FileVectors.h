#pragma once

#include <QList>
#include <QSet>

namespace quorvane {

// The vectors of a list of files: one per file, in the order of the request, and the positions of
// the files whose vector was computed from their name alone (no text could be read from them).
struct FileVectors
{
    QList<QList<float>> vectors;
    QSet<int> nameOnly;

    bool operator==(const FileVectors&) const = default;
};

} // namespace quorvane
