#pragma once

#include "core/Proposal.h"

#include <QCalendar>
#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace quorvane {

// Moves each selected file into a folder named after the year and month of its creation, beside it.
struct SortByDate
{
    // The calendar the month folders are computed in.
    struct Calendar
    {
        QCalendar system;   // Gregorian unless told otherwise
        QTimeZone timeZone; // the system's time zone when the builder was made

        friend bool operator==(const Calendar& a, const Calendar& b)
        {
            return a.system.name() == b.system.name() && a.timeZone == b.timeZone;
        }
    };

    Calendar calendar;

    // Without a calendar: the Gregorian calendar in the system's current time zone.
    explicit SortByDate(std::optional<Calendar> calendar = std::nullopt);

    // The Gregorian calendar in the system's current time zone.
    static Calendar defaultCalendar();

    // "%04d-%02d" of the date's year and month in the calendar; 0 for a part it cannot give.
    QString folderName(const QDateTime& date) const;

    // The by-date plan for the files in selection order, not validated yet.
    Proposal propose(const QList<Path>& files) const;
};

} // namespace quorvane
