#pragma once

#include "core/Path.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvane {

// An EPUB book as text: its title and authors on a first line, then each chapter in reading order,
// converted from HTML (htmlText). The package document is read with the small tag scanner of
// MarkupPiece, not an XML parser, so malformed books still give what can be found.
//
// Reads the package document and the chapters up to 2,000,000 bytes each and at most 50 chapters;
// stops taking chapters once the text holds `budget` characters (a chapter started under it is taken
// whole). Throws what ZipArchive throws when the file, its directory or an entry it reads cannot be
// read (ZipArchive::Unreadable, FileFailure); a book without a package document, spine or chapter is
// no error.
QString epubText(const Path& file, qsizetype budget);

// The title and creator texts of a package document, in document order, trimmed, empty ones dropped;
// entities stay as written.
QStringList packageMetadata(QStringView package);

// The hrefs of the spine in order: each itemref's idref looked up in the manifest (the last item of an
// identifier wins); unknown identifiers are skipped.
QStringList readingOrder(QStringView package);

// The archive entry an href names, from the folder of the package document: percent escapes decoded
// (the href kept as written when they are malformed or not UTF-8), a fragment dropped, "." skipped and
// ".." climbing no higher than the archive's root. No leading "/".
QString resolvedPath(const QString& href, const QString& base);

} // namespace quorvane
