#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvane::platform {

// A copy of what is about to be written over, kept in a file of its own in a folder the person knows,
// under a name that says what it holds: "<stem><suffix>", else "<stem> (2)<suffix>", "<stem>
// (3)<suffix>"… A file already there is never replaced; one that already holds the same bytes is
// the copy, so that keeping the same thing twice leaves one file.
class SideCopy
{
public:
    // The copy's path, written whole and flushed to the disk; none when it could not be written
    // (the folder missing or read-only, the disk full): no partial file is left then.
    static std::optional<QString> keep(const QByteArray& bytes, const QString& folder, const QString& stem,
                                       const QString& suffix);
};

} // namespace quorvane::platform
