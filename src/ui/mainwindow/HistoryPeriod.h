#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <optional>

namespace quorvane {

// The age group a run of the history is listed under. Ordered from the most recent group: sorting
// ascending puts today first.
enum class HistoryPeriod
{
    today = 0,
    yesterday = 1,
    lastWeek = 2,
    lastMonth = 3,
    older = 4
};

// The period of a run that started at `date`, seen at `now`: the number of calendar days between
// the two local dates in `zone`, so hours and daylight-saving changes play no part. A start later
// than now counts as today.
HistoryPeriod historyPeriod(const QDateTime& date, const QDateTime& now,
                            const QTimeZone& zone = QTimeZone::systemTimeZone());
// The period of a raw value 0 to 4; none for any other integer.
std::optional<HistoryPeriod> historyPeriodFromRawValue(int raw);
// "Aujourd'hui", "Hier", "7 derniers jours", "30 derniers jours", "Plus ancien", translated.
QString title(HistoryPeriod period);

inline size_t qHash(HistoryPeriod period, size_t seed = 0)
{
    return ::qHash(int(period), seed);
}

} // namespace quorvane
