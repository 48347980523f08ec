#include "ui/mainwindow/HistoryRow.h"

#include "ui/foundation/Wording.h"
#include "ui/mainwindow/AbbreviatedFolderPath.h"

#include <QCoreApplication>

namespace quorvane {

namespace {

QString lastComponent(const QString& path)
{
    return path.section(QLatin1Char('/'), -1);
}

QString parentFolder(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

void HistoryRow::applyAvailability(const std::optional<UndoAvailability>& availability)
{
    if (status.kind == Status::Kind::undoing)
        return;
    if (!availability) {
        status = Status::checking();
        return;
    }
    switch (availability->kind) {
    case UndoAvailability::Kind::blocked:
        status = Status::blocked(availability->count);
        return;
    case UndoAvailability::Kind::modified: {
        QStringList names;
        for (const Path& file : availability->files)
            names.append(lastComponent(file));
        status = Status::modified(names);
        return;
    }
    case UndoAvailability::Kind::available:
        status = Status::undoable();
        return;
    case UndoAvailability::Kind::alreadyUndone:
        status = Status::undone();
        return;
    }
}

void HistoryRow::setItems(const QList<RunItem>& runItems)
{
    QList<Item> result;
    result.reserve(runItems.size());
    for (const RunItem& item : runItems) {
        std::optional<QString> to;
        if (item.destination)
            to = abbreviatedFolderPath(parentFolder(*item.destination));
        result.append({lastComponent(item.source), abbreviatedFolderPath(parentFolder(item.source)), to});
    }
    items = result;
}

HistoryRow makeHistoryRow(const RunSummary& summary, const QHash<std::int64_t, HistoryRow>& previous,
                          const HistoryRowContext& context)
{
    HistoryRow row;
    row.id = summary.id;
    row.title = summary.title.value_or(QCoreApplication::translate("HistoryRow", "Rangement"));
    row.symbol = context.symbolFor ? context.symbolFor(summary.title) : QStringLiteral("tray");
    row.date = Wording::runDate(summary.startedAt, context.now, context.zone);
    row.summary = Wording::runSummary(summary.moved, summary.trashed);
    row.period = historyPeriod(summary.startedAt, context.now, context.zone);

    const auto before = previous.constFind(summary.id);
    using Kind = HistoryRow::Status::Kind;
    if (summary.undoneAt)
        row.status = HistoryRow::Status::undone();
    else if (before == previous.constEnd())
        row.status = HistoryRow::Status::checking();
    else if (before->status.kind == Kind::undoing && !context.isUndoing)
        row.status = HistoryRow::Status::checking();
    else
        row.status = before->status;
    if (before != previous.constEnd())
        row.items = before->items;
    return row;
}

} // namespace quorvane
