#pragma once

// User-perceived characters (extended grapheme clusters) of a text, and splitting at one of them.

#include <QString>
#include <QStringList>

namespace quorvane {

// The text's user-perceived characters, in order.
QStringList characters(const QString& text);

// Splits the text at every character equal to the separator (a separator followed by a combining
// mark is another character and does not split). Empty pieces are kept or dropped as asked.
QStringList splitAtCharacter(const QString& text, QChar separator, bool keepEmptyPieces);

} // namespace quorvane
