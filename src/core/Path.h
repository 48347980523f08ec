#pragma once

// How paths are held.
//
// A path is a QString holding an absolute POSIX path with "/" as separator, never a file URL (URLs
// appear only where a stored form or a link needs one). Qt encodes paths to the kernel as UTF-8
// (QFile::encodeName). A name whose bytes are not valid UTF-8 cannot round-trip through a QString,
// so such names are dropped where names enter the program (folder listings, selection frames: see
// isValidUtf8Name) and never enter a plan; nothing is ever renamed to a mangled name.

#include <QByteArray>
#include <QString>

namespace quorvane {

using Path = QString;

// Whether a name read from the disk is valid UTF-8 and can be held as a path component.
bool isValidUtf8Name(const QByteArray& name);

} // namespace quorvane
