#include "core/FileOperation.h"

#include "core/DecodingError.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace quorvane {

namespace {
const char* caseName(FileOperation::Kind kind)
{
    switch (kind) {
    case FileOperation::Kind::move: return "move";
    case FileOperation::Kind::rename: return "rename";
    case FileOperation::Kind::trash: return "trash";
    case FileOperation::Kind::convert: return "convert";
    }
    return "trash";
}

QString requiredPath(const QJsonObject& fields, const QString& key, const QString& path)
{
    const auto it = fields.constFind(key);
    if (it == fields.constEnd())
        throw DecodingError::missingKey(key, path);
    if (it->isNull())
        throw DecodingError(DecodingError::Kind::valueNotFound,
                            QStringLiteral("Expected String value but found null instead."),
                            joinedCodingPath(path, key));
    if (!it->isString())
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            QStringLiteral("Expected to decode String but found another value instead."),
                            joinedCodingPath(path, key));
    return it->toString();
}
} // namespace

FileOperation FileOperation::move(Path source, Path destination)
{
    return {Kind::move, std::move(source), std::move(destination), std::nullopt};
}

FileOperation FileOperation::rename(Path source, Path destination)
{
    return {Kind::rename, std::move(source), std::move(destination), std::nullopt};
}

FileOperation FileOperation::trash(Path source)
{
    return {Kind::trash, std::move(source), Path(), std::nullopt};
}

FileOperation FileOperation::convert(Path source, Path destination, std::optional<int> maxPixelSide)
{
    return {Kind::convert, std::move(source), std::move(destination), maxPixelSide};
}

std::optional<Path> FileOperation::destinationPath() const
{
    if (kind == Kind::trash)
        return std::nullopt;
    return destination;
}

FileOperation FileOperation::withDestination(const Path& newDestination) const
{
    if (kind == Kind::trash)
        return *this;
    FileOperation copy = *this;
    copy.destination = newDestination;
    return copy;
}

QJsonObject FileOperation::toJson() const
{
    QJsonObject fields;
    fields.insert(QStringLiteral("source"), source);
    if (kind != Kind::trash)
        fields.insert(QStringLiteral("destination"), destination);
    if (kind == Kind::convert && maxPixelSide)
        fields.insert(QStringLiteral("maxPixelSide"), *maxPixelSide);
    return QJsonObject{{QString::fromLatin1(caseName(kind)), fields}};
}

FileOperation FileOperation::fromJson(const QJsonObject& object, const QString& codingPath)
{
    static const Kind kinds[] = {Kind::move, Kind::rename, Kind::trash, Kind::convert};
    std::optional<Kind> found;
    int count = 0;
    for (Kind k : kinds) {
        if (object.contains(QLatin1String(caseName(k)))) {
            found = k;
            ++count;
        }
    }
    if (count != 1)
        throw DecodingError::invalidNumberOfKeys(codingPath);
    const QString key = QString::fromLatin1(caseName(*found));
    const QString path = joinedCodingPath(codingPath, key);
    const QJsonValue nested = object.value(key);
    if (!nested.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch,
                            QStringLiteral("Expected to decode Dictionary but found another value instead."), path);
    const QJsonObject fields = nested.toObject();
    FileOperation operation;
    operation.kind = *found;
    operation.source = requiredPath(fields, QStringLiteral("source"), path);
    if (operation.kind != Kind::trash)
        operation.destination = requiredPath(fields, QStringLiteral("destination"), path);
    if (operation.kind == Kind::convert) {
        const QJsonValue side = fields.value(QStringLiteral("maxPixelSide"));
        if (!side.isUndefined() && !side.isNull()) {
            const double value = side.toDouble(0.5);
            // Range first: converting a double that int cannot hold is undefined.
            if (!side.isDouble() || !(value >= std::numeric_limits<int>::min() &&
                                      value <= std::numeric_limits<int>::max()) ||
                value != std::trunc(value))
                throw DecodingError(DecodingError::Kind::typeMismatch,
                                    QStringLiteral("Expected to decode Int but found another value instead."),
                                    joinedCodingPath(path, QStringLiteral("maxPixelSide")));
            operation.maxPixelSide = static_cast<int>(value);
        }
    }
    return operation;
}

size_t qHash(const FileOperation& operation, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, static_cast<int>(operation.kind));
    seed = combine(seed, operation.source);
    if (operation.kind != FileOperation::Kind::trash)
        seed = combine(seed, operation.destination);
    if (operation.kind == FileOperation::Kind::convert) {
        seed = combine(seed, operation.maxPixelSide ? 1 : 0);
        if (operation.maxPixelSide)
            seed = combine(seed, *operation.maxPixelSide);
    }
    return seed;
}

} // namespace quorvane
