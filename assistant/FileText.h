#pragma once

#include <QString>
#include <functional>

namespace quorvane {

// How the service reads the text of a file: the text, at most `limit` characters, or an empty text
// when nothing can be read. For now the plain-text reader below; the application's text extractor
// takes its place once it exists.
using FileText = std::function<QString(const QString& path, int limit)>;

// Reads regular files that the type database calls text (by name and content), as UTF-8 with
// invalid sequences replaced; anything else gives the empty text.
QString plainFileText(const QString& path, int limit);

} // namespace quorvane
