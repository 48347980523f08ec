#include "core/FileOperation.h"

#include "core/JsonDecoding.h"

#include <QJsonValue>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {
const char* caseName(FileOperation::Kind kind)
{
    switch (kind) {
    case FileOperation::Kind::move:
        return "move";
    case FileOperation::Kind::rename:
        return "rename";
    case FileOperation::Kind::trash:
        return "trash";
    case FileOperation::Kind::convert:
        return "convert";
    }
    return "trash";
}

} // namespace

FileOperation FileOperation::move(Path source, Path destination)
{
    return {Kind::move, std::move(source), std::move(destination), std::nullopt, std::nullopt};
}

FileOperation FileOperation::rename(Path source, Path destination)
{
    return {Kind::rename, std::move(source), std::move(destination), std::nullopt, std::nullopt};
}

FileOperation FileOperation::trash(Path source)
{
    return {Kind::trash, std::move(source), Path(), std::nullopt, std::nullopt};
}

FileOperation FileOperation::convert(Path source, Path destination, std::optional<int> maxPixelSide)
{
    return {Kind::convert, std::move(source), std::move(destination), maxPixelSide, std::nullopt};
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
    QStringList caseKeys;
    for (Kind k : kinds)
        caseKeys.append(QString::fromLatin1(caseName(k)));
    const int found = json::singleCase(object, caseKeys, codingPath);
    const QString path = joinedCodingPath(codingPath, caseKeys.at(found));
    const QJsonObject fields =
        json::object(object.value(caseKeys.at(found)), path, json::NullReadsAs::wrongType);
    FileOperation operation;
    operation.kind = kinds[found];
    operation.source = json::stringField(fields, QStringLiteral("source"), path);
    if (operation.kind != Kind::trash)
        operation.destination = json::stringField(fields, QStringLiteral("destination"), path);
    if (operation.kind == Kind::convert) {
        if (const auto side = json::optionalField(fields, QStringLiteral("maxPixelSide"))) {
            const double value = side->toDouble(0.5);
            // Range first: converting a double that int cannot hold is undefined.
            if (!side->isDouble() ||
                !(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) ||
                value != std::trunc(value))
                throw DecodingError::wrongType(json::ValueType::integer,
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
