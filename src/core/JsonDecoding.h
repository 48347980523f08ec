#pragma once

// Reading the stored JSON forms: the checks every form makes on its fields, each failing with a
// DecodingError that names the field's path, and the stored form of an enumeration case carrying one
// text (an object whose single known key names the case and holds {"_0": text}).

#include "core/DecodingError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvane::json {

using ValueType = DecodingError::ValueType;

// How a null reads where a value of some type is needed.
enum class NullReadsAs
{
    missingValue,
    wrongType
};

// Throws a DecodingError when the value is not of the expected type: valueNotFound for a null (unless
// told to read it as the wrong type), else typeMismatch.
void expect(const QJsonValue& value, ValueType expected, const QString& codingPath,
            NullReadsAs null = NullReadsAs::missingValue);

QString string(const QJsonValue& value, const QString& codingPath,
               NullReadsAs null = NullReadsAs::missingValue);
QJsonArray array(const QJsonValue& value, const QString& codingPath,
                 NullReadsAs null = NullReadsAs::missingValue);
QJsonObject object(const QJsonValue& value, const QString& codingPath,
                   NullReadsAs null = NullReadsAs::missingValue);

// The value under the key of the object at codingPath; throws keyNotFound when the key is absent.
QJsonValue field(const QJsonObject& object, const QString& key, const QString& codingPath);
// As field(), and a null throws valueNotFound.
QJsonValue nonNullField(const QJsonObject& object, const QString& key, const QString& codingPath);
// The value under the key, when present and not null.
std::optional<QJsonValue> optionalField(const QJsonObject& object, const QString& key);
// A text the object must hold under the key.
QString stringField(const QJsonObject& object, const QString& key, const QString& codingPath);

// The object at the index of the array at arrayPath.
QJsonObject objectAt(const QJsonArray& array, qsizetype index, const QString& arrayPath);

// The index, in caseKeys, of the one case key the object holds (other keys are ignored). Throws when
// none or several are present.
int singleCase(const QJsonObject& object, const QStringList& caseKeys, const QString& codingPath);

// {"<caseKey>": {"_0": text}}
QJsonObject casePayload(const QString& caseKey, const QString& text);

struct CaseText
{
    int caseIndex = 0; // index in the list of case keys
    QString text;
    QString path; // coding path of the text, for errors
};

// Reads an object holding exactly one of the case keys (other keys are ignored) whose value is an
// object with a text under "_0". Throws DecodingError when none or several case keys are present,
// when the case value is not an object, or when "_0" is missing or not a text.
CaseText caseText(const QJsonObject& object, const QStringList& caseKeys, const QString& codingPath);

} // namespace quorvane::json
