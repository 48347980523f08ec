#include "core/Paths.h"

#include "core/TextRules.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quorvane {

std::optional<FileStatus> fileStat(const Path& path)
{
    return platform::FileStatusReader::current().status(path);
}

std::optional<Path> resolvedPath(const Path& path)
{
    if (path.isEmpty())
        return std::nullopt;
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return std::nullopt;
    return QFile::decodeName(buffer);
}

Path parentPath(const Path& path)
{
    if (path == QLatin1String("/"))
        return path;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    if (slash == 0)
        return QStringLiteral("/");
    return trimmed.left(slash);
}

QString lastComponent(const Path& path)
{
    if (path == QLatin1String("/"))
        return path;
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

Path appendingComponent(const Path& folder, const QString& name)
{
    // Built in place: a plan makes one of these for every file of a folder.
    Path path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (!folder.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    path.append(name);
    return path;
}

QString pathExtension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return QString();
    return name.mid(dot + 1);
}

QString deletingPathExtension(const QString& name)
{
    const QString extension = pathExtension(name);
    if (extension.isEmpty())
        return name;
    return name.left(name.size() - extension.size() - 1);
}

QString fittingName(const QString& base, const QString& tail)
{
    const qsizetype room = maximumNameBytes - text::utf8Size(tail);
    if (text::utf8Size(base) <= room)
        return base + tail;
    QString cut = text::leftUtf8(base, std::max<qsizetype>(room, 0));
    while (!cut.isEmpty() && cut.back().isSpace())
        cut.chop(1);
    return cut + tail;
}

Path canonicalPath(const Path& path)
{
    const Path standardized = QDir::cleanPath(path);
    if (standardized == QLatin1String("/"))
        return resolvedPath(standardized).value_or(standardized);
    QStringList tail{lastComponent(standardized)};
    Path folder = parentPath(standardized);
    while (true) {
        if (const auto resolved = resolvedPath(folder.isEmpty() ? QStringLiteral(".") : folder)) {
            Path result = *resolved;
            for (const QString& component : tail)
                result = appendingComponent(result, component);
            return result;
        }
        if (folder == QLatin1String("/") || folder.isEmpty())
            return standardized;
        tail.prepend(lastComponent(folder));
        folder = parentPath(folder);
    }
}

QStringList ancestorPaths(const Path& path)
{
    QStringList result;
    Path folder = parentPath(path);
    if (folder == QLatin1String("/"))
        return result;
    while (!folder.isEmpty()) {
        result.append(folder);
        folder = parentPath(folder);
        if (folder == QLatin1String("/"))
            break;
    }
    return result;
}

bool isInside(const Path& path, const Path& folder)
{
    const QString p = path.normalized(QString::NormalizationForm_C);
    const QString f = folder.normalized(QString::NormalizationForm_C);
    // p is f followed by a slash (f alone for the root) and more.
    if (!p.startsWith(f) || p.size() == f.size())
        return false;
    return f == QLatin1String("/") || p[f.size()] == QLatin1Char('/');
}

QString comparisonKey(const QString& text)
{
    return text.normalized(QString::NormalizationForm_C).toLower();
}

} // namespace quorvane
