#include "ui/foundation/OneLine.h"

#include <QPainter>
#include <algorithm>

namespace quorvane {

namespace {

const QChar oneLineBreakMark(0x23CE);     // ⏎
const QChar oneLineTabMark(0x21E5);       // ⇥
const QChar oneLineDirectionMark(0x21C4); // ⇄, itself of no direction and never mirrored
const QChar oneLineControlMark(0xFFFD);   // �

bool breaksTheLine(QChar c)
{
    switch (c.unicode()) {
    case '\n':
    case '\r':
    case 0x0B:   // vertical tab
    case 0x0C:   // form feed
    case 0x85:   // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// The characters that set the direction of the text around them without showing: left-to-right and
// right-to-left embeddings and overrides and their end (U+202A to U+202E), the isolates and their
// end (U+2066 to U+2069), and the marks (U+200E, U+200F, U+061C).
bool setsDirection(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
           u == 0x061C;
}

} // namespace

QString OneLine::of(const QString& text)
{
    const auto plain = [](QChar c) {
        return !breaksTheLine(c) && !setsDirection(c) && c.category() != QChar::Other_Control;
    };
    if (std::all_of(text.cbegin(), text.cend(), plain))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue; // the carriage return of a CR LF pair: one break
        if (breaksTheLine(c))
            shown.append(oneLineBreakMark);
        else if (c == u'\t')
            shown.append(oneLineTabMark);
        else if (setsDirection(c))
            shown.append(oneLineDirectionMark);
        else if (c.category() == QChar::Other_Control)
            shown.append(oneLineControlMark);
        else
            shown.append(c);
    }
    return shown;
}

void OneLine::draw(QPainter& painter, const QRectF& rect, int flags, const QString& text)
{
    // The painter's own direction is "from the text", which lays out a line that starts with a
    // right-to-left letter from the right.
    const Qt::LayoutDirection direction = painter.layoutDirection();
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(rect, flags | Qt::TextSingleLine, of(text));
    painter.setLayoutDirection(direction);
}

} // namespace quorvane
