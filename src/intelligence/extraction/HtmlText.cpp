#include "intelligence/extraction/HtmlText.h"

#include <optional>

namespace quorvane {

namespace {

// Only the start of a tag names it; a longer tag costs no memory.
constexpr qsizetype tagBufferSize = 16;

// The first run of the buffer that is neither white space nor "/", lower-cased.
QString tagName(QStringView buffer)
{
    qsizetype start = 0;
    while (start < buffer.size() && (buffer[start].isSpace() || buffer[start] == u'/'))
        ++start;
    qsizetype end = start;
    while (end < buffer.size() && !buffer[end].isSpace() && buffer[end] != u'/')
        ++end;
    return buffer.mid(start, end - start).toString().toLower();
}

} // namespace

QString htmlText(QStringView html)
{
    QString output;
    output.reserve(html.size());
    bool insideTag = false;
    QString buffer;
    std::optional<QString> skipping; // the element whose content is dropped
    std::optional<QChar> previous;   // the last character of the tag so far
    for (const QChar c : html) {
        if (!insideTag) {
            if (c == u'<') {
                insideTag = true;
                buffer.clear();
                previous.reset();
            } else if (!skipping) {
                output.append(c);
            }
            continue;
        }
        if (c != u'>') {
            previous = c;
            if (buffer.size() < tagBufferSize)
                buffer.append(c);
            continue;
        }
        insideTag = false;
        const QString name = tagName(buffer);
        if (skipping) {
            if (buffer.startsWith(u'/') && !name.isEmpty() && name == *skipping)
                skipping.reset();
        } else if ((name == u"script" || name == u"style") && previous != u'/') {
            skipping = name;
        }
        output.append(u' ');
    }
    output.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    output.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return output;
}

} // namespace quorvane
