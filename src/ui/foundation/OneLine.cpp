#include "ui/foundation/OneLine.h"

#include <algorithm>

namespace quorvane {

namespace {

const QChar oneLineBreakMark(0x23CE);   // ⏎
const QChar oneLineTabMark(0x21E5);     // ⇥
const QChar oneLineControlMark(0xFFFD); // �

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

} // namespace

QString OneLine::of(const QString& text)
{
    const auto plain = [](QChar c) { return !breaksTheLine(c) && c.category() != QChar::Other_Control; };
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
        else if (c.category() == QChar::Other_Control)
            shown.append(oneLineControlMark);
        else
            shown.append(c);
    }
    return shown;
}

} // namespace quorvane
