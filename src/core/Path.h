#pragma once

// How paths are held.
//
// A path is a QString holding an absolute POSIX path with "/" as separator, never a file URL (URLs
// appear only where a stored form or a link needs one). Qt encodes paths to the kernel as UTF-8
// (QFile::encodeName). A name whose bytes are not valid UTF-8 cannot round-trip through a QString,
// so such names never enter a plan; nothing is ever renamed to a mangled name. Where names enter
// the program (folder listings, the paths handed over) such an item is kept apart as the system's
// bytes, and every plan of the selection lists it among its skipped files, under a name made for
// showing only (see displayedPath).

#include <QByteArray>
#include <QString>

namespace quorvane {

using Path = QString;

// Whether a name read from the disk is valid UTF-8 and can be held as a path component.
bool isValidUtf8Name(const QByteArray& name);

// The text of a path the system holds as bytes, for showing only: every sequence that is not valid
// UTF-8 shows as U+FFFD, the replacement character, as the file managers show it. It may name
// another file, or none: never act on it.
QString displayedPath(const QByteArray& systemPath);

} // namespace quorvane
