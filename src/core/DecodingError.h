#pragma once

#include <QString>

#include <exception>

namespace quorvane {

// A JSON value that does not read as the type asked for.
struct DecodingError : std::exception
{
    enum class Kind { typeMismatch, keyNotFound, valueNotFound, dataCorrupted };

    Kind kind = Kind::dataCorrupted;
    QString description;
    QString codingPath; // keys from the root, joined by "."

    DecodingError(Kind k, QString d, QString path)
        : kind(k)
        , description(std::move(d))
        , codingPath(std::move(path))
    {}
    const char* what() const noexcept override { return "JSON value could not be decoded"; }

    static DecodingError invalidNumberOfKeys(const QString& path)
    {
        return {Kind::typeMismatch, QStringLiteral("Invalid number of keys found, expected one."), path};
    }
    static DecodingError missingKey(const QString& key, const QString& path)
    {
        return {Kind::keyNotFound, QStringLiteral("No value associated with key \"%1\".").arg(key), path};
    }

    friend bool operator==(const DecodingError& a, const DecodingError& b)
    {
        return a.kind == b.kind && a.description == b.description && a.codingPath == b.codingPath;
    }
};

inline QString joinedCodingPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

} // namespace quorvane
