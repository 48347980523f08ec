#include "app/PetalOutcomes.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "core/CleanUp.h"
#include "core/MainThreadRelay.h"
#include "core/PlanRefused.h"
#include "core/PlanValidator.h"
#include "core/RemoveDuplicates.h"
#include "core/SortByDate.h"
#include "core/SortByType.h"
#include "core/ToSort.h"
#include "execution/spreadsheets/XLSXReader.h"
#include "ui/rosette/RosaceModel.h"

#include <QDateTime>
#include <QDir>
#include <QThreadPool>

namespace quorvane {

namespace {

// Everything the task needs, copied on the main thread when the analysis starts.
struct Analysis
{
    qint64 generation = 0;
    QList<Path> files;
    QList<QByteArray> unreadable; // listed by every plan, taken by none
    bool plansToSort = false;
    QList<CustomAction> customActions;
    QList<RuleAction> conversions;
    Path home;
    std::stop_token stop;
};

// The built-in petals that plan a rule action of their own; the others (by subject, usual folders,
// renaming, conversions) have none.
struct PetalRule
{
    PetalAction petal;
    RuleAction (*action)();
};
const PetalRule petalRules[] = {
    {PetalAction::byType, &RuleAction::byType},   {PetalAction::byDate, &RuleAction::byDate},
    {PetalAction::toSort, &RuleAction::toSort},   {PetalAction::duplicates, &RuleAction::duplicates},
    {PetalAction::cleanUp, &RuleAction::cleanUp},
};

QStringList workbookSheets(const Path& workbook)
{
    try {
        return XLSXReader::sheetNames(workbook);
    } catch (...) {
        // An unreadable workbook is left out of the plan as not a workbook.
        return {};
    }
}

template <typename Publish>
void validateAndPublish(const Analysis& analysis, const Proposal& proposal, const RuleAction& action,
                        const Publish& publish)
{
    if (analysis.stop.stop_requested())
        return;
    std::optional<Proposal> result;
    try {
        result = proposal.validated(PlanValidator(analysis.home)).listingUnreadable(analysis.unreadable);
    } catch (const PlanRefused&) {
        result.reset();
    }
    publish([result = std::move(result), action, generation = analysis.generation](Coordinator& coordinator) {
        coordinator.applyOutcome(result, action, generation);
    });
}

template <typename Publish>
void plan(const Analysis& analysis, const Publish& publish)
{
    const QList<Path>& files = analysis.files;
    validateAndPublish(analysis, SortByType{}.propose(files), RuleAction::byType(), publish);
    validateAndPublish(analysis, SortByDate().propose(files), RuleAction::byDate(), publish);

    if (analysis.plansToSort) {
        const Proposal toSort = ToSort::propose(files);
        QHash<Path, ToSort::Activity> activities;
        for (const FileOperation& operation : toSort.plan.operations) {
            const Path& source = operation.source;
            if (activities.contains(source))
                continue;
            if (const std::optional<ToSort::Activity> activity = ToSort::activity(source))
                activities.insert(source, *activity);
        }
        publish(
            [activities = std::move(activities), generation = analysis.generation](Coordinator& coordinator) {
                if (generation == coordinator.analysisGeneration())
                    coordinator.setToSortActivities(activities);
            });
        validateAndPublish(analysis, toSort, RuleAction::toSort(), publish);
    }

    for (const CustomAction& custom : analysis.customActions)
        validateAndPublish(analysis, custom.propose(files, QDateTime::currentDateTimeUtc()),
                           RuleAction::custom(custom), publish);

    for (const RuleAction& conversion : analysis.conversions)
        validateAndPublish(analysis,
                           conversion.propose(
                               files, [] { return false; }, workbookSheets),
                           conversion, publish);

    DuplicateFinder::Statuses statuses;
    const QList<DuplicateFinder::Group> groups = DuplicateFinder::groups(
        files, [stop = analysis.stop] { return stop.stop_requested(); }, {}, statuses);
    if (analysis.stop.stop_requested())
        return;
    validateAndPublish(analysis, RemoveDuplicates::propose(files, groups, statuses), RuleAction::duplicates(),
                       publish);
    validateAndPublish(analysis, CleanUp::propose(files, groups, statuses), RuleAction::cleanUp(), publish);
}

} // namespace

PetalOutcomes::PetalOutcomes(Coordinator& coordinator)
    : m_coordinator(coordinator)
    , m_relay(std::make_shared<MainThreadRelay>(&coordinator))
{
}

PetalOutcomes::~PetalOutcomes()
{
    m_relay->detach();
}

void PetalOutcomes::analyse(const QList<Path>& files)
{
    Coordinator& c = m_coordinator;
    const PetalLayout& layout = c.layout();
    Analysis analysis;
    analysis.generation = c.analysisGeneration();
    analysis.files = files;
    analysis.unreadable = c.unreadableSelection();
    analysis.plansToSort = layout.items.contains(PetalItem::action(PetalAction::toSort));
    for (const PetalItem& item : layout.items)
        if (const std::optional<QUuid> id = item.customActionId())
            if (const std::optional<CustomAction> action = layout.customAction(*id))
                analysis.customActions.append(*action);
    if (layout.items.contains(PetalItem::action(PetalAction::extensions)))
        for (const ExtensionChoice& choice : c.extensionChoices())
            analysis.conversions.append(choice.action);
    analysis.home = QDir::homePath();
    const Task task;
    analysis.stop = task.token();
    m_coordinator.setAnalysis(task);
    QThreadPool::globalInstance()->start([analysis = std::move(analysis), relay = m_relay, receiver = &c] {
        plan(analysis, [&relay, receiver](std::function<void(Coordinator&)> work) {
            relay->post([receiver, work = std::move(work)] { work(*receiver); });
        });
    });
}

void PetalOutcomes::apply(const std::optional<Proposal>& proposal, const RuleAction& action,
                          qint64 generation)
{
    Coordinator& c = m_coordinator;
    if (generation != c.analysisGeneration())
        return;
    const Outcome outcome = proposal ? Outcome::ready(*proposal) : Outcome::refused();
    c.storeOutcome(action, outcome);
    if (isConversion(action)) {
        c.applyConversionOutcome(proposal, action);
        return;
    }
    const std::optional<int> petal = petalIndex(action);
    if (!petal)
        return;
    RosaceModel& rosace = *c.rosace();
    if (c.pendingChoice() != petal) {
        if (!outcome.canAct()) {
            rosace.modifyPetal(*petal, [](RosacePetal& shown) { shown.isEnabled = false; });
            if (rosace.highlighted() == petal)
                rosace.setHighlighted(std::nullopt);
            // The command bar, once it exists, is told the petals it may no longer offer here.
        }
        return;
    }
    c.setPendingChoice(std::nullopt);
    if ((c.rosacePanel()->isVisible() || c.isWaitingInBackground()) && !c.preview())
        c.choosePetal(*petal);
    c.endBackgroundWaitIfDone();
}

std::optional<RuleAction> PetalOutcomes::ruleAction(int petal) const
{
    const PetalLayout& layout = m_coordinator.layout();
    if (petal < 0 || petal >= layout.items.size())
        return std::nullopt;
    const PetalItem& item = layout.items[petal];
    if (const std::optional<QUuid> id = item.customActionId()) {
        if (const std::optional<CustomAction> action = layout.customAction(*id))
            return RuleAction::custom(*action);
        return std::nullopt;
    }
    for (const PetalRule& rule : petalRules)
        if (rule.petal == item.builtInAction())
            return rule.action();
    return std::nullopt;
}

std::optional<int> PetalOutcomes::petalIndex(const RuleAction& action) const
{
    std::optional<PetalItem> item;
    if (action.kind() == RuleAction::Kind::custom)
        item = PetalItem::custom(action.customAction()->id);
    for (const PetalRule& rule : petalRules)
        if (rule.action().kind() == action.kind())
            item = PetalItem::action(rule.petal);
    if (!item)
        return std::nullopt;
    const qsizetype index = m_coordinator.layout().items.indexOf(*item);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

bool PetalOutcomes::isConversion(const RuleAction& action)
{
    switch (action.kind()) {
    case RuleAction::Kind::convert:
    case RuleAction::Kind::convertDocument:
    case RuleAction::Kind::convertVideo:
    case RuleAction::Kind::pdfToImages:
    case RuleAction::Kind::spreadsheetToCSV:
        return true;
    default:
        return false;
    }
}

} // namespace quorvane
