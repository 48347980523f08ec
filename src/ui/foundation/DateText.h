#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

// Date texts that Qt does not compose itself, made with ICU under a given locale: dates from a
// skeleton of fields (the locale orders them and adds its punctuation) and relative dates
// ("hier", "il y a 3 jours").
namespace quorvane::DateText {

// Locales are named as ICU names them ("fr_FR", "en_FR"): a language with the region whose habits
// apply (the clock's hours, for one), even where the pair has no data of its own.

// The date in the time zone, with the fields of an ICU skeleton: "dMMM" (day and abbreviated
// month), "yMMMd" (with the year), "jjmm" (two-digit hour in the region's clock, with its AM/PM
// marker where it uses one, and two-digit minutes).
QString format(const QDateTime& date, const QString& skeleton, const QString& locale, const QTimeZone& zone);

// `date` relative to `now`, in whole units of the largest calendar field that differs (years,
// months, weeks, days, hours, minutes, then seconds), named where the language has a word ("hier",
// "la semaine dernière"), counted otherwise ("il y a 3 jours"). Days are counted in `zone`.
QString relative(const QDateTime& date, const QDateTime& now, const QString& locale, const QTimeZone& zone);

} // namespace quorvane::DateText
