#include "core/Plan.h"

#include "core/JsonDecoding.h"

#include <QJsonArray>

namespace quorvane {

QJsonObject Plan::toJson() const
{
    QJsonArray scopeArray;
    for (const Path& folder : scope)
        scopeArray.append(folder);
    QJsonArray operationArray;
    for (const FileOperation& operation : operations)
        operationArray.append(operation.toJson());
    return QJsonObject{{QStringLiteral("scope"), scopeArray}, {QStringLiteral("operations"), operationArray}};
}

Plan Plan::fromJson(const QJsonObject& object)
{
    // A null list or operation reads as a value of the wrong type.
    const auto arrayAt = [&](const QString& key) {
        return json::array(json::field(object, key, QString()), key, json::NullReadsAs::wrongType);
    };
    Plan plan;
    const QJsonArray scopeArray = arrayAt(QStringLiteral("scope"));
    for (qsizetype i = 0; i < scopeArray.size(); ++i)
        plan.scope.append(
            json::string(scopeArray.at(i), QStringLiteral("scope.%1").arg(i), json::NullReadsAs::wrongType));
    const QJsonArray operationArray = arrayAt(QStringLiteral("operations"));
    for (qsizetype i = 0; i < operationArray.size(); ++i) {
        const QString path = QStringLiteral("operations.%1").arg(i);
        plan.operations.append(FileOperation::fromJson(
            json::object(operationArray.at(i), path, json::NullReadsAs::wrongType), path));
    }
    return plan;
}

} // namespace quorvane
