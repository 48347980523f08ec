#pragma once

#include "core/Path.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <optional>

namespace quorvane {

// One file operation of a plan: move, rename, trash or convert, each with its source; all but
// trash with a destination; convert with an optional largest pixel side.
struct FileOperation
{
    enum class Kind
    {
        move,
        rename,
        trash,
        convert
    };

    Kind kind = Kind::trash;
    Path source;
    Path destination; // empty for trash
    std::optional<int> maxPixelSide;

    static FileOperation move(Path source, Path destination);
    static FileOperation rename(Path source, Path destination);
    static FileOperation trash(Path source);
    static FileOperation convert(Path source, Path destination, std::optional<int> maxPixelSide = {});

    std::optional<Path> destinationPath() const;
    // The same case with its destination replaced; a trash operation is returned unchanged.
    FileOperation withDestination(const Path& destination) const;

    QJsonObject toJson() const;
    // Throws DecodingError.
    static FileOperation fromJson(const QJsonObject& object, const QString& codingPath = {});

    friend bool operator==(const FileOperation&, const FileOperation&) = default;
};

size_t qHash(const FileOperation& operation, size_t seed = 0);

} // namespace quorvane
