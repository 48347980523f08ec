#pragma once

#include "core/Path.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace quorvane {

// The coarse kind of a file, decided from its name alone. Compares, switches and hashes like its
// enumeration: FileCategory::images, category == FileCategory::other, switch (category).
struct FileCategory
{
    // Declared in this order; the order is part of hashing and of every list shown to the user.
    enum Value : quint8
    {
        documents,
        screenshots,
        images,
        videos,
        audio,
        archives,
        installers,
        other
    };

    Value value = other;

    constexpr FileCategory() = default;
    constexpr FileCategory(Value v)
        : value(v)
    {
    }
    constexpr operator Value() const { return value; }

    // The eight categories in their declared order.
    static const QList<FileCategory>& allCases();

    // The category of a file from its name; never touches the disk.
    static FileCategory of(const Path& file);

    // Lower-case extensions the type registry does not place as the design wants, with their category.
    static const QHash<QString, FileCategory>& categoryByExtension();

    // Whether a file name (extension included) starts like a screenshot's name.
    static bool isScreenshotName(const QString& fileName);

    // The name shown for the category and given to the folder the by-type plan creates, in the
    // current language ("Documents", "Captures", "Images", …).
    QString localizedName() const;

    // "documents", "screenshots", …: the key of the JSON form.
    QString caseName() const;

    // {"images":{}}
    QJsonObject toJson() const;
    // Exactly one key naming a category, whose value is an object; keys naming no category are
    // ignored. Throws DecodingError.
    static FileCategory fromJson(const QJsonValue& value, const QString& codingPath = {});
};

inline size_t qHash(FileCategory category, size_t seed = 0)
{
    return ::qHash(static_cast<int>(category.value), seed);
}

} // namespace quorvane
