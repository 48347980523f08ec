/*
 * Builds the errors raised when JSON does not decode, and words them. Each factory passes its
 * reason to the private constructor, which derives the broader kind from it, then fills just the
 * detail fields that the reason's message uses. The description later picks its sentence by reason
 * and inserts those details, so a new reason needs a factory, a kind and a sentence that agree.
 */
#include "core/DecodingError.h"

namespace quorvane {

namespace {

// Folds the nine reasons into four kinds. A wrong number of case keys counts as a type mismatch,
// whereas an unknown case name is corrupted data, like the other reasons that break out of the
// switch.
DecodingError::Kind kindOf(DecodingError::Reason reason)
{
    using Reason = DecodingError::Reason;
    switch (reason) {
    case Reason::wrongType:
    case Reason::caseCount:
        return DecodingError::Kind::typeMismatch;
    case Reason::nullValue:
        return DecodingError::Kind::valueNotFound;
    case Reason::missingKey:
        return DecodingError::Kind::keyNotFound;
    case Reason::invalidUuid:
    case Reason::invalidUrl:
    case Reason::numberOutOfRange:
    case Reason::unknownCase:
    case Reason::oddLengthPairs:
        break;
    }
    return DecodingError::Kind::dataCorrupted;
}

QLatin1String typeName(DecodingError::ValueType type)
{
    using ValueType = DecodingError::ValueType;
    switch (type) {
    // `any` has no name to print; description tests for it before wording a null.
    case ValueType::any:
        break;
    case ValueType::string:
        return QLatin1String("String");
    case ValueType::array:
        return QLatin1String("Array");
    case ValueType::dictionary:
        return QLatin1String("Dictionary");
    case ValueType::integer:
        return QLatin1String("Int");
    case ValueType::real:
        return QLatin1String("Double");
    case ValueType::boolean:
        return QLatin1String("Bool");
    }
    return QLatin1String();
}

} // namespace

// The kind comes from the reason, so callers cannot pass a pair that disagrees.
DecodingError::DecodingError(Reason r, QString path)
    : reason(r)
    , kind(kindOf(r))
    , codingPath(std::move(path))
{
}

QString DecodingError::description() const
{
    switch (reason) {
    case Reason::wrongType:
        return QStringLiteral("Expected to decode %1 but found another value instead.")
            .arg(typeName(expected));
    case Reason::nullValue:
        // With no particular type asked for, the sentence leaves the name out; with string it
        // reads "Expected String value but found null instead."
        if (expected == ValueType::any)
            return QStringLiteral("Expected value but found null instead.");
        return QStringLiteral("Expected %1 value but found null instead.").arg(typeName(expected));
    case Reason::missingKey:
        return QStringLiteral("No value associated with key \"%1\".").arg(subject);
    case Reason::caseCount:
        return QStringLiteral("Invalid number of keys found, expected one.");
    case Reason::invalidUuid:
        return QStringLiteral("Attempted to decode UUID from invalid UUID string.");
    case Reason::invalidUrl:
        return QStringLiteral("Invalid URL string.");
    case Reason::numberOutOfRange:
        // The number is printed as a double in its short form: 1.5 gives <1.5> and 1e20 gives
        // <1e+20>.
        return QStringLiteral("Parsed JSON number <%1> does not fit in Int.").arg(number);
    case Reason::unknownCase:
        // One call inserts both texts, so a "%2" inside the first is not taken for a placeholder.
        return QStringLiteral("Cannot initialize %1 from invalid String value %2").arg(enumeration, subject);
    case Reason::oddLengthPairs:
        return QStringLiteral(
            "Expected collection of key-value pairs; encountered odd-length array instead.");
    }
    return QString();
}

DecodingError DecodingError::wrongType(ValueType expected, const QString& path)
{
    DecodingError error(Reason::wrongType, path);
    error.expected = expected;
    return error;
}

DecodingError DecodingError::nullValue(ValueType expected, const QString& path)
{
    DecodingError error(Reason::nullValue, path);
    error.expected = expected;
    return error;
}

DecodingError DecodingError::missingKey(const QString& key, const QString& path)
{
    DecodingError error(Reason::missingKey, path);
    error.subject = key;
    return error;
}

DecodingError DecodingError::invalidNumberOfKeys(const QString& path)
{
    // The message is fixed, so reason and path are enough and the detail fields keep their
    // defaults.
    return {Reason::caseCount, path};
}

DecodingError DecodingError::invalidUuid(const QString& path)
{
    return {Reason::invalidUuid, path};
}

DecodingError DecodingError::invalidUrl(const QString& path)
{
    return {Reason::invalidUrl, path};
}

DecodingError DecodingError::numberOutOfRange(double number, const QString& path)
{
    DecodingError error(Reason::numberOutOfRange, path);
    // Kept as a double because the refused value, such as 1.5 or 1e20, has no integer form to
    // store.
    error.number = number;
    return error;
}

DecodingError DecodingError::unknownCase(const QString& enumeration, const QString& text, const QString& path)
{
    DecodingError error(Reason::unknownCase, path);
    error.enumeration = enumeration;
    // subject holds the refused text here, but the absent key in missingKey; read it together with
    // reason.
    error.subject = text;
    return error;
}

DecodingError DecodingError::oddLengthPairs(const QString& path)
{
    return {Reason::oddLengthPairs, path};
}

} // namespace quorvane
