#include "ui/mainwindow/HistoryPeriod.h"

#include <QCoreApplication>

namespace quorvane {

HistoryPeriod historyPeriod(const QDateTime& date, const QDateTime& now, const QTimeZone& zone)
{
    const qint64 days = date.toTimeZone(zone).date().daysTo(now.toTimeZone(zone).date());
    if (days < 1)
        return HistoryPeriod::today;
    if (days == 1)
        return HistoryPeriod::yesterday;
    if (days <= 7)
        return HistoryPeriod::lastWeek;
    if (days <= 30)
        return HistoryPeriod::lastMonth;
    return HistoryPeriod::older;
}

std::optional<HistoryPeriod> historyPeriodFromRawValue(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return HistoryPeriod(raw);
}

QString title(HistoryPeriod period)
{
    switch (period) {
    case HistoryPeriod::today:
        return QCoreApplication::translate("HistoryPeriod", "Aujourd'hui");
    case HistoryPeriod::yesterday:
        return QCoreApplication::translate("HistoryPeriod", "Hier");
    case HistoryPeriod::lastWeek:
        return QCoreApplication::translate("HistoryPeriod", "7 derniers jours");
    case HistoryPeriod::lastMonth:
        return QCoreApplication::translate("HistoryPeriod", "30 derniers jours");
    case HistoryPeriod::older:
        return QCoreApplication::translate("HistoryPeriod", "Plus ancien");
    }
    return {};
}

} // namespace quorvane
