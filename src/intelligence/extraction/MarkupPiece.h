#pragma once

#include <QList>
#include <QStringView>
#include <optional>

namespace quorvane {

// What a small tag scanner makes of each "<" of a text: no XML parser, tolerant of any markup. The
// views point into the scanned text and live as long as it does.
struct MarkupPiece
{
    QStringView name;    // the start of the tag up to its first white space or "/" (empty for an end tag)
    QStringView tag;     // after the "<" up to the first ">", or the whole piece when it has none
    QStringView content; // after that ">" up to the next "<"; empty when the piece has no ">"

    friend bool operator==(const MarkupPiece&, const MarkupPiece&) = default;
};

// One piece for each "<" of the text, in order; the text before the first "<" is no piece.
QList<MarkupPiece> markupPieces(QStringView text);

// The value of name="…" in a tag: the name must follow white space (so "opf:id" is not "id"), be
// followed at once by an equals sign and a double quotation mark, and the value ends at the next
// double quotation mark. Single quotes, spaces around "=" and entities are not understood.
std::optional<QStringView> attributeValue(QStringView name, QStringView tag);

} // namespace quorvane
