#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace quorvane {

// A text made to be shown on one line, such as a file or folder name within a row or a sentence:
// each line break in it (line feed, carriage return, the two together, vertical tab, form feed, next
// line, line and paragraph separators) becomes "⏎", a tab "⇥", a character that sets the direction
// of the text around it (the embeddings, overrides and isolates and the left-to-right, right-to-left
// and Arabic letter marks) "⇄", and any other control character "�", so that the line keeps its
// height and its order and shows where the name holds them instead of breaking, reordering or
// hiding them. Only what is shown changes: names and paths stay as they are.
struct OneLine
{
    static QString of(const QString& text);

    // Draws `text` (as `of` shows it) on one line laid out from left to right, whatever letters it
    // starts with: a name that begins with letters written from right to left reads its parts in the
    // order they are written, so that what follows its last dot is drawn last. `flags` are
    // QPainter::drawText's; Qt::TextSingleLine is added.
    static void draw(QPainter& painter, const QRectF& rect, int flags, const QString& text);
};

} // namespace quorvane
