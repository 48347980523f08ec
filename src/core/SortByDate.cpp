#include "core/SortByDate.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"

#include <QHash>
#include <algorithm>
#include <limits>
#include <vector>

namespace quorvane {

SortByDate::SortByDate(std::optional<Calendar> given)
    : calendar(given ? *given : defaultCalendar())
{
}

SortByDate::Calendar SortByDate::defaultCalendar()
{
    return Calendar{QCalendar(QCalendar::System::Gregorian), QTimeZone::systemTimeZone()};
}

QString SortByDate::folderName(const QDateTime& date) const
{
    int year = 0;
    int month = 0;
    if (date.isValid()) {
        const QDate local = calendar.timeZone.isValid() ? date.toTimeZone(calendar.timeZone).date()
                                                        : date.toLocalTime().date();
        const QCalendar::YearMonthDay parts = calendar.system.partsFromDate(local);
        if (parts.isValid()) {
            year = parts.year;
            month = parts.month;
        }
    }
    return QString::asprintf("%04d-%02d", year, month);
}

namespace {
qint64 floorDivide(qint64 value, qint64 divisor)
{
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The month folder names of many dates in one calendar, as SortByDate::folderName gives them,
// without converting each date to the time zone: the offset of the zone is kept for the stretch of
// time between two of its transitions, and each name is made once.
class MonthNames
{
public:
    explicit MonthNames(const SortByDate& sorter)
        : m_sorter(sorter)
    {
    }

    QString of(const QDateTime& date)
    {
        const QTimeZone& zone = m_sorter.calendar.timeZone;
        if (!date.isValid() || !zone.isValid())
            return m_sorter.folderName(date);
        const qint64 at = date.toMSecsSinceEpoch();
        const auto known = std::find_if(m_spans.cbegin(), m_spans.cend(),
                                        [at](const Span& span) { return span.from <= at && at < span.to; });
        const int offset = known != m_spans.cend() ? known->offset : learnOffset(date, at);
        const qint64 localSeconds = floorDivide(at, 1000) + offset;
        const QDate local = QDate::fromJulianDay(floorDivide(localSeconds, 86400) + julianDayOfEpoch);
        const QCalendar::YearMonthDay parts = m_sorter.calendar.system.partsFromDate(local);
        const auto key = parts.isValid() ? std::pair(parts.year, parts.month) : std::pair(0, 0);
        auto name = m_names.constFind(key);
        if (name == m_names.cend())
            name = m_names.insert(key, QString::asprintf("%04d-%02d", key.first, key.second));
        return *name;
    }

private:
    static constexpr qint64 julianDayOfEpoch = 2440588; // 1970-01-01
    struct Span
    {
        qint64 from; // milliseconds since the epoch, included
        qint64 to;   // excluded
        int offset;  // seconds ahead of UTC
    };

    // The zone's offset at the date, and the stretch around it that has the same offset.
    int learnOffset(const QDateTime& date, qint64 at)
    {
        const QTimeZone& zone = m_sorter.calendar.timeZone;
        const int offset = zone.offsetFromUtc(date);
        Span span{at, std::numeric_limits<qint64>::max(), offset};
        if (zone.hasTransitions()) {
            const QTimeZone::OffsetData next = zone.nextTransition(date);
            if (next.atUtc.isValid())
                span.to = next.atUtc.toMSecsSinceEpoch();
            // The transition before may also be one at the date itself: its offset then is the
            // date's, and the stretch starts no earlier than the date.
            const QTimeZone::OffsetData previous = zone.previousTransition(date);
            if (!previous.atUtc.isValid())
                span.from = std::numeric_limits<qint64>::min();
            else if (previous.offsetFromUtc == offset)
                span.from = previous.atUtc.toMSecsSinceEpoch();
        } else {
            span.from = std::numeric_limits<qint64>::min();
        }
        m_spans.push_back(span);
        return offset;
    }

    const SortByDate& m_sorter;
    std::vector<Span> m_spans;
    QHash<std::pair<int, int>, QString> m_names;
};
} // namespace

Proposal SortByDate::propose(const QList<Path>& files) const
{
    ProposalBuilder builder(files);
    MonthNames monthNames(*this);
    for (const Path& file : files) {
        const auto status = builder.admit(file);
        if (!status)
            continue;
        const Path folder = parentPath(file);
        const QString name = monthNames.of(creationDate(*status));
        if (text::canonicallyEqual(lastComponent(folder), name)) {
            builder.skip(file, SkippedFile::Reason::Kind::alreadyInPlace);
            continue;
        }
        builder.add(FileOperation::move(
            file, appendingComponent(appendingComponent(folder, name), lastComponent(file))));
    }
    return builder.finish();
}

} // namespace quorvane
