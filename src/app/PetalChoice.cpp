#include "app/PetalChoice.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/PanelGeometry.h"
#include "app/UsageStatistics.h"
#include "core/CloudDownload.h"
#include "core/ToSort.h"
#include "platform/Connectivity.h"
#include "statistics/Statistics.h"
#include "ui/foundation/Wording.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/PlanPreviewView.h"
#include "ui/rosette/RosaceModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>

namespace quorvane {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("PetalChoice", text);
}

} // namespace

PetalChoice::PetalChoice(Coordinator& coordinator)
    : m_coordinator(coordinator)
{
}

QString PetalChoice::formatPrompt()
{
    return tr("Choisis un format");
}

QString PetalChoice::nothingToConvert()
{
    return tr("Rien à convertir ici");
}

QString PetalChoice::officeMissing()
{
    return tr("Demande LibreOffice, absent de cet ordinateur");
}

QString PetalChoice::cannotTidy()
{
    return tr("Quorvane ne peut pas ranger cette sélection");
}

QString PetalChoice::cannotConvert()
{
    return tr("Quorvane ne peut pas convertir cette sélection");
}

void PetalChoice::reportPetalChosen(int index) const
{
    const Coordinator& c = m_coordinator;
    const PetalLayout& layout = c.layout();
    if (index < 0 || index >= layout.items.size() || !c.statistics())
        return;
    c.statistics()->send(
        StatisticsEvent{StatisticsEvent::PetalChosen{UsageStatistics::measuredPetal(layout.items[index])}});
}

void PetalChoice::choosePetal(int index)
{
    Coordinator& c = m_coordinator;
    const PetalLayout& layout = c.layout();
    if (index < 0 || index >= layout.items.size())
        return;
    const PetalItem& item = layout.items[index];
    if (item == PetalItem::action(PetalAction::extensions)) {
        openFormatChooser();
        return;
    }
    // The usual folders and renaming by content plan on their own, when picked.
    if (item == PetalItem::action(PetalAction::usual)) {
        c.setRenamePending(false);
        c.useUsualDestinations();
        return;
    }
    if (item == PetalItem::action(PetalAction::rename)) {
        c.setUsualPending(false);
        c.renameByContent();
        return;
    }
    c.setUsualPending(false);
    c.setRenamePending(false);
    const std::optional<RuleAction> action = c.ruleAction(index);
    if (!action)
        return;
    std::optional<Proposal> proposal = readyProposal(
        *action, [&c, index] { c.setPendingChoice(index); }, cannotTidy());
    if (!proposal)
        return;
    // Read now: what counts is whether the computer is online at the moment of the choice.
    if (c.connectivity() && !c.connectivity()->isOnline())
        proposal = proposal->skippingOffline(
            [](const FileOperation& operation) { return CloudDownload::of(operation).has_value(); });
    const RosacePetal& petal = c.rosace()->petals().at(index);
    const QHash<Path, RowNote> notes = action->kind() == RuleAction::Kind::toSort
                                           ? toSortNotes(proposal->plan.operations)
                                           : QHash<Path, RowNote>();
    const PlanPreviewContent content(petal.label, std::nullopt, *proposal, c.itemCount(),
                                     Wording::emptyMessage(*action, petal.symbol), notes, false,
                                     PlanPreviewContent::FileReads::later);
    c.showPreview(content, action);
}

std::optional<Proposal> PetalChoice::readyProposal(const RuleAction& action,
                                                   const std::function<void()>& wait,
                                                   const QString& refusal) const
{
    Coordinator& c = m_coordinator;
    const auto found = c.outcomes().constFind(action);
    if (found == c.outcomes().cend()) {
        wait();
        c.rosace()->setWork(RosaceModel::Work::running());
        return std::nullopt;
    }
    if (found->isRefused())
        c.rosace()->setScope(refusal);
    return found->proposal;
}

RosacePetal PetalChoice::conversionPetal(const ExtensionChoice& choice) const
{
    const Coordinator& c = m_coordinator;
    RosacePetal petal;
    petal.label = choice.label;
    petal.symbol = QStringLiteral("doc");
    petal.detail = choice.detail;
    petal.unavailableReason = nothingToConvert();
    if (choice.needsOffice() && !c.canConvertDocuments()) {
        petal.unavailableReason = officeMissing();
        petal.isEnabled = false;
        return petal;
    }
    const auto found = c.outcomes().constFind(choice.action);
    petal.isEnabled =
        found != c.outcomes().cend() ? found->canAct() : !c.selection().isEmpty() && c.executor();
    return petal;
}

void PetalChoice::openFormatChooser()
{
    Coordinator& c = m_coordinator;
    const std::optional<int> parent = c.layout().petalOf(PetalItem::action(PetalAction::extensions));
    if (!parent || c.rosace()->subRing())
        return;
    QList<RosacePetal> petals;
    QStringList labels;
    for (const ExtensionChoice& choice : c.extensionChoices()) {
        petals.append(conversionPetal(choice));
        labels.append(choice.label);
    }
    c.rosace()->setSubRing(RosaceModel::SubRing(*parent, petals, formatPrompt()));
    c.announce(tr("Extensions : %1").arg(QLocale().createSeparatedList(labels)));
}

void PetalChoice::chooseConversion(int index)
{
    Coordinator& c = m_coordinator;
    const QList<ExtensionChoice>& choices = c.extensionChoices();
    if (index < 0 || index >= choices.size())
        return;
    const ExtensionChoice choice = choices[index];
    c.rosace()->setSubRing(std::nullopt);
    const std::optional<Proposal> proposal = readyProposal(
        choice.action, [&c, index] { c.setPendingConversion(index); }, cannotConvert());
    if (!proposal)
        return;
    const PlanPreviewContent content(
        choice.title, choice.detail, *proposal, c.itemCount(),
        Wording::emptyMessage(choice.action, QStringLiteral("puzzlepiece.extension")), {}, false,
        PlanPreviewContent::FileReads::later);
    c.showPreview(content, choice.action);
}

void PetalChoice::applyConversionOutcome(const std::optional<Proposal>& proposal, const RuleAction& action)
{
    Coordinator& c = m_coordinator;
    const QList<ExtensionChoice>& choices = c.extensionChoices();
    int index = 0;
    while (index < choices.size() && !(choices[index].action == action))
        ++index;
    if (index == choices.size())
        return;
    if (c.pendingConversion() == index) {
        c.setPendingConversion(std::nullopt);
        if ((c.rosacePanel()->isVisible() || c.isWaitingInBackground()) && !c.preview())
            chooseConversion(index);
        c.endBackgroundWaitIfDone();
        return;
    }
    if (proposal && !proposal->plan.operations.isEmpty())
        return;
    const std::optional<RosaceModel::SubRing>& ring = c.rosace()->subRing();
    if (!ring || index >= ring->petals.size())
        return;
    c.rosace()->modifySubRing([index](RosaceModel::SubRing& open) {
        open.petals[index].isEnabled = false;
        if (open.highlighted == index)
            open.highlighted.reset();
    });
}

void PetalChoice::showPreview(const PlanPreviewContent& content, const std::optional<RuleAction>& action)
{
    Coordinator& c = m_coordinator;
    c.setPendingChoice(std::nullopt);
    c.setPreviewAction(action);
    auto* model = new PlanPreviewModel(content, &c);
    PlanPreviewModel* replaced = c.preview();
    c.setPreview(model);
    // The statuses behind the cloud and volume marks are read off the main thread.
    model->readFileFactsInBackground();

    FloatingPanel* panel = c.previewPanel();
    panel->setContent(new PlanPreviewView(*model));
    if (replaced)
        replaced->deleteLater();
    QObject::connect(model, &PlanPreviewModel::layoutChanged, panel, [panel] {
        QMetaObject::invokeMethod(panel, &FloatingPanel::fitToContent, Qt::QueuedConnection);
    });
    QScreen* screen = c.rosacePanel()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        panel->move(PanelGeometry::centred(panel->size(), screen->availableGeometry()));
    // The rosette goes once the preview has the keyboard: the keys typed meanwhile are the preview's,
    // and the desktop never sees the window with the keyboard go.
    panel->presentInPlaceOf(c.rosacePanel(), !c.isWaitingInBackground());
}

QHash<Path, RowNote> PetalChoice::toSortNotes(const QList<FileOperation>& operations) const
{
    const QHash<Path, ToSort::Activity>& activities = m_coordinator.toSortActivities();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QHash<Path, RowNote> notes;
    for (const FileOperation& operation : operations) {
        const auto found = activities.constFind(operation.source);
        if (found == activities.cend())
            continue;
        RowNote note;
        if (!found->isStale(now))
            note.confidence = Confidence::toCheck;
        note.reason = Wording::activity(*found, now);
        notes.insert(operation.source, note);
    }
    return notes;
}

} // namespace quorvane
