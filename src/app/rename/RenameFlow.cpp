/*
 * Builds a rename plan from the contents of the selected files and opens it in the preview.
 * renameByContent either reuses the names the coordinator keeps or creates an Analysis, which then
 * goes round a loop: nameNext hands one file to the global thread pool, named takes the answer
 * back through the relay and calls nameNext again, until finish stores the names and may show the
 * preview. Selection, pending flag, running task and generation live in the coordinator, and named
 * and finish compare against them before changing anything. offerPack runs last, because it adds
 * to a preview that must already be open.
 */
#include "app/rename/RenameFlow.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/Task.h"
#include "core/MainThreadRelay.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"
#include "core/RenameByContent.h"
#include "intelligence/controller/Intelligence.h"
#include "ui/foundation/PetalAction.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/rosette/RosaceModel.h"

#include <QDateTime>
#include <QDir>
#include <QMimeDatabase>
#include <QPointer>
#include <QSettings>
#include <QThreadPool>

namespace quorvane {

// One reading of the selection's contents, carried from file to file on the main thread.
struct RenameFlow::Analysis
{
    Task task;
    QList<Path> files;
    ContentNamer namer;
    // The coordinator's generation when the reading began; a different value later means the
    // answers belong to an outdated analysis and are dropped.
    qint64 generation = 0;
    // A file the namer could not name has no entry here.
    QHash<Path, QString> names;
    // Both the count of files handled and the index of the one under way, which works because
    // files go one at a time: with 5 files, 2 means files[2] is next and 5 ends the loop.
    qsizetype done = 0;
};

RenameFlow::RenameFlow(Coordinator& coordinator)
    : m_coordinator(coordinator)
    , m_relay(std::make_shared<MainThreadRelay>(&coordinator))
{
}

RenameFlow::~RenameFlow()
{
    // Posted callbacks hold a plain pointer to this flow, so the relay is cut first; a running
    // worker still owns its own share of the relay.
    m_relay->detach();
}

QString RenameFlow::needsPack()
{
    return tr("Renommer demande l'option photos et sons de Quorvane AI");
}

QString RenameFlow::packDownloading()
{
    return tr("L'option photos et sons de Quorvane AI est en cours de téléchargement");
}

QString RenameFlow::downloadOption(qint64 bytes)
{
    return tr("Télécharger l'option (%1)").arg(Wording::gigabytes(bytes));
}

QString RenameFlow::cannotRename()
{
    return tr("Quorvane ne peut pas renommer cette sélection");
}

QString RenameFlow::fromText()
{
    return tr("D'après le texte lu");
}

QString RenameFlow::nameMaySayIt()
{
    return tr("Le nom dit peut-être déjà le contenu");
}

void RenameFlow::renameByContent()
{
    Coordinator& c = m_coordinator;
    c.setPendingChoice(std::nullopt);
    // Set before the early returns: if a reading is already running, this flag lets finish open
    // the preview when it ends.
    c.setRenamePending(true);
    if (c.renameNames()) {
        showRenamePreview(*c.renameNames());
        return;
    }
    if (c.renameAnalysis())
        return;
    // Removes an action left by an earlier pick; only the download branch below puts one back.
    c.setScopeAction(std::nullopt);
    Intelligence& intelligence = c.intelligence();
    ContentNamer namer = intelligence.contentNamer();
    if (!namer.isAvailable()) {
        // Nothing can name files yet: the pack is the one remedy on this system.
        if (intelligence.packState().is(ModelState::Kind::downloading)) {
            c.rosace()->setScope(packDownloading());
            return;
        }
        c.rosace()->setScope(needsPack());
        // Where the models cannot run, the sentence stays without a download action.
        if (!intelligence.canRunModels())
            return;
        QPointer<Coordinator> weak(&c);
        c.setScopeAction(RosaceModel::ScopeAction{downloadOption(Intelligence::packSize()), false}, [weak] {
            if (!weak)
                return;
            weak->closePanels(false);
            weak->intelligence().downloadPack();
        });
        return;
    }
    // Files and generation are copied now, so the indexes in the loop stay valid even if the
    // selection changes meanwhile.
    const auto analysis = std::make_shared<Analysis>(
        Analysis{Task(), c.selection(), std::move(namer), c.analysisGeneration(), {}, 0});
    c.rosace()->setWork(RosaceModel::Work::reading(0, int(analysis->files.size())));
    // Registered before the queued start, so a second pick in between finds a reading under way
    // and does not launch another.
    c.setRenameAnalysis(analysis->task);
    // The reading starts once this call has returned, as the other petals' work does.
    QMetaObject::invokeMethod(
        &c, [this, analysis] { nameNext(analysis); }, Qt::QueuedConnection);
}

void RenameFlow::nameNext(const std::shared_ptr<Analysis>& analysis)
{
    // An empty selection arrives here with 0 == 0 and goes straight to finish.
    if (analysis->done == analysis->files.size()) {
        finish(analysis);
        return;
    }
    // One file at a time: its name is awaited before the next file is read. A cancelled reading does
    // not stop the file under way; its name is ignored.
    QThreadPool::globalInstance()->start(
        [relay = m_relay, namer = analysis->namer, file = analysis->files[analysis->done], analysis, this] {
            std::optional<QString> name = namer.name(file);
            // The worker only asks for the name; the analysis is changed in the posted call, so
            // its names and counter need no lock.
            relay->post([this, analysis, name = std::move(name)] { named(analysis, name); });
        },
        int(QThread::HighPriority));
}

void RenameFlow::named(const std::shared_ptr<Analysis>& analysis, const std::optional<QString>& name)
{
    Coordinator& c = m_coordinator;
    if (analysis->task.isCancelled() || analysis->generation != c.analysisGeneration())
        return;
    // Inserted before the counter moves, since done still points at the file just named. Without a
    // name the file is passed over and the loop goes on.
    if (name)
        analysis->names.insert(analysis->files[analysis->done], *name);
    ++analysis->done;
    // The waiting notice shows the same status line and follows its width.
    if (c.isRenamePending())
        c.rosace()->setWork(RosaceModel::Work::reading(int(analysis->done), int(analysis->files.size())));
    nameNext(analysis);
}

void RenameFlow::finish(const std::shared_ptr<Analysis>& analysis)
{
    Coordinator& c = m_coordinator;
    // For an empty selection this is the first check since the queued start, as named never ran.
    if (analysis->task.isCancelled() || analysis->generation != c.analysisGeneration())
        return;
    c.setRenameAnalysis(std::nullopt);
    c.setRenameNames(analysis->names);
    c.rosace()->setScope(c.selectionLabel());
    // If the user has moved on, nothing opens, but the names are already stored and the next pick
    // shows them at once.
    if (c.isRenamePending() && (c.rosacePanel()->isVisible() || c.isWaitingInBackground()) && !c.preview())
        showRenamePreview(analysis->names);
    // Comes after the preview decision, which itself reads whether a background wait is on.
    c.endBackgroundWaitIfDone();
}

void RenameFlow::showRenamePreview(const QHash<Path, QString>& names)
{
    Coordinator& c = m_coordinator;
    const QList<Path> files = c.selection();
    Proposal proposal;
    try {
        proposal = RenameByContent::propose(files, names)
                       .validated(PlanValidator(QDir::homePath()))
                       .listingUnreadable(c.unreadableSelection());
    } catch (const PlanRefused&) {
        c.rosace()->setScope(cannotRename());
        return;
    }
    // A file whose name says nothing of its content is renamed; one whose name may already say it
    // is proposed unchecked.
    QHash<Path, RowNote> notes;
    // Notes are keyed by source path, one for each planned operation; a generic name keeps the
    // default confidence of RowNote.
    for (const FileOperation& operation : std::as_const(proposal.plan.operations)) {
        RowNote note;
        if (RenameByContent::hasGenericName(operation.source)) {
            note.reason = fromText();
        } else {
            note.confidence = Confidence::toCheck;
            note.reason = nameMaySayIt();
        }
        notes.insert(operation.source, note);
    }
    const EmptyMessage empty{
        tr("Aucun nom trouvé."),
        tr("Le contenu de ces fichiers ne dit pas assez ce qu'ils sont pour leur trouver un nom."),
        QStringLiteral("pencil")};
    const PlanPreviewContent content(title(PetalAction::rename), std::nullopt, proposal, c.itemCount(), empty,
                                     notes, false, PlanPreviewContent::FileReads::later);
    // A rename is never planned again before its run: the preview has no action.
    c.showPreview(content, std::nullopt);
    // Must follow showPreview: offerPack looks up the open preview and returns if there is none.
    offerPack(proposal.skipped);
}

void RenameFlow::offerPack(const QList<SkippedFile>& skipped)
{
    Coordinator& c = m_coordinator;
    PlanPreviewModel* preview = c.preview();
    if (!preview)
        return;
    Intelligence& intelligence = c.intelligence();
    const ModelState pack = intelligence.packState();
    if (!intelligence.canRunModels() ||
        (!pack.is(ModelState::Kind::missing) && !pack.is(ModelState::Kind::failed)))
        return;
    QSettings* settings = c.settings();
    // Without settings no dismissal can be remembered, so the offer is not held back. A key never
    // written gives an invalid date and also lets it through; a dismissal 10 days old gives
    // 864,000 seconds, below the limit, and hides it.
    if (settings) {
        const QDateTime dismissed = settings->value(dismissedKey).toDateTime();
        // A date in the future counts as recent.
        if (dismissed.isValid() && dismissed.secsTo(QDateTime::currentDateTimeUtc()) < snoozeSeconds)
            return;
    }
    qint64 photos = 0;
    qint64 sounds = 0;
    const QMimeDatabase types;
    for (const SkippedFile& file : skipped) {
        if (file.reason.kind != SkippedFile::Reason::Kind::noText)
            continue;
        // Matched by extension alone, so no file is opened on the main thread; an unknown
        // extension yields the default type and is not counted.
        const QMimeType type = types.mimeTypeForFile(file.file, QMimeDatabase::MatchExtension);
        if (type.isDefault())
            continue;
        const QString name = type.name();
        // Videos count as sounds: two JPEGs, an MP3 and an MP4 give photos = 2 and sounds = 2.
        if (name.startsWith(QLatin1String("image/")))
            ++photos;
        else if (name.startsWith(QLatin1String("audio/")) || name.startsWith(QLatin1String("video/")))
            ++sounds;
    }
    if (photos + sounds == 0)
        return;
    preview->setPackOffer(PackOffer{Wording::packOffer(photos, sounds), Intelligence::packSize()});
    QPointer<Coordinator> weak(&c);
    QObject::connect(preview, &PlanPreviewModel::packDownloadRequested, &c, [weak] {
        if (weak)
            weak->intelligence().downloadPack();
    });
    // Stores the UTC date that the snooze test above reads on the next preview.
    QObject::connect(preview, &PlanPreviewModel::packOfferDismissed, &c, [weak] {
        if (weak && weak->settings())
            weak->settings()->setValue(dismissedKey, QDateTime::currentDateTimeUtc());
    });
    // Queued so that the panel is measured after this call returns, with the offer already set.
    QMetaObject::invokeMethod(c.previewPanel(), &FloatingPanel::fitToContent, Qt::QueuedConnection);
}

} // namespace quorvane
