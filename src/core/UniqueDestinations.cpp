#include "core/UniqueDestinations.h"

#include "core/Paths.h"
#include "platform/TypeRegistry.h"

#include <QDir>
#include <QHash>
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

namespace {
// Linux file systems store names byte for byte, so a composed "Résumé" can sit beside a decomposed
// one and look the same. A name canonically equivalent to an existing entry of its folder counts
// as taken; each folder is listed once per call, and only for names that are not plain ASCII.
class EquivalentNames
{
public:
    bool exists(const Path& canonical)
    {
        const QString name = lastComponent(canonical);
        bool ascii = true;
        for (QChar c : name)
            ascii = ascii && c.unicode() < 0x80;
        if (ascii)
            return false;
        const Path folder = parentPath(canonical);
        auto it = m_folders.find(folder);
        if (it == m_folders.end()) {
            QSet<QString> names;
            const QStringList entries =
                QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries)
                names.insert(entry.normalized(QString::NormalizationForm_C));
            it = m_folders.insert(folder, names);
        }
        return it->contains(name.normalized(QString::NormalizationForm_C));
    }

private:
    QHash<Path, QSet<QString>> m_folders;
};
} // namespace

Plan uniqueDestinations(const Plan& plan)
{
    QSet<QString> taken;
    EquivalentNames equivalents;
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
            if (!taken.contains(key) && !fileStat(canonical) && !equivalents.exists(canonical))
                break;
            candidate = variantName(operation.destination, counter);
        }
        taken.insert(key);
        result.operations.append(operation.withDestination(candidate));
    }
    return result;
}

} // namespace quorvane
