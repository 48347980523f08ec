#include "core/CanonicalPaths.h"

#include "core/Paths.h"

#include <QDir>

namespace quorvane {

Path CanonicalPaths::of(const Path& path)
{
    const Path standardized = QDir::cleanPath(path);
    if (standardized == QLatin1String("/"))
        return canonicalPath(standardized);
    const auto resolved = folder(parentPath(standardized));
    return resolved ? appendingComponent(*resolved, lastComponent(standardized)) : standardized;
}

std::optional<Path> CanonicalPaths::folder(const Path& path)
{
    if (const auto known = m_folders.constFind(path); known != m_folders.constEnd())
        return *known;
    std::optional<Path> result = resolvedPath(path.isEmpty() ? QStringLiteral(".") : path);
    if (!result && path != QLatin1String("/") && !path.isEmpty()) {
        if (const auto above = folder(parentPath(path)))
            result = appendingComponent(*above, lastComponent(path));
    }
    m_folders.insert(path, result);
    return result;
}

} // namespace quorvane
