#pragma once

#include <QString>
#include <exception>

namespace quorvane {

// A JSON value that does not read as the type asked for: why, and where (the keys from the root,
// joined by ".").
struct DecodingError : std::exception
{
    enum class Kind
    {
        typeMismatch,
        keyNotFound,
        valueNotFound,
        dataCorrupted
    };

    // The JSON types a value is read as; `any` when a null is refused whatever the type.
    enum class ValueType
    {
        any,
        string,
        array,
        dictionary,
        integer,
        real,
        boolean
    };

    enum class Reason
    {
        wrongType,        // the value is not of type `expected`
        nullValue,        // a null where a value of type `expected` is needed
        missingKey,       // the object has no `subject` key
        caseCount,        // none or several of an enumeration's case keys
        invalidUuid,      // a text that is no UUID
        invalidUrl,       // a text that is no file URL or absolute path
        numberOutOfRange, // `number` is not a whole number an integer holds
        unknownCase,      // `subject` names no case of the enumeration `enumeration`
        oddLengthPairs,   // a list of key-value pairs of odd length
    };

    Reason reason;
    Kind kind;
    QString codingPath;
    ValueType expected = ValueType::any;
    QString subject;
    QString enumeration;
    double number = 0;

    const char* what() const noexcept override { return "JSON value could not be decoded"; }

    // The message in words, as JSON decoders word it.
    QString description() const;

    static DecodingError wrongType(ValueType expected, const QString& path);
    static DecodingError nullValue(ValueType expected, const QString& path);
    static DecodingError missingKey(const QString& key, const QString& path);
    static DecodingError invalidNumberOfKeys(const QString& path);
    static DecodingError invalidUuid(const QString& path);
    static DecodingError invalidUrl(const QString& path);
    static DecodingError numberOutOfRange(double number, const QString& path);
    static DecodingError unknownCase(const QString& enumeration, const QString& text, const QString& path);
    static DecodingError oddLengthPairs(const QString& path);

    friend bool operator==(const DecodingError& a, const DecodingError& b)
    {
        return a.reason == b.reason && a.codingPath == b.codingPath && a.expected == b.expected &&
               a.subject == b.subject && a.enumeration == b.enumeration && a.number == b.number;
    }

private:
    DecodingError(Reason r, QString path);
};

inline QString joinedCodingPath(const QString& path, const QString& key)
{
    return path.isEmpty() ? key : path + QLatin1Char('.') + key;
}

} // namespace quorvane
