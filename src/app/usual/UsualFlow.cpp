/*
 * Carries the usual-folders request from the petal to a preview. useUsualDestinations makes the
 * engine, hands it to the controller for the suggestions, and sends the result in an Outcome
 * through the relay to publish, which keeps it in the coordinator and opens the preview or puts a
 * sentence in the rosette. usualPreviewContent turns a Usual into a validated plan with row notes,
 * and chooseDestination calls it again after changing one override. The task and the analysis
 * generation decide whether a result is still wanted when it arrives.
 */
#include "app/usual/UsualFlow.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/PetalChoice.h"
#include "app/Task.h"
#include "core/CloudDownload.h"
#include "core/MainThreadRelay.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"
#include "intelligence/controller/Intelligence.h"
#include "platform/Connectivity.h"
#include "ui/foundation/PetalAction.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/rosette/RosaceModel.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>

namespace quorvane {

// What the computation of the suggestions ends with: the suggestions, or why there are none.
struct UsualFlow::Outcome
{
    enum class Failure
    {
        modelMissing,
        noDestination,
        other, // an unreadable store, or the embedding service failed
    };

    // The coordinator is given this same task, so a cancellation made there is seen both by the
    // continuation and by publish.
    Task task;
    // The coordinator's analysis generation when the computation began. publish drops the outcome
    // once they differ: started at 4 and arriving at 5, it shows nothing.
    qint64 generation = 0;
    // Set only on success; publish reads the failure only when this is empty.
    std::optional<Usual> usual;
    Failure failure = Failure::other;
};

namespace {

// The switch has no default, so a compiler can warn when a level is added; toCheck leaves it to
// share the final return.
Confidence shownConfidence(ConfidenceLevel level)
{
    switch (level) {
    case ConfidenceLevel::sure:
        return Confidence::sure;
    case ConfidenceLevel::likely:
        return Confidence::likely;
    case ConfidenceLevel::toCheck:
        break;
    }
    return Confidence::toCheck;
}

// The path with its symbolic links resolved; as it stands when it does not exist.
QString resolved(const QString& path)
{
    // canonicalFilePath answers an empty string for a path that does not exist.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// The file's folder: the user's choice, else the suggestion's; none without either.
std::optional<int> currentDestination(const Usual& usual, const Path& file)
{
    // Looked up first because a file can have both: with suggestion 2 and override 5, the answer
    // is 5.
    if (const auto chosen = usual.overrides.constFind(file); chosen != usual.overrides.cend())
        return *chosen;
    if (const auto suggestion = usual.suggestions.constFind(file); suggestion != usual.suggestions.cend())
        return suggestion->destination;
    return std::nullopt;
}

} // namespace

UsualFlow::UsualFlow(Coordinator& coordinator)
    : m_coordinator(coordinator)
    , m_relay(std::make_shared<MainThreadRelay>(&coordinator))
{
}

UsualFlow::~UsualFlow()
{
    // The continuation holds its own reference to the relay, which can therefore outlive this
    // object; detaching keeps a late post from reaching publish on a destroyed flow.
    m_relay->detach();
}

QString UsualFlow::modelMissing()
{
    return tr("Quorvane AI n'est pas installé");
}

QString UsualFlow::modelDownloading()
{
    return tr("Quorvane AI est en cours de téléchargement");
}

QString UsualFlow::downloadModel()
{
    // The size is part of the translated text, not computed, so it has to be kept in step with the
    // model by hand.
    return tr("Télécharger (310 Mo)");
}

QString UsualFlow::noDestination()
{
    return tr("Aucun dossier de destination : ajoute-en un depuis le menu");
}

QString UsualFlow::analysisFailed()
{
    return tr("L'analyse n'a pas pu se faire");
}

QString UsualFlow::destinationsGone()
{
    return tr("Les dossiers de destination sont introuvables");
}

QString UsualFlow::chosenByHand()
{
    return tr("Dossier choisi à la main");
}

void UsualFlow::useUsualDestinations()
{
    Coordinator& c = m_coordinator;
    c.setPendingChoice(std::nullopt);
    // Set before the early returns below: publish opens the preview only while this is pending, so
    // a pick made during a running analysis must mark it too.
    c.setUsualPending(true);
    if (c.usual()) {
        showUsualPreview(*c.usual());
        return;
    }
    // The running analysis will end in publish, which sees the pending mark; a second one would
    // only repeat the work.
    if (c.usualAnalysis())
        return;
    c.rosace()->setWork(RosaceModel::Work::running());
    // Removes an action left by an earlier attempt, such as the download offered by
    // showModelMissing.
    c.setScopeAction(std::nullopt);

    Outcome outcome;
    outcome.generation = c.analysisGeneration();
    c.setUsualAnalysis(outcome.task);
    // The engine is made here, from a few file tests and one read of the store; only the
    // suggestions, which ask the embedding service, go to the controller's pool of model work, and
    // a newer request that cancels the task stops them there, service included.
    std::optional<UsualSorting> sorting;
    // Unavailable leaves the engine empty and its reason in the outcome; other exceptions are not
    // caught here.
    try {
        sorting = c.intelligence().usualSorting(outcome.task.token());
    } catch (const Intelligence::Unavailable& unavailable) {
        switch (unavailable.reason) {
        case Intelligence::Unavailable::Reason::modelMissing:
            outcome.failure = Outcome::Failure::modelMissing;
            break;
        case Intelligence::Unavailable::Reason::noDestination:
            outcome.failure = Outcome::Failure::noDestination;
            break;
        case Intelligence::Unavailable::Reason::storeUnreadable:
            outcome.failure = Outcome::Failure::other;
            break;
        }
    }
    if (!sorting) {
        // A failure leaves by the same door as a result: publish clears the running analysis,
        // words the reason and ends the background wait.
        m_relay->post([this, outcome] { publish(outcome); });
        return;
    }
    // Copied before the next statement moves the engine away, since the continuation needs one to
    // build the Usual.
    const UsualSorting kept = *sorting;
    c.intelligence()
        .usualSuggestions(std::move(*sorting), c.selection())
        .then([relay = m_relay, sorting = kept, outcome,
               this](const std::optional<QHash<Path, UsualSuggestion>>& suggestions) mutable {
            // Tested here to spare the post, and again in publish because the task can be
            // cancelled between the two.
            if (outcome.task.isCancelled())
                return;
            // Only an absent result is a failure; an empty hash still makes a Usual. The overrides
            // start empty, so a new analysis carries over no choice made by hand.
            if (suggestions)
                outcome.usual = Usual{std::move(sorting), *suggestions, {}};
            else
                outcome.failure = Outcome::Failure::other;
            relay->post([this, outcome = std::move(outcome)] { publish(outcome); });
        });
}

void UsualFlow::publish(const Outcome& outcome)
{
    Coordinator& c = m_coordinator;
    // Stopped, or superseded by a new selection: nothing is published.
    if (outcome.task.isCancelled() || outcome.generation != c.analysisGeneration())
        return;
    // Cleared only after the test above: for an outdated outcome, the analysis registered in the
    // coordinator may be a newer one.
    c.setUsualAnalysis(std::nullopt);
    if (!outcome.usual) {
        switch (outcome.failure) {
        case Outcome::Failure::modelMissing:
            showModelMissing();
            break;
        case Outcome::Failure::noDestination:
            c.rosace()->setScope(noDestination());
            break;
        case Outcome::Failure::other:
            c.rosace()->setScope(analysisFailed());
            break;
        }
    } else if (outcome.usual->sorting.destinations().isEmpty()) {
        // Nothing is kept in this case, so the next pick computes again instead of reusing an
        // engine without folders.
        c.rosace()->setScope(destinationsGone());
    } else {
        // Kept even when the preview does not open below, so that the next pick shows it at once.
        c.setUsual(outcome.usual);
        if (c.isUsualPending() && (c.rosacePanel()->isVisible() || c.isWaitingInBackground()) && !c.preview())
            showUsualPreview(*outcome.usual);
    }
    c.endBackgroundWaitIfDone();
}

void UsualFlow::showModelMissing()
{
    Coordinator& c = m_coordinator;
    Intelligence& intelligence = c.intelligence();
    // Refreshed before the state is read, so that a download already under way is not offered a
    // second time.
    intelligence.refreshStates();
    if (intelligence.modelState().is(ModelState::Kind::downloading)) {
        c.rosace()->setScope(modelDownloading());
        return;
    }
    c.rosace()->setScope(modelMissing());
    // Where models cannot run, the sentence stands alone, without the download action.
    if (!intelligence.canRunModels())
        return;
    // The action runs later, when the user picks it, so it must not count on the coordinator still
    // being there.
    QPointer<Coordinator> weak(&c);
    c.setScopeAction(RosaceModel::ScopeAction{downloadModel(), false}, [weak] {
        if (!weak)
            return;
        weak->closePanels(false);
        weak->intelligence().downloadModel();
    });
}

void UsualFlow::showUsualPreview(const Usual& usual)
{
    Coordinator& c = m_coordinator;
    const std::optional<PlanPreviewContent> content = usualPreviewContent(usual);
    if (!content) {
        c.rosace()->setScope(PetalChoice::cannotTidy());
        return;
    }
    c.showPreview(*content, std::nullopt);
}

std::optional<PlanPreviewContent> UsualFlow::usualPreviewContent(const Usual& usual) const
{
    const Coordinator& c = m_coordinator;
    const QList<Path> files = c.selection();
    Proposal proposal;
    try {
        proposal = usual.sorting.plan(files, usual.suggestions, usual.overrides)
                       .validated(PlanValidator(QDir::homePath()))
                       .listingUnreadable(c.unreadableSelection());
    } catch (const PlanRefused&) {
        // showUsualPreview answers an empty result with a sentence in the rosette.
        return std::nullopt;
    }
    // Read now: what counts is whether the computer is online when the plan is shown.
    if (c.connectivity() && !c.connectivity()->isOnline())
        proposal = proposal.skippingOffline(
            [](const FileOperation& operation) { return CloudDownload::of(operation).has_value(); });

    const QList<Destination>& destinations = usual.sorting.destinations();
    QHash<Path, RowNote> notes;
    for (auto it = usual.suggestions.cbegin(); it != usual.suggestions.cend(); ++it) {
        RowNote note;
        // A suggestion without a level keeps its reason but shows no confidence.
        if (it->level)
            note.confidence = shownConfidence(*it->level);
        note.reason = Intelligence::reasonText(*it, destinations);
        notes.insert(it.key(), note);
    }
    // Must follow the loop over the suggestions: insert replaces the note already there, so a file
    // placed by hand loses the engine's reason and confidence.
    for (auto it = usual.overrides.cbegin(); it != usual.overrides.cend(); ++it)
        notes.insert(it.key(), RowNote{std::nullopt, chosenByHand()});

    const EmptyMessage empty{tr("Déjà rangé."),
                             tr("Chaque fichier est déjà dans son dossier de destination."), std::nullopt};
    return PlanPreviewContent(title(PetalAction::usual), std::nullopt, proposal, c.itemCount(), empty, notes,
                              true, PlanPreviewContent::FileReads::later);
}

void UsualFlow::fillDestinationMenu(QMenu& menu, const Usual& usual, const Path& file) const
{
    const QList<Destination>& destinations = usual.sorting.destinations();
    const auto suggestion = usual.suggestions.constFind(file);
    const bool suggested = suggestion != usual.suggestions.cend();
    const std::optional<int> current = currentDestination(usual, file);
    QList<int> candidates;
    if (suggested) {
        // The engine's ranking sets the menu's order; a file without a suggestion gets the
        // destinations in their own order instead.
        candidates = suggestion->ranking;
    } else {
        for (int i = 0; i < destinations.size(); ++i)
            candidates.append(i);
    }
    // Both sides of the comparison are resolved, so a destination reached through a symbolic link
    // is still recognised as the file's own folder.
    const QString folder = resolved(QFileInfo(file).absolutePath());
    for (int i : std::as_const(candidates)) {
        if (i < 0 || i >= destinations.size())
            continue;
        const Destination& destination = destinations[i];
        if (resolved(destination.folder) == folder)
            continue;
        // The parent tells apart folders of the same name: "/home/a/Work/Bills" gives "Work", the
        // last component of the path above it.
        const QString parent = QFileInfo(QFileInfo(destination.folder).absolutePath()).fileName();
        QAction* action = menu.addAction(parent + QStringLiteral(" / ") + destination.name());
        // chooseDestination reads this index back from the picked action.
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(current == i);
    }
}

void UsualFlow::chooseDestination(const Path& file)
{
    Coordinator& c = m_coordinator;
    // Guarded because the menu runs its own event loop, during which the preview can be destroyed.
    QPointer<PlanPreviewModel> preview = c.preview();
    if (!preview || !c.usual())
        return;
    const Usual before = *c.usual();
    QMenu menu;
    fillDestinationMenu(menu, before, file);
    if (menu.isEmpty())
        return;
    // Below the row, aligned to its right end; at the pointer when the row was never drawn.
    QPoint at = QCursor::pos();
    QWidget* view = c.previewPanel()->content();
    if (const std::optional<QRectF> row = preview->rowFrame(file); row && view) {
        const QPoint corner = view->mapToGlobal(row->bottomRight().toPoint());
        // With the row's right end at x = 900 and a menu 240 wide, the menu starts at 660.
        at = QPoint(corner.x() - menu.sizeHint().width(), corner.y());
    }
    QAction* picked = menu.exec(at);
    if (!picked)
        return;
    const int index = picked->data().toInt();
    if (currentDestination(before, file) == index)
        return;
    // The menu is modal: the preview may have been closed or replaced meanwhile.
    if (!preview || c.preview() != preview || !c.usual())
        return;
    // Copied afresh rather than from the state read before the menu, so that a change made while
    // it was open is not overwritten.
    Usual usual = *c.usual();
    const auto suggestion = usual.suggestions.constFind(file);
    // Going back to the suggested folder removes the override instead of storing an equal one,
    // which gives the row its reason and confidence back. With suggestion 2, picking 5 stores 5,
    // and picking 2 then removes it.
    if (suggestion != usual.suggestions.cend() && suggestion->destination == index)
        usual.overrides.remove(file);
    else
        usual.overrides.insert(file, index);
    c.setUsual(usual);
    const std::optional<PlanPreviewContent> content = usualPreviewContent(usual);
    if (!content)
        return;
    preview->replaceContent(*content, file);
    // usualPreviewContent asks for the file reads to be done later, so they are started here once
    // the new content is in place.
    preview->readFileFactsInBackground();
    c.announce(
        tr("%1 ira dans %2").arg(QFileInfo(file).fileName(), usual.sorting.destinations()[index].name()));
}

} // namespace quorvane
