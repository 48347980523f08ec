#pragma once

#include "core/ItemType.h"
#include "core/Path.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <optional>

namespace quorvane {

// One file operation of a plan: move, rename, trash or convert, each with its source; all but
// trash with a destination; convert with an optional largest pixel side. It may also carry the kind
// of item its source was when the plan was checked, which the run compares with what it finds.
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
    // The kind of item the source was when the plan was checked for the person to see
    // (Proposal::validated): the run leaves the operation undone when the source is another kind of
    // item by then. None when not known: the run does not compare. What the operation does does
    // not depend on it, so it is left out of equality, hashing and the JSON form.
    std::optional<ItemType> sourceType;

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

    friend bool operator==(const FileOperation& a, const FileOperation& b)
    {
        return a.kind == b.kind && a.source == b.source && a.destination == b.destination &&
               a.maxPixelSide == b.maxPixelSide;
    }
};

size_t qHash(const FileOperation& operation, size_t seed = 0);

} // namespace quorvane
