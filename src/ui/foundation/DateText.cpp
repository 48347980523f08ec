/*
 * Words dates with ICU in two independent ways. An absolute date goes through a formatter cached
 * by skeleton, locale and zone, or through Qt's short format when ICU yields none. A relative date
 * is broken into whole calendar steps between the two moments, and the largest step that is not
 * zero goes to ICU with its sign.
 */
#include "ui/foundation/DateText.h"

#include <QLocale>
#include <memory>
#include <string>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unordered_map>

namespace quorvane::DateText {

namespace {

icu::Locale icuLocale(const QString& name)
{
    return icu::Locale(name.toLatin1().constData());
}

icu::UnicodeString icuString(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString qtString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// The formatter of a skeleton under a locale and time zone, made once per thread: making the
// pattern generator and the formatter costs far more than formatting a date. None when ICU cannot
// make them.
icu::SimpleDateFormat* formatter(const QString& skeleton, const QString& locale, const QTimeZone& zone)
{
    // Each thread owns its formatters, so they are used without a lock; an entry stays until its
    // thread ends.
    thread_local std::unordered_map<std::string, std::unique_ptr<icu::SimpleDateFormat>> formatters;
    const std::string key =
        (skeleton + QLatin1Char('|') + locale + QLatin1Char('|')).toStdString() + zone.id().toStdString();
    const auto found = formatters.find(key);
    if (found != formatters.end())
        return found->second.get();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(where, status));
    // A failure is not stored, so the next call with the same key tries again.
    if (U_FAILURE(status))
        return nullptr;
    // The fields keep the widths the skeleton asks for (a two-digit hour stays two digits).
    const icu::UnicodeString pattern =
        generator->getBestPattern(icuString(skeleton), UDATPG_MATCH_ALL_FIELDS_LENGTH, status);
    auto made = std::make_unique<icu::SimpleDateFormat>(pattern, where, status);
    if (U_FAILURE(status))
        return nullptr;
    made->adoptTimeZone(icu::TimeZone::createTimeZone(icuString(QString::fromLatin1(zone.id()))));
    // The map holds pointers, so the address returned stays valid when later insertions rehash it.
    return formatters.emplace(key, std::move(made)).first->second.get();
}

} // namespace

QString format(const QDateTime& date, const QString& skeleton, const QString& locale, const QTimeZone& zone)
{
    icu::SimpleDateFormat* made = formatter(skeleton, locale, zone);
    if (!made)
        return QLocale(locale).toString(date.toTimeZone(zone), QLocale::ShortFormat);
    icu::UnicodeString text;
    // UDate counts milliseconds since the epoch in UTC; the zone comes from the formatter, not
    // from `date`.
    made->format(UDate(date.toMSecsSinceEpoch()), text);
    return qtString(text);
}

QString relative(const QDateTime& date, const QDateTime& now, const QString& locale, const QTimeZone& zone)
{
    if (!date.isValid() || !now.isValid())
        return {};
    // Whole calendar fields from the earlier date to the later one, largest first.
    const bool past = date < now;
    QDateTime from = (past ? date : now).toTimeZone(zone);
    const QDateTime to = (past ? now : date).toTimeZone(zone);
    // Each count is tried from the same start, not from the previous step, so month ends do not
    // drift: 31 January plus two months is 31 March, while stepping through the end of February
    // would give the 28th or 29th. `from` then moves on, leaving the remainder to the next,
    // smaller unit.
    const auto countWhole = [&](auto step) {
        int count = 0;
        while (step(from, count + 1) <= to)
            ++count;
        from = step(from, count);
        return count;
    };
    struct Field
    {
        int count;
        URelativeDateTimeUnit unit;
    };
    // The braces evaluate in order, which the moving `from` relies on. From 23:00 to 01:00 the
    // next day gives 0 days and 2 hours, so hours are chosen.
    const Field fields[] = {
        {countWhole([](const QDateTime& d, int n) { return d.addYears(n); }), UDAT_REL_UNIT_YEAR},
        {countWhole([](const QDateTime& d, int n) { return d.addMonths(n); }), UDAT_REL_UNIT_MONTH},
        {countWhole([](const QDateTime& d, int n) { return d.addDays(7 * qint64(n)); }), UDAT_REL_UNIT_WEEK},
        {countWhole([](const QDateTime& d, int n) { return d.addDays(n); }), UDAT_REL_UNIT_DAY},
        {countWhole([](const QDateTime& d, int n) { return d.addSecs(3600 * qint64(n)); }),
         UDAT_REL_UNIT_HOUR},
        {countWhole([](const QDateTime& d, int n) { return d.addSecs(60 * qint64(n)); }),
         UDAT_REL_UNIT_MINUTE},
        {int(from.secsTo(to)), UDAT_REL_UNIT_SECOND},
    };
    // Stays at zero seconds when the two moments are equal.
    Field chosen{0, UDAT_REL_UNIT_SECOND};
    for (const Field& field : fields) {
        if (field.count != 0) {
            chosen = field;
            break;
        }
    }

    UErrorCode status = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icuLocale(locale), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString text;
    // ICU reads a negative count as the past: -3 days is three days ago.
    formatter.format(past ? -double(chosen.count) : double(chosen.count), chosen.unit, text, status);
    return U_FAILURE(status) ? QString() : qtString(text);
}

} // namespace quorvane::DateText
