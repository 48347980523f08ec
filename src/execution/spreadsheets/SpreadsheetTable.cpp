#include "execution/spreadsheets/SpreadsheetTable.h"

#include "core/ParallelFor.h"

#include <algorithm>
#include <vector>

namespace quorvane {

namespace {

// How many quotes a field holds when it must be quoted (it holds the separator, a quote, a line feed
// or a carriage return); -1 when it is written unchanged.
qsizetype quotesToDouble(const QString& field, QChar separator)
{
    bool quoted = false;
    qsizetype quotes = 0;
    for (const QChar c : field) {
        if (c == QLatin1Char('"')) {
            ++quotes;
            quoted = true;
        } else if (c == separator || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quoted = true;
        }
    }
    return quoted ? quotes : -1;
}

// The length of the CSV text of rows begin to end.
qsizetype measure(const QList<QStringList>& rows, qsizetype begin, qsizetype end, QChar separator)
{
    qsizetype length = 0;
    for (qsizetype r = begin; r < end; ++r) {
        const QStringList& row = rows[r];
        length += std::max<qsizetype>(row.size() - 1, 0) + 2;
        for (const QString& field : row) {
            const qsizetype quotes = quotesToDouble(field, separator);
            length += field.size() + (quotes < 0 ? 0 : quotes + 2);
        }
    }
    return length;
}

// Writes the CSV text of rows begin to end at out; returns the end of what was written.
QChar* write(const QList<QStringList>& rows, qsizetype begin, qsizetype end, QChar separator, QChar* out)
{
    for (qsizetype r = begin; r < end; ++r) {
        bool first = true;
        for (const QString& field : rows[r]) {
            if (!first)
                *out++ = separator;
            first = false;
            const qsizetype quotes = quotesToDouble(field, separator);
            if (quotes < 0) {
                out = std::copy(field.cbegin(), field.cend(), out);
                continue;
            }
            *out++ = QLatin1Char('"');
            for (const QChar c : field) {
                *out++ = c;
                if (c == QLatin1Char('"'))
                    *out++ = c;
            }
            *out++ = QLatin1Char('"');
        }
        *out++ = QLatin1Char('\r');
        *out++ = QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString SpreadsheetTable::csvText(bool semicolon) const
{
    const QChar separator = semicolon ? QLatin1Char(';') : QLatin1Char(',');
    if (rows.isEmpty())
        return QStringLiteral("\r\n");
    // Large tables are measured, then written straight into the text, in ranges of rows on several
    // threads.
    const qsizetype width = rows.first().size();
    const qsizetype minimum = std::max<qsizetype>(20'000 / std::max<qsizetype>(width, 1), 1);
    std::vector<qsizetype> offsets(5, 0);
    const int ranges = forEachRange(rows.size(), minimum, [&](int range, qsizetype begin, qsizetype end) {
        offsets[size_t(range) + 1] = measure(rows, begin, end, separator);
    });
    for (int range = 0; range < ranges; ++range)
        offsets[size_t(range) + 1] += offsets[size_t(range)];
    QString text(offsets[size_t(ranges)], Qt::Uninitialized);
    QChar* out = text.data();
    forEachRange(rows.size(), minimum, [&](int range, qsizetype begin, qsizetype end) {
        write(rows, begin, end, separator, out + offsets[size_t(range)]);
    });
    return text;
}

} // namespace quorvane
