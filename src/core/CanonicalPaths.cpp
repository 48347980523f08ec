#include "core/CanonicalPaths.h"

#include "core/Paths.h"

#include <QDir>

namespace quorvane {

namespace {

// Whether QDir::cleanPath would give the path back as it is: absolute, without an empty, "." or ".."
// component, and without a slash at its end.
bool isClean(const Path& path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.size() < 2 || path.endsWith(QLatin1Char('/')))
        return false;
    // Each component, between a slash and the next one or the end, read in one pass.
    qsizetype start = 1;
    const qsizetype size = path.size();
    for (qsizetype i = 1; i <= size; ++i) {
        if (i < size && path[i] != QLatin1Char('/'))
            continue;
        const qsizetype length = i - start;
        if (length == 0 || (path[start] == QLatin1Char('.') &&
                            (length == 1 || (length == 2 && path[start + 1] == QLatin1Char('.')))))
            return false;
        start = i + 1;
    }
    return true;
}

} // namespace

Path CanonicalPaths::of(const Path& path)
{
    if (const auto known = m_answers.constFind(path); known != m_answers.constEnd())
        return *known;
    const Path standardized = isClean(path) ? path : QDir::cleanPath(path);
    Path answer = standardized;
    if (standardized == QLatin1String("/")) {
        answer = canonicalPath(standardized);
    } else {
        const Path above = parentPath(standardized);
        // A folder that is already canonical leaves the path as it is.
        if (const auto resolved = folder(above); resolved && *resolved != above)
            answer = appendingComponent(*resolved, lastComponent(standardized));
    }
    m_answers.insert(path, answer);
    return answer;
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
