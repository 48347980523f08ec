#include "intelligence/extraction/MarkupPiece.h"

namespace quorvane {

QList<MarkupPiece> markupPieces(QStringView text)
{
    QList<MarkupPiece> pieces;
    qsizetype start = text.indexOf(u'<');
    while (start >= 0) {
        const qsizetype next = text.indexOf(u'<', start + 1);
        const QStringView piece = text.mid(start + 1, next < 0 ? -1 : next - start - 1);
        MarkupPiece markup;
        const qsizetype close = piece.indexOf(u'>');
        markup.tag = close < 0 ? piece : piece.first(close);
        if (close >= 0)
            markup.content = piece.mid(close + 1);
        qsizetype end = 0;
        while (end < markup.tag.size() && !markup.tag[end].isSpace() && markup.tag[end] != u'/')
            ++end;
        markup.name = markup.tag.first(end);
        pieces.append(markup);
        start = next;
    }
    return pieces;
}

std::optional<QStringView> attributeValue(QStringView name, QStringView tag)
{
    const QString pattern = name.toString() + QStringLiteral("=\"");
    for (qsizetype from = 0;;) {
        const qsizetype found = tag.indexOf(pattern, from);
        if (found < 0)
            return std::nullopt;
        from = found + pattern.size();
        if (found == 0 || !tag[found - 1].isSpace())
            continue;
        const qsizetype close = tag.indexOf(u'"', from);
        if (close < 0)
            return std::nullopt;
        return tag.mid(from, close - from);
    }
}

} // namespace quorvane
