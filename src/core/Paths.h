#pragma once

#include "core/Path.h"
#include "platform/FileStatus.h"

#include <QStringList>
#include <optional>

namespace quorvane {

using platform::FileStatus;

// The status of a path without following a symbolic link at its end; none when it cannot be read.
std::optional<FileStatus> fileStat(const Path& path);

// realpath: every link and dot component resolved; none when it fails.
std::optional<Path> resolvedPath(const Path& path);

// The deepest existing folder of the path resolved, the missing folders below it and the last
// component carried over as written. The last component is never resolved.
Path canonicalPath(const Path& path);

// The folders above a path, nearest first, "/" excluded.
QStringList ancestorPaths(const Path& path);

// Whether a path lies strictly inside a folder (canonically equivalent texts compare equal).
bool isInside(const Path& path, const Path& folder);

// NFC, then the Unicode lower-case mapping, independent of any locale.
QString comparisonKey(const QString& text);

// The path without its last component ("/" for "/a" and "/", "" for a relative one-component path).
Path parentPath(const Path& path);
// The last component of a path.
QString lastComponent(const Path& path);
// The folder joined with a name.
Path appendingComponent(const Path& folder, const QString& name);
// The text after the last "." of a name, none when the only dot is the first character.
QString pathExtension(const QString& name);
// The name without its extension and dot.
QString deletingPathExtension(const QString& name);

// The most bytes of UTF-8 that a name may take on the desktop's file systems.
inline constexpr qsizetype maximumNameBytes = 255;
// `base` followed by `tail`, so that the name takes at most maximumNameBytes of UTF-8: the base is
// cut where one of its user-perceived characters ends, and loses the white space the cut leaves at
// its end; the tail (a counter, a suffix, an extension) stays whole.
QString fittingName(const QString& base, const QString& tail);

// Status tests.
inline bool isDirectory(const FileStatus& st)
{
    return st.isDirectory();
}
inline bool isRegularFile(const FileStatus& st)
{
    return st.isRegularFile();
}
inline bool isLocked(const FileStatus& st)
{
    return st.locked;
}
inline bool isDataless(const FileStatus& st)
{
    return st.dataless;
}
inline QDateTime creationDate(const FileStatus& st)
{
    return st.creationDate();
}

} // namespace quorvane
