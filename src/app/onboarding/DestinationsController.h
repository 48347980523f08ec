#pragma once

#include "app/onboarding/DestinationRow.h"
#include "intelligence/usual/Destination.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace quorvane {

class DestinationStore;

// The first-run window's view of the usual folders kept in the destination store: their rows, the
// folders the user adds, and, filled in the background, what each folder receives and whether it
// still exists. `couldNotLoad` only ever goes from false to true. Main thread.
class DestinationsController final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool couldNotLoad READ couldNotLoad NOTIFY couldNotLoadChanged)
public:
    // Asks the user for folders; none when the choice was dismissed.
    using FolderPicker = std::function<std::optional<QStringList>()>;

    // Empty, without store; `pickFolders` defaults to the desktop's folder chooser.
    explicit DestinationsController(FolderPicker pickFolders = {}, QObject* parent = nullptr);

    const QList<DestinationRow>& rows() const { return m_rows; }
    bool couldNotLoad() const { return m_couldNotLoad; }
    const std::shared_ptr<DestinationStore>& store() const { return m_store; }
    // Given once, by the window as it appears; none when the database could not be opened.
    void setStore(std::shared_ptr<DestinationStore> store);

    // Reads the store into the rows (keeping what the background found for the same ids) and
    // starts the background pass; without a store or on a failed read, sets `couldNotLoad` and
    // leaves the rows.
    void reload();
    // Lets the user pick folders, adds them in order (the first failure stops and sets
    // `couldNotLoad`) and reloads.
    void addFolders();

    // The folder chooser used when no picker is given: several folders at once.
    static std::optional<QStringList> pickFoldersWithDialog();

signals:
    void rowsChanged();
    void couldNotLoadChanged();
    // A background pass applied its results.
    void passFinished();

private:
    struct Found
    {
        std::int64_t id;
        std::optional<DestinationRow::Receives> receives;
        bool isMissing;
    };

    void setRows(const QList<DestinationRow>& rows);
    void setCouldNotLoad();
    static QList<Found> inspect(const QList<Destination>& destinations);

    FolderPicker m_pickFolders;
    QList<DestinationRow> m_rows;
    bool m_couldNotLoad = false;
    std::shared_ptr<DestinationStore> m_store;
};

} // namespace quorvane
