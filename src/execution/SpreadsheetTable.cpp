/*
 * Writes a table as CSV text, splitting its rows over several threads when there are many cells
 * and joining the pieces in row order.
 */
#include "execution/SpreadsheetTable.h"

#include "execution/ParallelRanges.h"

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

void appendRows(QString& text, const QList<QStringList>& rows, qsizetype begin, qsizetype end,
                QChar separator)
{
    const QChar quote = QLatin1Char('"');
    qsizetype length = 0;
    for (qsizetype r = begin; r < end; ++r) {
        // Counts one separator fewer than there are fields, plus the line end; the extra sixteenth
        // leaves room for quotes, and the string still grows if that is too little.
        length += rows[r].size() + 2;
        for (const QString& field : rows[r])
            length += field.size();
    }
    text.reserve(text.size() + length + length / 16);
    for (qsizetype r = begin; r < end; ++r) {
        bool first = true;
        for (const QString& field : rows[r]) {
            if (!first)
                text.append(separator);
            first = false;
            bool quoted = false;
            for (const QChar c : field) {
                if (c == separator || c == quote || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                    quoted = true;
                    break;
                }
            }
            if (!quoted) {
                text.append(field);
                continue;
            }
            text.append(quote);
            qsizetype from = 0;
            // Each pass copies up to and including a quote, then adds a second one: a"b becomes
            // "a""b" with the outer quotes.
            for (qsizetype at; (at = field.indexOf(quote, from)) >= 0; from = at + 1) {
                text.append(QStringView(field).sliced(from, at + 1 - from));
                text.append(quote);
            }
            text.append(QStringView(field).sliced(from));
            text.append(quote);
        }
        text.append(QLatin1String("\r\n"));
    }
}

} // namespace

QString SpreadsheetTable::csvText(bool semicolon) const
{
    const QChar separator = semicolon ? QLatin1Char(';') : QLatin1Char(',');
    if (rows.isEmpty())
        return QStringLiteral("\r\n");
    // Large tables are written in pieces on several threads, then joined.
    const qsizetype width = rows.first().size();
    // Four matches the most ranges forEachRange makes. Each range writes only its own string, so
    // no lock is needed.
    std::vector<QString> pieces(4);
    const int count =
        forEachRange(rows.size(), std::max<qsizetype>(20'000 / std::max<qsizetype>(width, 1), 1),
                     [&](int piece, qsizetype begin, qsizetype end) {
                         appendRows(pieces[piece], rows, begin, end, separator);
                     });
    if (count == 1)
        return pieces.front();
    // Pieces that were not used are empty and add nothing.
    qsizetype length = 0;
    for (const QString& piece : pieces)
        length += piece.size();
    QString text;
    text.reserve(length);
    for (const QString& piece : pieces)
        text.append(piece);
    return text;
}

} // namespace quorvane
