#include "core/JsonDecoding.h"

namespace quorvane::json {

namespace {

bool isOfType(const QJsonValue& value, ValueType type)
{
    switch (type) {
    case ValueType::any:
        return !value.isNull() && !value.isUndefined();
    case ValueType::string:
        return value.isString();
    case ValueType::array:
        return value.isArray();
    case ValueType::dictionary:
        return value.isObject();
    case ValueType::integer:
    case ValueType::real:
        return value.isDouble();
    case ValueType::boolean:
        return value.isBool();
    }
    return false;
}

} // namespace

void expect(const QJsonValue& value, ValueType expected, const QString& codingPath, NullReadsAs null)
{
    if (isOfType(value, expected))
        return;
    if (null == NullReadsAs::missingValue && (value.isNull() || value.isUndefined()))
        throw DecodingError::nullValue(expected, codingPath);
    throw DecodingError::wrongType(expected, codingPath);
}

QString string(const QJsonValue& value, const QString& codingPath, NullReadsAs null)
{
    expect(value, ValueType::string, codingPath, null);
    return value.toString();
}

QJsonArray array(const QJsonValue& value, const QString& codingPath, NullReadsAs null)
{
    expect(value, ValueType::array, codingPath, null);
    return value.toArray();
}

QJsonObject object(const QJsonValue& value, const QString& codingPath, NullReadsAs null)
{
    expect(value, ValueType::dictionary, codingPath, null);
    return value.toObject();
}

QJsonValue field(const QJsonObject& object, const QString& key, const QString& codingPath)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        throw DecodingError::missingKey(key, codingPath);
    return *it;
}

QJsonValue nonNullField(const QJsonObject& object, const QString& key, const QString& codingPath)
{
    const QJsonValue value = field(object, key, codingPath);
    if (value.isNull())
        throw DecodingError::nullValue(ValueType::any, joinedCodingPath(codingPath, key));
    return value;
}

std::optional<QJsonValue> optionalField(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

QString stringField(const QJsonObject& object, const QString& key, const QString& codingPath)
{
    return string(field(object, key, codingPath), joinedCodingPath(codingPath, key));
}

QJsonObject objectAt(const QJsonArray& array, qsizetype index, const QString& arrayPath)
{
    return object(array.at(index), joinedCodingPath(arrayPath, QString::number(index)));
}

int singleCase(const QJsonObject& object, const QStringList& caseKeys, const QString& codingPath)
{
    int found = -1;
    for (int i = 0; i < caseKeys.size(); ++i) {
        if (!object.contains(caseKeys.at(i)))
            continue;
        if (found >= 0)
            throw DecodingError::invalidNumberOfKeys(codingPath);
        found = i;
    }
    if (found < 0)
        throw DecodingError::invalidNumberOfKeys(codingPath);
    return found;
}

QJsonObject casePayload(const QString& caseKey, const QString& text)
{
    return QJsonObject{{caseKey, QJsonObject{{QStringLiteral("_0"), text}}}};
}

CaseText caseText(const QJsonObject& object, const QStringList& caseKeys, const QString& codingPath)
{
    const int found = singleCase(object, caseKeys, codingPath);
    const QString casePath = joinedCodingPath(codingPath, caseKeys.at(found));
    const QJsonObject payload = json::object(object.value(caseKeys.at(found)), casePath);
    const QString text = stringField(payload, QStringLiteral("_0"), casePath);
    return {found, text, joinedCodingPath(casePath, QStringLiteral("_0"))};
}

} // namespace quorvane::json
