#pragma once

#include <QStringList>

class QFont;

namespace quorvane {

// A text broken into lines of at most `width` in `font`, at word boundaries (a word wider than the
// width alone is broken inside). Past `maximumLines` (none when 0), the last line shown ends with an
// ellipsis.
struct WrappedLines
{
    static QStringList of(const QString& text, const QFont& font, double width, int maximumLines = 0);
};

} // namespace quorvane
