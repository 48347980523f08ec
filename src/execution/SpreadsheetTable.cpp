#include "execution/SpreadsheetTable.h"

namespace quorvane {

QString SpreadsheetTable::csvText(bool semicolon) const
{
    const QChar separator = semicolon ? QLatin1Char(';') : QLatin1Char(',');
    const QChar quote = QLatin1Char('"');
    qsizetype length = 2;
    for (const QStringList& row : rows) {
        length += row.size() + 2;
        for (const QString& field : row)
            length += field.size();
    }
    QString text;
    text.reserve(length + length / 16);
    for (const QStringList& row : rows) {
        bool first = true;
        for (const QString& field : row) {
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
            for (qsizetype at; (at = field.indexOf(quote, from)) >= 0; from = at + 1) {
                text.append(QStringView(field).sliced(from, at + 1 - from));
                text.append(quote);
            }
            text.append(QStringView(field).sliced(from));
            text.append(quote);
        }
        text.append(QLatin1String("\r\n"));
    }
    if (rows.isEmpty())
        text.append(QLatin1String("\r\n"));
    return text;
}

} // namespace quorvane
