#pragma once

#include <QString>

namespace quorvane {

// A text made to be shown on one line, such as a file or folder name within a row or a sentence:
// each line break in it (line feed, carriage return, the two together, vertical tab, form feed, next
// line, line and paragraph separators) becomes "⏎", a tab "⇥" and any other control character "�",
// so that the line keeps its height and shows where the name holds them instead of breaking or
// hiding them. Only what is shown changes: names and paths stay as they are.
struct OneLine
{
    static QString of(const QString& text);
};

} // namespace quorvane
