/*
 * Carries typed text through a pause, a file search and an optional reordering, then fills the
 * rosette from what was found. Control goes from startDelayedSearch through searchFinished to
 * rankFound, and the request, text and receiver travel as copies inside the callbacks, so no stage
 * reads them from a member that newer typing could change. The rosette side is separate:
 * actOnFiles calls prepareRosace before analyseFoundFiles, which plans for the selection the first
 * one set.
 */
#include "app/FoundFileSearch.h"

#include "app/Coordinator.h"
#include "app/ExtensionChoice.h"
#include "app/FloatingPanel.h"
#include "app/search/FileSearch.h"
#include "core/ConversionFamily.h"
#include "core/CustomAction.h"
#include "core/Paths.h"
#include "platform/Clock.h"
#include "platform/FileRevealer.h"
#include "platform/UserFolder.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/RosaceModel.h"

#include <QDir>
#include <QFutureWatcher>
#include <QSet>

namespace quorvane {

FoundFileSearch::FoundFileSearch(Coordinator& coordinator)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_fileSearch(std::make_unique<FileSearch>(coordinator.backends().fileIndex))
{
}

FoundFileSearch::~FoundFileSearch()
{
    // Stops the work while m_fileSearch and the pointers still exist; the child objects would
    // otherwise go only in the QObject destructor, after the members.
    cancel();
}

void FoundFileSearch::startDelayedSearch(const SearchRequest& request, const QString& text, Deliver deliver)
{
    // Replaces only a pending pause. A file search or reordering already running goes on from
    // here, hence the caller's duty to call cancel() first.
    delete m_delay;
    m_delay = new QObject(this);
    QPointer<FoundFileSearch> weak(this);
    m_coordinator.clock().singleShot(pause, m_delay, [weak, request, text, deliver = std::move(deliver)] {
        if (!weak)
            return;
        // Deleted later because this very call is tied to the object; the pointer is cleared at
        // once so that isDelayed() is already false when the search starts.
        weak->m_delay->deleteLater();
        weak->m_delay = nullptr;
        weak->m_fileSearch->search(request, weak->searchScopes(),
                                   [weak, request, text, deliver](const QStringList& files, bool textMissed) {
                                       if (weak)
                                           weak->searchFinished(files, textMissed, text, request, deliver);
                                   });
    });
}

void FoundFileSearch::cancel()
{
    // Both QPointers become null by themselves on deletion, so a second cancel() finds nothing to
    // delete.
    delete m_delay;
    m_fileSearch->cancel();
    delete m_ranking;
}

QStringList FoundFileSearch::searchScopes(const QStringList& userFolders,
                                          const QList<CustomAction>& customActions)
{
    QStringList scopes;
    for (const QString& folder : userFolders)
        if (!scopes.contains(QDir::cleanPath(folder)))
            scopes.append(QDir::cleanPath(folder));
    // Custom folders are compared for nesting with the user folders only. With /home/a/Documents
    // as user folder, actions on /srv/x and /srv/x/y add both.
    const qsizetype userCount = scopes.size();
    for (const CustomAction& action : customActions) {
        const QString destination = QDir::cleanPath(action.destination);
        bool searched = scopes.contains(destination);
        // The added slash keeps /home/a/Documents-old from counting as inside /home/a/Documents.
        for (qsizetype i = 0; !searched && i < userCount; ++i)
            searched = destination.startsWith(scopes.at(i) + QLatin1Char('/'));
        if (!searched)
            scopes.append(destination);
    }
    return scopes;
}

QStringList FoundFileSearch::searchScopes() const
{
    QStringList userFolders;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::DownloadLocation})
        if (const std::optional<QString> folder = platform::userFolder(location))
            userFolders.append(*folder);
    return searchScopes(userFolders, m_coordinator.layout().customActions);
}

void FoundFileSearch::searchFinished(const QList<Path>& files, bool textMissed, const QString& text,
                                     const SearchRequest& request, const Deliver& deliver)
{
    const FoundFiles found(text, files, Wording::searchTitle(request.filter, files.size()),
                           !request.filter.isEmpty(), request.words, textMissed);
    // Delivered before the ranking starts, so the receiver has the files even if no reordering
    // follows.
    deliver(found);
    rankFound(found, request.words, deliver);
}

void FoundFileSearch::rankFound(const FoundFiles& found, const QStringList& words, const Deliver& deliver)
{
    // Done before the early return, so an older order cannot arrive after a result that needs no
    // ranking.
    delete m_ranking;
    const auto& rank = m_coordinator.backends().rankFiles;
    if (words.isEmpty() || found.files().size() < 2 || !rank)
        return;
    auto* watcher = new QFutureWatcher<std::optional<QList<Path>>>(this);
    m_ranking = watcher;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, found, deliver] {
        watcher->deleteLater();
        // A watcher that is no longer the current one must not deliver its order.
        if (m_ranking != watcher)
            return;
        m_ranking = nullptr;
        // result() may only be read when one exists; without it, or with an empty optional, the
        // first order stands.
        if (watcher->isCanceled() || watcher->future().resultCount() == 0)
            return;
        if (const std::optional<QList<Path>> ranked = watcher->result())
            deliver(found.replacingFiles(*ranked));
    });
    // Copies of a stop source share one state, so the copy captured below reaches the token given
    // to the ranking.
    std::stop_source stop;
    watcher->setFuture(rank(found.files(), found.text(), stop.get_token()));
    // Cancelling the ranking deletes the watcher, which stops the work; its result goes unheard.
    connect(watcher, &QObject::destroyed, [stop]() mutable { stop.request_stop(); });
}

qsizetype FoundFileSearch::folderCount(const QList<Path>& files)
{
    QSet<Path> folders;
    for (const Path& file : files)
        folders.insert(parentPath(file));
    return folders.size();
}

void FoundFileSearch::actOnFiles(const QList<Path>& files)
{
    Coordinator& c = m_coordinator;
    prepareRosace(files);
    // No files give 0 and several folders give 2 or more; both present the panel directly, as
    // there is no single folder to reveal.
    if (folderCount(files) == 1) {
        QPointer<Coordinator> weak(&c);
        platform::FileRevealer* revealer = c.backends().fileRevealer;
        c.whenFileManagerActive(
            [revealer, files] {
                if (revealer)
                    revealer->revealFiles(files);
            },
            [weak] {
                if (weak)
                    weak->rosacePanel()->present();
            });
    } else {
        c.rosacePanel()->present();
    }
    analyseFoundFiles();
}

void FoundFileSearch::prepareRosace(const QList<Path>& files)
{
    Coordinator& c = m_coordinator;
    c.dismissBar();
    c.resetPetals();
    RosaceModel& rosace = *c.rosace();
    c.setSelection(files);
    const QString scope = Wording::foundFiles(files.size(), folderCount(files));
    rosace.setScope(scope);
    c.setSelectionLabel(scope);
    c.setExtensionChoices(extensionChoices(ConversionFamily::dominant(files)));
}

bool FoundFileSearch::analyseFoundFiles()
{
    Coordinator& c = m_coordinator;
    if (!c.executor())
        return false;
    const PetalLayout& layout = c.layout();
    // Works on a copy handed back by setPetals, pairing petals and layout items by index up to the
    // shorter list. It only switches petals on, so it relies on the reset in prepareRosace.
    QList<RosacePetal> petals = c.rosace()->petals();
    for (int i = 0; i < petals.size() && i < layout.items.size(); ++i)
        if (layout.isAvailable(layout.items[i]))
            petals[i].isEnabled = true;
    c.rosace()->setPetals(petals);
    c.analyseOutcomes(c.selection());
    return true;
}

} // namespace quorvane
