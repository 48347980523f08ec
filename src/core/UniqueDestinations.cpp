#include "core/UniqueDestinations.h"

#include "core/Paths.h"
#include "platform/TypeRegistry.h"

#include <QSet>

namespace quorvane {

Path variantName(const Path& destination, int counter)
{
    QString name = lastComponent(destination);
    QStringList extensions;
    for (int i = 0; i < 2; ++i) {
        const QString extension = pathExtension(name);
        if (extension.isEmpty() || !platform::TypeRegistry::declaresDataType(extension))
            break;
        extensions.prepend(extension);
        name.chop(extension.size() + 1);
    }
    QString newName = name + QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    for (const QString& extension : extensions)
        newName += QLatin1Char('.') + extension;
    return appendingComponent(parentPath(destination), newName);
}

Plan uniqueDestinations(const Plan& plan)
{
    QSet<QString> taken;
    Plan result;
    result.scope = plan.scope;
    result.operations.reserve(plan.operations.size());
    for (const FileOperation& operation : plan.operations) {
        if (operation.kind == FileOperation::Kind::trash) {
            result.operations.append(operation);
            continue;
        }
        Path candidate = operation.destination;
        QString key;
        for (int counter = 2;; ++counter) {
            const Path canonical = canonicalPath(candidate);
            key = comparisonKey(canonical);
            if (!taken.contains(key) && !fileStat(canonical))
                break;
            candidate = variantName(operation.destination, counter);
        }
        taken.insert(key);
        result.operations.append(operation.withDestination(candidate));
    }
    return result;
}

} // namespace quorvane
