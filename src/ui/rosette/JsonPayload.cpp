/*
 * Writes and reads an enumeration case stored as a one-key object around a text. Reading finds the
 * case key first, then checks the payload and its text, extending the coding path at each level so
 * that an error names the place that failed. The type checks share one helper that picks the kind
 * of error.
 */
#include "ui/rosette/JsonPayload.h"

#include "core/DecodingError.h"

#include <QJsonValue>

namespace quorvane::json {

namespace {

void expect(bool ok, const QJsonValue& value, const char* typeName, const QString& codingPath)
{
    if (ok)
        return;
    // Null and undefined are reported as a value not found, before the general mismatch, which is
    // kept for a value of another type.
    if (value.isNull() || value.isUndefined())
        throw DecodingError(
            DecodingError::Kind::valueNotFound,
            QStringLiteral("Expected %1 value but found null instead.").arg(QLatin1String(typeName)),
            codingPath);
    throw DecodingError(
        DecodingError::Kind::typeMismatch,
        QStringLiteral("Expected to decode %1 but found another value instead.").arg(QLatin1String(typeName)),
        codingPath);
}

} // namespace

QJsonObject casePayload(const QString& caseKey, const QString& text)
{
    return QJsonObject{{caseKey, QJsonObject{{QStringLiteral("_0"), text}}}};
}

CaseText caseText(const QJsonObject& object, const QStringList& caseKeys, const QString& codingPath)
{
    int found = -1;
    for (int i = 0; i < caseKeys.size(); ++i) {
        if (!object.contains(caseKeys.at(i)))
            continue;
        // Looking through all the keys, without stopping at the first match, is what reveals an
        // object that holds two cases.
        if (found >= 0)
            throw DecodingError::invalidNumberOfKeys(codingPath);
        found = i;
    }
    if (found < 0)
        throw DecodingError::invalidNumberOfKeys(codingPath);
    const QString casePath = joinedCodingPath(codingPath, caseKeys.at(found));
    const QJsonValue payload = object.value(caseKeys.at(found));
    expectObject(payload, casePath);
    const QJsonObject payloadObject = payload.toObject();
    const QString textPath = joinedCodingPath(casePath, QStringLiteral("_0"));
    // Tested before the type check: a missing key reads as undefined, which expectString would
    // report as a null value and not as a missing key.
    if (!payloadObject.contains(QStringLiteral("_0")))
        throw DecodingError::missingKey(QStringLiteral("_0"), casePath);
    const QJsonValue text = payloadObject.value(QStringLiteral("_0"));
    expectString(text, textPath);
    return {found, text.toString(), textPath};
}

void expectString(const QJsonValue& value, const QString& codingPath)
{
    expect(value.isString(), value, "String", codingPath);
}

void expectArray(const QJsonValue& value, const QString& codingPath)
{
    expect(value.isArray(), value, "Array", codingPath);
}

void expectObject(const QJsonValue& value, const QString& codingPath)
{
    expect(value.isObject(), value, "Dictionary", codingPath);
}

} // namespace quorvane::json
