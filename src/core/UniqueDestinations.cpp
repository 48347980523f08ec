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

// canonicalPath for many paths in few folders: each folder is resolved once. A folder stands for
// itself resolved when it exists, else for its own parent so handled followed by its name, as
// canonicalPath resolves the deepest existing folder and carries the missing ones over.
class CanonicalPaths
{
public:
    Path of(const Path& path)
    {
        const Path standardized = QDir::cleanPath(path);
        if (standardized == QLatin1String("/") || !standardized.startsWith(QLatin1Char('/')))
            return canonicalPath(path);
        const auto folder = folderKey(parentPath(standardized));
        return folder ? appendingComponent(*folder, lastComponent(standardized)) : standardized;
    }

private:
    // The folder resolved, or none when nothing up to the root resolves.
    std::optional<Path> folderKey(const Path& folder)
    {
        if (const auto it = m_folders.constFind(folder); it != m_folders.constEnd())
            return *it;
        std::optional<Path> key = resolvedPath(folder);
        if (!key && folder != QLatin1String("/")) {
            if (const auto parent = folderKey(parentPath(folder)))
                key = appendingComponent(*parent, lastComponent(folder));
        }
        m_folders.insert(folder, key);
        return key;
    }

    QHash<Path, std::optional<Path>> m_folders;
};

} // namespace

Plan uniqueDestinations(const Plan& plan)
{
    CanonicalPaths canonical;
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
            const Path resolved = canonical.of(candidate);
            key = comparisonKey(resolved);
            if (!taken.contains(key) && !fileStat(resolved) && !equivalents.exists(resolved))
                break;
            candidate = variantName(operation.destination, counter);
        }
        taken.insert(key);
        result.operations.append(operation.withDestination(candidate));
    }
    return result;
}

} // namespace quorvane
