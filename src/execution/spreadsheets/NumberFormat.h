#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quorvane {

// What a workbook's number format makes of a number, as far as the CSV text is concerned: dates,
// times of day, durations and booleans are written as such, every other number as stored.
struct NumberFormat
{
    enum class Kind
    {
        number,         // written as stored
        date,           // year, month and day, with hours and minutes when the number has a fraction
        timeOfDay,      // hours and minutes of the fraction
        elapsedHours,   // a duration counted in hours: [h]:mm
        elapsedMinutes, // a duration counted in minutes: [mm]:ss
        elapsedSeconds, // a duration counted in seconds: [ss]
        boolean,        // "TRUE";"TRUE";"FALSE" and its translations: VRAI for any number but 0
    };

    Kind kind = Kind::number;
    bool showsSeconds = false;

    // The format of a code such as "yyyy-mm-dd", "[h]:mm:ss" or "#,##0.00 [$€-40C];[Red]-#,##0.00".
    // Quoted literals, escaped characters, colours, conditions, currency and locale sections are
    // not date parts. Three sections that are each one quoted literal, the first two the same and the
    // third another, are the boolean format that spreadsheet programs give to boolean results they
    // store as numbers.
    static NumberFormat fromCode(QStringView code);
    // The format of a built-in id (those of dates and times; any other id is a number).
    static NumberFormat builtIn(qint64 id);
    // The built-in date and time ids: 14 to 22 and 45 to 47.
    static bool isBuiltInDateOrTime(qint64 id);

    // The text of a number in this format: "2024-01-01", "2024-01-01 18:00", "18:00:05", "36:30",
    // "VRAI".
    // Serials count days from 30 December 1899, or from 1 January 1904 in the 1904 date system;
    // in the 1900 system serials below 61 follow the calendar that counts 1900 as a leap year
    // (1 is 1 January 1900, 60 is 29 February 1900), and serials of 0 and below count back from
    // 30 December 1899 (0 is that day). The text, in ASCII, replaces the contents of `out`; false,
    // leaving `out` as it was, for a number format or for a value out of the range of four-digit years.
    bool text(double serial, bool uses1904, QByteArray& out) const;

    friend bool operator==(const NumberFormat&, const NumberFormat&) = default;
};

} // namespace quorvane
