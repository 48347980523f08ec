#include "core/UniqueDestinations.h"

#include "core/EquivalentNames.h"
#include "core/Paths.h"
#include "core/TextRules.h"
#include "platform/TypeRegistry.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <memory>

namespace quorvane {

namespace {

// A name cut before its extensions: up to two declared ones, each with its dot ("archive", ".tar.gz").
struct NameParts
{
    QString base;
    QString extensions;
};

NameParts partsOf(const QString& name)
{
    NameParts parts{name, {}};
    for (int i = 0; i < 2; ++i) {
        const QString extension = pathExtension(parts.base);
        if (extension.isEmpty() || !platform::TypeRegistry::declaresDataType(extension))
            break;
        parts.extensions.prepend(QLatin1Char('.') + extension);
        parts.base.chop(extension.size() + 1);
    }
    return parts;
}

// The destination with a name the file system takes: one that is too long is cut before its
// extensions.
Path fittingDestination(const Path& destination)
{
    const QString name = lastComponent(destination);
    if (text::utf8Size(name) <= maximumNameBytes)
        return destination;
    const NameParts parts = partsOf(name);
    return appendingComponent(parentPath(destination), fittingName(parts.base, parts.extensions));
}

} // namespace

Path variantName(const Path& destination, int counter)
{
    const NameParts parts = partsOf(lastComponent(destination));
    const QString counted = QStringLiteral(" (") + QString::number(counter) + QLatin1Char(')');
    return appendingComponent(parentPath(destination), fittingName(parts.base, counted + parts.extensions));
}

namespace {
// canonicalPath for many paths in few folders: each folder is resolved once. A folder stands for
// itself resolved when it exists, else for its own parent so handled followed by its name, as
// canonicalPath resolves the deepest existing folder and carries the missing ones over.
class CanonicalPaths
{
public:
    struct Folder
    {
        std::optional<Path> key; // the folder resolved, or none when nothing up to the root resolves
        // Neither resolved nor there as an item of its own (a dangling link is there): nothing
        // below it can exist.
        bool absent = false;
    };

    struct Resolved
    {
        Path path;
        bool folderAbsent = false;
    };

    Resolved of(const Path& path)
    {
        const Path standardized = QDir::cleanPath(path);
        if (standardized == QLatin1String("/") || !standardized.startsWith(QLatin1Char('/')))
            return {canonicalPath(path)};
        const Folder folder = folderKey(parentPath(standardized));
        return {folder.key ? appendingComponent(*folder.key, lastComponent(standardized)) : standardized,
                folder.absent};
    }

    // A standardized absolute folder.
    Folder folderKey(const Path& folder)
    {
        if (const auto it = m_folders.constFind(folder); it != m_folders.constEnd())
            return *it;
        Folder entry;
        entry.key = resolvedPath(folder);
        if (!entry.key) {
            entry.absent = !fileStat(folder);
            if (folder != QLatin1String("/")) {
                if (const Folder parent = folderKey(parentPath(folder)); parent.key)
                    entry.key = appendingComponent(*parent.key, lastComponent(folder));
            }
        }
        m_folders.insert(folder, entry);
        return entry;
    }

private:
    QHash<Path, Folder> m_folders;
};

// The destinations of a plan by folder: each folder a destination names is resolved once, and the
// names planned into it are kept with it. A name is taken when its comparison key is; the key of a
// path is its folder's key, a slash and its name's key (a slash never composes nor changes case), so
// names are compared within the folder that really holds them.
class DestinationFolders
{
public:
    struct Destination
    {
        Path folder; // resolved
        QString name;
        Path resolved; // the whole path resolved; empty when it is the folder, a slash and the name

        Path resolvedPath() const { return resolved.isEmpty() ? appendingComponent(folder, name) : resolved; }
        bool folderAbsent = false;
        std::shared_ptr<QSet<QString>> taken; // keys of the names planned into the folder
    };

    Destination of(const Path& path)
    {
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        const QStringView name = QStringView(path).mid(slash + 1);
        // Most destinations are absolute paths ending in a name: their folder as written is enough
        // to find it again.
        if (slash >= 0 && path.startsWith(QLatin1Char('/')) && !name.isEmpty() &&
            name != QLatin1String(".") && name != QLatin1String("..")) {
            const Path written = slash == 0 ? QStringLiteral("/") : path.left(slash);
            auto it = m_byWrittenFolder.constFind(written);
            if (it == m_byWrittenFolder.constEnd()) {
                const Path standardized = QDir::cleanPath(written);
                const CanonicalPaths::Folder folder = m_canonical.folderKey(standardized);
                it = m_byWrittenFolder.insert(written,
                                              place(folder.key.value_or(standardized), folder.absent));
            }
            Destination destination = *it;
            destination.name = name.toString();
            return destination;
        }
        const auto [resolved, folderAbsent] = m_canonical.of(path);
        Destination destination = place(parentPath(resolved), folderAbsent);
        destination.name = lastComponent(resolved);
        destination.resolved = resolved;
        return destination;
    }

private:
    Destination place(const Path& folder, bool absent)
    {
        auto& taken = m_taken[comparisonKey(folder)];
        if (!taken)
            taken = std::make_shared<QSet<QString>>();
        return {folder, {}, {}, absent, taken};
    }

    CanonicalPaths m_canonical;
    QHash<Path, Destination> m_byWrittenFolder;
    QHash<QString, std::shared_ptr<QSet<QString>>> m_taken;
};

} // namespace

Plan uniqueDestinations(const Plan& plan)
{
    DestinationFolders folders;
    EquivalentNames equivalents;
    Plan result;
    result.scope = plan.scope;
    result.operations.reserve(plan.operations.size());
    for (const FileOperation& operation : plan.operations) {
        if (operation.kind == FileOperation::Kind::trash) {
            result.operations.append(operation);
            continue;
        }
        Path candidate = fittingDestination(operation.destination);
        for (int counter = 2;; ++counter) {
            const DestinationFolders::Destination destination = folders.of(candidate);
            const QString key = comparisonKey(destination.name);
            if (!destination.taken->contains(key) &&
                (destination.folderAbsent || (!fileStat(destination.resolvedPath()) &&
                                              !equivalents.exists(destination.resolvedPath())))) {
                destination.taken->insert(key);
                break;
            }
            candidate = variantName(operation.destination, counter);
        }
        result.operations.append(operation.withDestination(candidate));
    }
    return result;
}

} // namespace quorvane
