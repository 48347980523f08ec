#include "core/SortByDate.h"

#include "core/Paths.h"
#include "core/ProposalBuilder.h"
#include "core/TextRules.h"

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

Proposal SortByDate::propose(const QList<Path>& files) const
{
    ProposalBuilder builder(files);
    for (const Path& file : files) {
        const auto status = builder.admit(file);
        if (!status)
            continue;
        const Path folder = parentPath(file);
        const QString name = folderName(creationDate(*status));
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
