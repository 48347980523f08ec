#include "core/Plan.h"

#include "core/DecodingError.h"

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
    const auto arrayAt = [&](const QString& key) {
        const auto it = object.constFind(key);
        if (it == object.constEnd())
            throw DecodingError::missingKey(key, QString());
        if (!it->isArray())
            throw DecodingError(DecodingError::Kind::typeMismatch,
                                QStringLiteral("Expected to decode Array but found another value instead."), key);
        return it->toArray();
    };
    Plan plan;
    const QJsonArray scopeArray = arrayAt(QStringLiteral("scope"));
    for (qsizetype i = 0; i < scopeArray.size(); ++i) {
        if (!scopeArray.at(i).isString())
            throw DecodingError(DecodingError::Kind::typeMismatch,
                                QStringLiteral("Expected to decode String but found another value instead."),
                                QStringLiteral("scope.%1").arg(i));
        plan.scope.append(scopeArray.at(i).toString());
    }
    const QJsonArray operationArray = arrayAt(QStringLiteral("operations"));
    for (qsizetype i = 0; i < operationArray.size(); ++i) {
        const QString path = QStringLiteral("operations.%1").arg(i);
        if (!operationArray.at(i).isObject())
            throw DecodingError(DecodingError::Kind::typeMismatch,
                                QStringLiteral("Expected to decode Dictionary but found another value instead."),
                                path);
        plan.operations.append(FileOperation::fromJson(operationArray.at(i).toObject(), path));
    }
    return plan;
}

} // namespace quorvane
