#pragma once

#include "execution/RunItem.h"
#include "execution/RunSummary.h"
#include "execution/UndoAvailability.h"
#include "ui/mainwindow/HistoryPeriod.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace quorvane {

// One run of the journal as the History tab shows it: display-ready texts only. Identified by `id`.
struct HistoryRow
{
    // Whether and how the run can be undone.
    struct Status
    {
        // Declared in this order.
        enum class Kind
        {
            blocked,  // `count` of its files moved since, or their former place is taken
            modified, // files were modified since the tidy; `names` as the run left them
            checking, // not determined yet, or the check failed
            undoable,
            undoing, // an undo of this run was started and has not ended
            undone
        };

        Kind kind = Kind::checking;
        int count = 0;     // blocked
        QStringList names; // modified

        static Status blocked(int count) { return {Kind::blocked, count, {}}; }
        static Status modified(QStringList names) { return {Kind::modified, 0, std::move(names)}; }
        static Status checking() { return {Kind::checking, 0, {}}; }
        static Status undoable() { return {Kind::undoable, 0, {}}; }
        static Status undoing() { return {Kind::undoing, 0, {}}; }
        static Status undone() { return {Kind::undone, 0, {}}; }

        friend bool operator==(const Status&, const Status&) = default;
    };

    // One file the run moved or put in the Trash.
    struct Item
    {
        QString name;              // before the run
        QString from;              // its folder, short form
        std::optional<QString> to; // its new folder, short form; none: the Trash

        // `from`, "/" and `name`; two files of one run with the same folder and name share it.
        QString id() const { return from + QLatin1Char('/') + name; }

        friend bool operator==(const Item&, const Item&) = default;
    };

    std::int64_t id = 0;
    QString title;
    QString symbol;
    QString date;
    QString summary;
    HistoryPeriod period = HistoryPeriod::today;
    Status status;
    std::optional<QList<Item>> items; // none until the run's files have been read once

    // Sets the status from an availability check (none: the check failed). A row being undone keeps
    // its status: a result computed while the undo runs is stale.
    void applyAvailability(const std::optional<UndoAvailability>& availability);
    // The run's files, in step order; an empty list stays a (present) empty list.
    void setItems(const QList<RunItem>& runItems);

    friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// What a row is made from besides its summary.
struct HistoryRowContext
{
    // Whether an undo is under way in the application.
    bool isUndoing = false;
    // The symbol of a run's title as stored (none: no title).
    std::function<QString(const std::optional<QString>&)> symbolFor;
    QDateTime now = QDateTime::currentDateTimeUtc();
    QTimeZone zone = QTimeZone::systemTimeZone();
};

// The row of a summary. The rows shown before (by run id) pass on their files, and their status
// unless the journal says the run was undone: a blocked or modified status stays until the next
// check, and an undoing one only while an undo still runs.
HistoryRow makeHistoryRow(const RunSummary& summary, const QHash<std::int64_t, HistoryRow>& previous,
                          const HistoryRowContext& context);

} // namespace quorvane
