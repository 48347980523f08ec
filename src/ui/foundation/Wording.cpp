/*
 * Turns counts, byte sizes, dates and paths into interface text. Numbers and sizes take their
 * format from locale(), dates from the ICU name that dateLocale() returns; useLanguage() computes
 * the two together and stores them in globals under a mutex, and the first call to locale()
 * triggers it when nothing has yet. Count phrases pass through countPhrase() and number(), while
 * the lines for runs and files build on dayText(), an empty date text meaning that no date could
 * be read.
 */
#include "ui/foundation/Wording.h"

#include "core/Paths.h"
#include "platform/FileStatus.h"
#include "ui/foundation/DateText.h"
#include "ui/foundation/Translations.h"

#include <QMutex>
#include <QTextBoundaryFinder>
#include <cmath>
#include <limits>
#include <optional>

namespace quorvane {

namespace {

// Guards the two globals below. It is not recursive, so no function here may call locale() or
// useLanguage() while holding it.
QMutex g_localeMutex;
std::optional<QLocale> g_locale;
QString g_dateLocale;

// The language of one locale with the region of another, as ICU names locales.
QString icuName(const QLocale& language, const QLocale& region)
{
    // English with the region France gives "en_FR"; a locale without a territory gives the bare
    // language code.
    const QString code = QLocale::languageToCode(language.language());
    const QString territory = QLocale::territoryToCode(region.territory());
    return territory.isEmpty() ? code : code + QLatin1Char('_') + territory;
}

const QString kDot = QStringLiteral(" · ");

} // namespace

// ---- Formatting -----------------------------------------------------------------------------------

QLocale Wording::localeFor(const QStringList& localizations, const QStringList& preferredLocalizations,
                           const QLocale& current)
{
    if (localizations.size() < 2 || preferredLocalizations.isEmpty())
        return current;
    const QLocale language(preferredLocalizations.constFirst());
    // Where Qt has no data for this language, script and territory together, it may settle on
    // another language; the check below then tries again without the script.
    QLocale locale(language.language(), language.script(), current.territory());
    if (locale.language() != language.language())
        locale = QLocale(language.language(), current.territory());
    return locale;
}

void Wording::useLanguage(const QString& language)
{
    const QLocale current;
    const QLocale locale = localeFor(Translations::available(), {language}, current);
    // Taken once both results can be computed from locals, then held over both writes: whoever
    // finds g_locale set can count on g_dateLocale being set too.
    QMutexLocker lock(&g_localeMutex);
    g_locale = locale;
    // The region comes from the user's locale, not from the one just built, whose territory Qt may
    // have replaced.
    g_dateLocale = icuName(locale, current);
}

QLocale Wording::locale()
{
    {
        // The inner scope releases the mutex before useLanguage() locks it again; holding it would
        // deadlock. Two threads may both find the locale unset and both compute it, the later one
        // simply storing over the first.
        QMutexLocker lock(&g_localeMutex);
        if (g_locale)
            return *g_locale;
    }
    useLanguage(Translations::running());
    QMutexLocker lock(&g_localeMutex);
    return *g_locale;
}

QString Wording::dateLocale()
{
    // Called for its side effect: it fills g_dateLocale on first use, and must come before the
    // lock because it takes the same mutex.
    locale();
    QMutexLocker lock(&g_localeMutex);
    return g_dateLocale;
}

QString Wording::number(qint64 count)
{
    return locale().toString(count);
}

QString Wording::countPhrase(qint64 count, const QString& one, const QString& other)
{
    return count == 1 ? one : other.arg(number(count));
}

QString Wording::byteSize(qint64 bytes)
{
    if (bytes == 0)
        return tr("Zéro Ko");
    const QLocale where = locale();
    // Converted to double before the sign is dropped, since the smallest qint64 has no positive
    // counterpart.
    const double magnitude = std::abs(double(bytes));
    if (magnitude < 1000)
        return bytes == 1 ? tr("1 octet") : tr("%1 octets").arg(where.toString(bytes));

    struct Unit
    {
        double base;
        int digits;
    };
    // Pairs a unit's size in bytes with its number of decimals; the order must match the cases of
    // the switch below.
    static const Unit units[] = {{1e3, 0}, {1e6, 1}, {1e9, 2}, {1e12, 2}, {1e15, 2}};
    constexpr int last = int(std::size(units)) - 1;
    int index = 0;
    double rounded = 0;
    // Rounds first, then checks whether the unit still fits. 999 600 bytes round to 1000 in the
    // first unit, so the loop goes on and gets 1.0 in the second: "1 Mo", not "1000 Ko". The last
    // unit accepts 1000 and more, which keeps the index inside the table.
    for (;; ++index) {
        const double scale = std::pow(10.0, units[index].digits);
        rounded = std::round(magnitude / units[index].base * scale) / scale;
        if (rounded < 1000 || index == last)
            break;
    }
    // The sign returns here, after the unit was chosen on the magnitude; the shortest precision
    // writes 12.0 as "12".
    const QString amount =
        where.toString(bytes < 0 ? -rounded : rounded, 'f', QLocale::FloatingPointShortest);
    switch (index) {
    case 0:
        return tr("%1 Ko").arg(amount);
    case 1:
        return tr("%1 Mo").arg(amount);
    case 2:
        return tr("%1 Go").arg(amount);
    case 3:
        return tr("%1 To").arg(amount);
    default:
        return tr("%1 Po").arg(amount);
    }
}

QString Wording::megabytes(qint64 bytes)
{
    // 2 500 000 bytes give "3 Mo", and anything under half a megabyte gives "0 Mo".
    return tr("%1 Mo").arg(number(std::llround(double(bytes) / 1e6)));
}

QString Wording::gigabyteNumber(qint64 bytes)
{
    return locale().toString(double(bytes) / 1e9, 'f', 1);
}

QString Wording::gigabytes(qint64 bytes)
{
    return gigabytesText(double(bytes) / 1e9);
}

QString Wording::gigabytesText(double gigabytes)
{
    // The space before "Go" is a no-break space (U+00A0).
    return tr("%1 Go").arg(locale().toString(gigabytes, 'f', 1));
}

QString Wording::trimmedSpaces(const QString& text)
{
    // Spaces and tabs only: a line break is not trimmed.
    const auto isBlank = [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    // Stops at start, so a text made of blanks alone yields an empty string rather than a negative
    // length.
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

bool Wording::isFeminine(const FileFilter& filter)
{
    // No category, or several, takes the masculine; past this test begin() is sure to point at an
    // element.
    if (filter.categories.size() != 1)
        return false;
    switch (filter.categories.begin()->value) {
    case FileCategory::screenshots:
    case FileCategory::images:
    case FileCategory::videos:
    case FileCategory::archives:
        return true;
    default:
        return false;
    }
}

qint64 Wording::thresholdBytes(double megabytes)
{
    const double bytes = std::round(megabytes * 1e6);
    // NaN compares false with both bounds below and would reach the cast, so it is caught first.
    if (std::isnan(bytes))
        return 0;
    // Converting a double outside the qint64 range is undefined. The bound sits a little under
    // 2^63 (about 9.223e18), so values just short of the limit saturate as well.
    if (bytes >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (bytes <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return qint64(bytes);
}

QString Wording::capitalizedFirst(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Works on a whole grapheme, so a letter followed by a combining accent is uppercased as one
    // character. If no boundary is found, the first code unit is used.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    const qsizetype first = end > 0 ? end : 1;
    return text.left(first).toUpper() + text.mid(first);
}

// ---- Counts -----------------------------------------------------------------------------------------

QString Wording::items(qint64 count)
{
    return countPhrase(count, tr("1 élément"), tr("%1 éléments"));
}

QString Wording::tidyRuns(qint64 count)
{
    return countPhrase(count, tr("1 rangement"), tr("%1 rangements"));
}

QString Wording::renames(qint64 count)
{
    return countPhrase(count, tr("1 renommage"), tr("%1 renommages"));
}

// ---- Dates and places -------------------------------------------------------------------------------

QString Wording::dayText(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    // Years are compared in the given zone: 31 December 23:30 UTC already belongs to the next year
    // in Paris.
    const bool sameYear = date.toTimeZone(zone).date().year() == now.toTimeZone(zone).date().year();
    return DateText::format(date, sameYear ? QStringLiteral("dMMM") : QStringLiteral("yMMMd"), dateLocale(),
                            zone);
}

QString Wording::runDate(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    const QString time = DateText::format(date, QStringLiteral("jjmm"), dateLocale(), zone);
    // Calendar days are compared, not elapsed hours: at 00:10, a run from 23:50 reads "Hier"
    // though it is twenty minutes old. A date after today falls through to dayText().
    const QDate day = date.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    if (day == today)
        return tr("Aujourd'hui, %1").arg(time);
    if (day == today.addDays(-1))
        return tr("Hier, %1").arg(time);
    return dayText(date, now, zone) + QStringLiteral(", ") + time;
}

QString Wording::modificationDate(const QString& path, const QDateTime& now)
{
    const auto status = platform::FileStatusReader::current().status(path);
    if (!status)
        return {};
    const QDateTime date = status->modificationDate();
    if (!date.isValid())
        return {};
    return dayText(date, now, QTimeZone::systemTimeZone());
}

QString Wording::fileDetail(const QString& path, const QDateTime& now)
{
    const QString folder = lastComponent(parentPath(path));
    const QString date = modificationDate(path, now);
    // An unreadable date drops the separator along with it, leaving no dangling dot.
    return date.isEmpty() ? folder : folder + kDot + date;
}

QString Wording::activity(const ToSort::Activity& activity, const QDateTime& now)
{
    const QString when = DateText::relative(activity.date, now, dateLocale(), QTimeZone::systemTimeZone());
    return activity.kind == ToSort::Activity::Kind::opened ? tr("Ouvert %1").arg(when)
                                                           : tr("Arrivé %1").arg(when);
}

QString Wording::pathLabel(const QString& path)
{
    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A path such as "/" has no components and is returned as it is.
    if (components.isEmpty())
        return path;
    // "/home/a/Documents/Factures" gives "Documents › Factures"; the max keeps the start at 0 for
    // a single component.
    return components.mid(std::max<qsizetype>(0, components.size() - 2)).join(QStringLiteral(" › "));
}

} // namespace quorvane
