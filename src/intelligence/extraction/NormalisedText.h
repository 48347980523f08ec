#pragma once

#include <QString>

namespace quorvane {

// A reader's text as one line: cut at every white-space character (spaces, tabs, line and paragraph
// breaks, no-break spaces), the empty pieces dropped, the rest joined with one space, and only the
// first `limit` characters (grapheme clusters) kept. A cut right after a word keeps its joining space.
QString normalisedText(const QString& text, qsizetype limit);

} // namespace quorvane
