#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace quorvane {

// The catalogue of user-facing sentences built from counts, sizes, dates and states. Sentences are
// written in French in the code and go through Qt's translation (context "Wording"); counts,
// sizes and dates are formatted to text under `locale()` before they enter a sentence. A count
// sentence takes its singular text ("1 élément") for exactly 1 and the formatted number with the
// plural words for every other count, 0 included. Typography: plain spaces everywhere (also
// before "?", ":", ";", "%" and inside « »), except the no-break space between a gigabyte number
// and "Go"; parts of a line are joined with " · ", path components with " › ".
//
// Every function is pure apart from the first use of `locale()` and the file dates that
// `fileDetail` and `modificationDate` read; all may be called from any thread.
class Wording
{
    Q_DECLARE_TR_FUNCTIONS(Wording)
public:
    Wording() = delete;

    // ---- Formatting ---------------------------------------------------------------------------

    // The locale of numbers, sizes and dates: the user's regional settings in the language the
    // interface is shown in. Built once, on first use (or when the application installs its
    // language at start).
    static QLocale locale();
    // The rule behind `locale()`: with two localizations or more and a preferred one, the current
    // locale with its language replaced by the first preferred localization's; otherwise the
    // current locale unchanged.
    static QLocale localeFor(const QStringList& localizations, const QStringList& preferredLocalizations,
                             const QLocale& current);
    // Called by `Translations::install`: the language the interface is now shown in.
    static void useLanguage(const QString& language);

    // The count with the locale's grouping separators.
    static QString number(qint64 count);
    // `one` for exactly 1; otherwise `other` with its "%1" replaced by the formatted count.
    static QString countPhrase(qint64 count, const QString& one, const QString& other);
    // A file size with its unit, in decimal multiples ("12,3 Mo", "999 octets", "Zéro Ko"):
    // kilobytes without decimals, megabytes with one, larger units with two, trailing zeros
    // dropped; a value that rounds to 1000 of a unit is written in the next unit.
    static QString byteSize(qint64 bytes);
    // Whole megabytes, rounded half away from zero: "<n> Mo".
    static QString megabytes(qint64 bytes);
    // Decimal gigabytes with exactly one fraction digit, without unit ("1,2").
    static QString gigabyteNumber(qint64 bytes);
    // The gigabyte number, a no-break space and "Go".
    static QString gigabytes(qint64 bytes);
    // The first character uppercased, the rest unchanged.
    static QString capitalizedFirst(const QString& text);

    // ---- Counts shared by several views -------------------------------------------------------

    static QString items(qint64 count);
    static QString tidyRuns(qint64 count);
    static QString renames(qint64 count);

    // ---- Dates and places ---------------------------------------------------------------------

    // The date line of a history entry, in the time zone: "Aujourd'hui, 09:05", "Hier, 23:59", or
    // the day and abbreviated month (with the year when it is not the year of `now`), ", " and the
    // time.
    static QString runDate(const QDateTime& date, const QDateTime& now,
                           const QTimeZone& zone = QTimeZone::systemTimeZone());
    // The second line of a found file: its folder's name, " · " and its modification date (day and
    // abbreviated month, with the year unless it is the year of `now`); the folder's name alone
    // when the date cannot be read.
    static QString fileDetail(const QString& path, const QDateTime& now);
    // The same date alone; the empty text when it cannot be read.
    static QString modificationDate(const QString& path, const QDateTime& now);
    // The reason line of a file to sort: "Arrivé <when>" for a file that arrived in its folder,
    // "Ouvert <when>" for one last opened, `when` being the date relative to `now` ("hier", "il y a
    // 3 jours").
    static QString activity(bool opened, const QDateTime& date, const QDateTime& now);
    // The last two components of a path joined with " › " (all of them when there are fewer).
    static QString pathLabel(const QString& path);

private:
    // The ICU name of `locale()` for dates: its language with the region of the user's settings,
    // which Qt cannot always pair (English dates on a French system keep a 24-hour clock).
    static QString dateLocale();
    static QString dayText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone);
};

} // namespace quorvane
