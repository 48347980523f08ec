#pragma once

// Helpers for the stored form of an enumeration case carrying one text: an object whose single known
// key names the case and holds {"_0": text}.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace quorvane::json {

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

// Throws a DecodingError when the value is not of the expected type (for the error's wording).
void expectString(const QJsonValue& value, const QString& codingPath);
void expectArray(const QJsonValue& value, const QString& codingPath);
void expectObject(const QJsonValue& value, const QString& codingPath);

} // namespace quorvane::json
