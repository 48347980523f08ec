/*
 * Cuts text into grapheme clusters with Qt's boundary finder. Splitting works on that list, so a
 * cluster is never divided.
 */
#include "ui/rosette/Characters.h"

#include <QTextBoundaryFinder>

namespace quorvane {

QStringList characters(const QString& text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        finder.setPosition(start);
        qsizetype end = finder.toNextBoundary();
        // toNextBoundary returns -1 when it finds no boundary; taking the rest of the text then
        // keeps the loop advancing.
        if (end <= start)
            end = text.size();
        result.append(text.mid(start, end - start));
        start = end;
    }
    return result;
}

QStringList splitAtCharacter(const QString& text, QChar separator, bool keepEmptyPieces)
{
    QStringList pieces;
    QString piece;
    for (const QString& character : characters(text)) {
        if (character.size() == 1 && character.at(0) == separator) {
            if (keepEmptyPieces || !piece.isEmpty())
                pieces.append(piece);
            piece.clear();
        } else {
            piece += character;
        }
    }
    // No separator follows the last piece: "a,,b" gives "a", "", "b", or "a", "b" without empty
    // pieces.
    if (keepEmptyPieces || !piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

} // namespace quorvane
