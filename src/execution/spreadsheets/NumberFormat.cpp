#include "execution/spreadsheets/NumberFormat.h"

#include <QStringList>
#include <cmath>
#include <cstring>

namespace quorvane {

namespace {

// Days from 1 January 1970 to a date of the proleptic Gregorian calendar.
constexpr qint64 daysFromCivil(qint64 year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + qint64(dayOfEra) - 719468;
}

struct CivilDate
{
    qint64 year;
    unsigned month;
    unsigned day;
};

constexpr CivilDate civilFromDays(qint64 days)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = unsigned(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const unsigned month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    return {qint64(yearOfEra) + era * 400 + (month <= 2), month, day};
}

qint64 floorDivide(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The short ASCII text of a date, time or duration, made on the stack: a workbook's dates are written
// by the hundred thousand, where a string allocated for each costs more than its digits.
struct AsciiText
{
    char bytes[48];
    int size = 0;

    AsciiText& operator+=(char c)
    {
        bytes[size++] = c;
        return *this;
    }
    AsciiText& operator+=(const char* text)
    {
        while (*text)
            *this += *text++;
        return *this;
    }
};

// The number (not negative) in decimal after the text, zeros in front up to `width` digits: formatting
// through printf costs far more.
void appendNumber(AsciiText& text, qint64 number, int width)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0 && count < int(sizeof digits));
    for (int i = count; i < width; ++i)
        text += '0';
    while (count > 0)
        text += digits[--count];
}

// hh:mm, then :ss unless second is below zero.
void appendClock(AsciiText& text, int hour, int minute, int second)
{
    appendNumber(text, hour, 2);
    text += ':';
    appendNumber(text, minute, 2);
    if (second >= 0) {
        text += ':';
        appendNumber(text, second, 2);
    }
}

// The text of the number in the format (see NumberFormat::text) after `text`; false when it has none.
bool formatText(const NumberFormat& format, double serial, bool uses1904, AsciiText& text)
{
    // Beyond a few million days no four-digit year is reached; this also keeps the arithmetic exact.
    if (format.kind == NumberFormat::Kind::number || !std::isfinite(serial))
        return false;
    if (format.kind == NumberFormat::Kind::boolean) {
        text += serial != 0 ? "VRAI" : "FAUX";
        return true;
    }
    if (std::fabs(serial) > 1e8)
        return false;
    const qint64 totalSeconds = std::llround(serial * 86400.0); // halves away from zero
    const qint64 day = floorDivide(totalSeconds, 86400);
    const qint64 secondOfDay = totalSeconds - day * 86400;
    const int hour = int(secondOfDay / 3600);
    const int minute = int(secondOfDay / 60 % 60);
    const int second = int(secondOfDay % 60);

    switch (format.kind) {
    case NumberFormat::Kind::date: {
        CivilDate date;
        if (uses1904) {
            date = civilFromDays(daysFromCivil(1904, 1, 1) + day);
        } else if (day > 0 && day < 60) {
            date = civilFromDays(daysFromCivil(1899, 12, 31) + day);
        } else if (day == 60) {
            date = {1900, 2, 29}; // the day that the 1900 date system counts and the calendar has not
        } else {
            date = civilFromDays(daysFromCivil(1899, 12, 30) + day);
        }
        if (date.year < 0 || date.year > 9999)
            return false;
        appendNumber(text, date.year, 4);
        text += '-';
        appendNumber(text, date.month, 2);
        text += '-';
        appendNumber(text, date.day, 2);
        if (serial != std::trunc(serial)) {
            text += ' ';
            appendClock(text, hour, minute, format.showsSeconds ? second : -1);
        }
        return true;
    }
    case NumberFormat::Kind::timeOfDay:
        appendClock(text, hour, minute, format.showsSeconds ? second : -1);
        return true;
    default:
        break;
    }

    // The elapsed time in its largest unit, then the smaller ones on two digits each.
    const qint64 magnitude = totalSeconds < 0 ? -totalSeconds : totalSeconds;
    if (totalSeconds < 0)
        text += '-';
    switch (format.kind) {
    case NumberFormat::Kind::elapsedHours:
        appendNumber(text, magnitude / 3600, 1);
        text += ':';
        appendNumber(text, magnitude / 60 % 60, 2);
        break;
    case NumberFormat::Kind::elapsedMinutes:
        appendNumber(text, magnitude / 60, 1);
        break;
    case NumberFormat::Kind::elapsedSeconds:
        appendNumber(text, magnitude, 1);
        return true;
    default:
        return false;
    }
    if (format.showsSeconds) {
        text += ':';
        appendNumber(text, magnitude % 60, 2);
    }
    return true;
}

bool isRunOf(QStringView text, QChar letter)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c.toLower() != letter)
            return false;
    }
    return true;
}

// Whether the code is three sections, each one quoted literal (colours and locales aside), the first
// two the same and the third another: "TRUE";"TRUE";"FALSE".
bool isBooleanCode(QStringView code)
{
    QStringList literals;
    for (QStringView section : code.split(QLatin1Char(';'))) {
        section = section.trimmed();
        while (section.startsWith(QLatin1Char('['))) {
            const qsizetype close = section.indexOf(QLatin1Char(']'));
            if (close < 0)
                return false;
            section = section.sliced(close + 1);
        }
        if (section.size() < 2 || !section.startsWith(QLatin1Char('"')) ||
            !section.endsWith(QLatin1Char('"')) ||
            section.sliced(1, section.size() - 2).contains(QLatin1Char('"')))
            return false;
        literals.append(section.sliced(1, section.size() - 2).toString());
    }
    return literals.size() == 3 && literals[0] == literals[1] && literals[1] != literals[2];
}

} // namespace

bool NumberFormat::isBuiltInDateOrTime(qint64 id)
{
    return (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
}

NumberFormat NumberFormat::builtIn(qint64 id)
{
    switch (id) {
    case 14:
        return fromCode(u"mm-dd-yy");
    case 15:
        return fromCode(u"d-mmm-yy");
    case 16:
        return fromCode(u"d-mmm");
    case 17:
        return fromCode(u"mmm-yy");
    case 18:
        return fromCode(u"h:mm AM/PM");
    case 19:
        return fromCode(u"h:mm:ss AM/PM");
    case 20:
        return fromCode(u"h:mm");
    case 21:
        return fromCode(u"h:mm:ss");
    case 22:
        return fromCode(u"m/d/yy h:mm");
    case 45:
        return fromCode(u"mm:ss");
    case 46:
        return fromCode(u"[h]:mm:ss");
    case 47:
        return fromCode(u"mmss.0");
    default:
        return {};
    }
}

NumberFormat NumberFormat::fromCode(QStringView code)
{
    if (isBooleanCode(code))
        return {Kind::boolean, false};
    bool date = false;
    bool month = false; // "m" alone is a month; beside hours or seconds it is taken for minutes
    bool hours = false;
    bool seconds = false;
    Kind elapsed = Kind::number;
    const qsizetype size = code.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = code.indexOf(QLatin1Char('"'), i + 1);
            i = close < 0 ? size : close;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // an escaped character, a space as wide as a character, a fill character
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i + 1);
            const QStringView inside = close < 0 ? code.sliced(i + 1) : code.sliced(i + 1, close - i - 1);
            if (elapsed == Kind::number) {
                if (isRunOf(inside, QLatin1Char('h')))
                    elapsed = Kind::elapsedHours;
                else if (isRunOf(inside, QLatin1Char('m')))
                    elapsed = Kind::elapsedMinutes;
                else if (isRunOf(inside, QLatin1Char('s')))
                    elapsed = Kind::elapsedSeconds;
            }
            // Colours, conditions, currencies and locales are not date parts.
            if (isRunOf(inside, QLatin1Char('s')))
                seconds = true;
            i = close < 0 ? size : close;
        } else if (code.sliced(i).startsWith(u"am/pm", Qt::CaseInsensitive)) {
            i += 4;
        } else if (code.sliced(i).startsWith(u"a/p", Qt::CaseInsensitive)) {
            i += 2;
        } else {
            switch (c.toLower().unicode()) {
            case 'd':
            case 'y':
                date = true;
                break;
            case 'm':
                month = true;
                break;
            case 'h':
                hours = true;
                break;
            case 's':
                seconds = true;
                break;
            default:
                break;
            }
        }
    }
    NumberFormat format;
    format.showsSeconds = seconds;
    if (elapsed != Kind::number)
        format.kind = elapsed;
    else if (date)
        format.kind = Kind::date;
    else if (hours || seconds)
        format.kind = Kind::timeOfDay;
    else if (month)
        format.kind = Kind::date;
    return format;
}

bool NumberFormat::text(double serial, bool uses1904, QByteArray& out) const
{
    AsciiText text;
    if (!formatText(*this, serial, uses1904, text))
        return false;
    out.resize(text.size);
    std::memcpy(out.data(), text.bytes, size_t(text.size));
    return true;
}

} // namespace quorvane
