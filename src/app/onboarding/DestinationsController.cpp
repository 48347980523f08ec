/*
 * Turns the store's folders into rows in two stages. reload() reads them on the calling thread and
 * publishes them, then inspect() looks at the folders on a pool thread and its findings are merged
 * into m_rows by id. Changes to the rows go through setRows(), which compares before it signals.
 * setStore() just keeps the pointer, so a reload() has to follow before its folders show.
 */
#include "app/onboarding/DestinationsController.h"

#include "intelligence/usual/DestinationExamples.h"
#include "intelligence/usual/DestinationStore.h"
#include "platform/widgets/FolderDialog.h"
#include "ui/foundation/WhenFinished.h"
#include "ui/mainwindow/AbbreviatedFolderPath.h"

#include <QFileInfo>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {

DestinationsController::DestinationsController(FolderPicker pickFolders, QObject* parent)
    : QObject(parent)
    , m_pickFolders(pickFolders ? std::move(pickFolders) : FolderPicker(&pickFoldersWithDialog))
{
}

void DestinationsController::setStore(std::shared_ptr<DestinationStore> store)
{
    m_store = std::move(store);
}

void DestinationsController::reload()
{
    QList<Destination> destinations;
    try {
        if (!m_store) {
            setCouldNotLoad();
            return;
        }
        // Only DatabaseUnusable becomes the flag; another exception would leave reload() with the
        // rows untouched.
        destinations = m_store->all();
    } catch (const platform::DatabaseUnusable&) {
        setCouldNotLoad();
        return;
    }
    // Without this index each reload would first publish rows with no `receives` and nothing
    // missing, and listeners would see them flip back once the pass ends.
    QHash<std::int64_t, DestinationRow> previous;
    for (const DestinationRow& row : std::as_const(m_rows))
        previous.insert(row.id, row);
    QList<DestinationRow> rows;
    rows.reserve(destinations.size());
    for (const Destination& destination : std::as_const(destinations)) {
        DestinationRow row;
        row.id = destination.id;
        row.name = destination.name();
        row.path = abbreviatedFolderPath(destination.folder);
        row.description = destination.description;
        if (const auto found = previous.constFind(destination.id); found != previous.constEnd()) {
            row.receives = found->receives;
            row.isMissing = found->isMissing;
        }
        rows.append(row);
    }
    // Published before the pass starts, because its results are looked up in m_rows.
    setRows(rows);

    // What each folder receives and whether it is still there: read off the main thread, applied by
    // id, so that a pass finishing after a newer reload still lands on the right rows.
    whenFinished(this, QtConcurrent::run(&DestinationsController::inspect, destinations),
                 [this](const QList<Found>& results) {
                     for (const Found& found : results) {
                         const auto row =
                             std::find_if(m_rows.cbegin(), m_rows.cend(),
                                          [&](const DestinationRow& row) { return row.id == found.id; });
                         // The folder has left the rows since the pass started, so its finding is
                         // dropped.
                         if (row == m_rows.cend())
                             continue;
                         const qsizetype index = row - m_rows.cbegin();
                         // A changed copy goes through setRows(), so a finding that matches its
                         // row emits nothing: three findings of which one differs give one
                         // rowsChanged.
                         QList<DestinationRow> rows = m_rows;
                         rows[index].receives = found.receives;
                         rows[index].isMissing = found.isMissing;
                         setRows(rows);
                     }
                     emit passFinished();
                 });
}

// Static and working on its own copy of the list, so it touches no member while the main thread
// changes the rows. A family other than the two tested leaves `receives` empty.
QList<DestinationsController::Found> DestinationsController::inspect(const QList<Destination>& destinations)
{
    QList<Found> results;
    for (const Destination& destination : destinations) {
        std::optional<DestinationRow::Receives> receives;
        const auto family = DestinationExamples::family(DestinationExamples::examples(destination.folder));
        if (family == TypeRule::Family::photos)
            receives = DestinationRow::Receives::photos;
        else if (family == TypeRule::Family::screenshots)
            receives = DestinationRow::Receives::screenshots;
        results.append({destination.id, receives, !QFileInfo::exists(destination.folder)});
    }
    return results;
}

void DestinationsController::addFolders()
{
    const std::optional<QStringList> folders = m_pickFolders();
    if (!folders || !m_store)
        return;
    for (const QString& folder : *folders) {
        try {
            m_store->add(folder);
        } catch (const platform::DatabaseUnusable&) {
            setCouldNotLoad();
            break;
        }
    }
    // Also runs after a failure: if the second of three folders fails, the first is already added
    // and can still appear.
    reload();
}

std::optional<QStringList> DestinationsController::pickFoldersWithDialog()
{
    return platform::FolderDialog::choose(nullptr,
                                          {tr("Choisis les dossiers où tu ranges d'habitude tes fichiers."),
                                           tr("Ajouter"), std::nullopt, true});
}

void DestinationsController::setRows(const QList<DestinationRow>& rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    emit rowsChanged();
}

void DestinationsController::setCouldNotLoad()
{
    if (m_couldNotLoad)
        return;
    m_couldNotLoad = true;
    emit couldNotLoadChanged();
}

} // namespace quorvane
