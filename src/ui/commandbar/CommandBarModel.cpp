#include "ui/commandbar/CommandBarModel.h"

#include "core/TextRules.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/foundation/ActRoute.h"

#include <QFutureWatcher>
#include <QSet>
#include <algorithm>

namespace quorvane {

namespace {

bool comesLater(PetalAction action)
{
    return action == PetalAction::bySubject || action == PetalAction::usual;
}

} // namespace

CommandBarModel::CommandBarModel(std::shared_ptr<CommandMatcher> matcher, QList<PetalAction> order,
                                 const QString& text, QObject* parent)
    : QObject(parent)
    , m_matcher(std::move(matcher))
    , m_order(std::move(order))
    , m_text(text)
{
    if (!m_text.isEmpty())
        recognize();
    else
        selectDefault();
    // The example phrases are embedded while the user types.
    m_matcher->warmUp();
}

CommandBarModel::~CommandBarModel()
{
    cancelRecognition();
}

void CommandBarModel::setText(const QString& text)
{
    if (text::canonicallyEqual(text, m_text))
        return;
    m_text = text;
    emit textChanged(m_text);
    if (m_found) {
        m_found.reset();
        emit foundChanged();
        setChoice(m_selected, std::nullopt, false, std::nullopt);
        emit layoutMayHaveChanged();
    }
    recognize();
    emit searchRequested(m_text);
}

void CommandBarModel::recognize()
{
    cancelRecognition();
    const QString normalized = CommandMatcher::normalizedText(m_text);
    CommandAnswer answer;
    if (normalized.isEmpty()) {
        answer = CommandAnswer::suggestions();
    } else if (QList<PetalAction> hits = CommandMatcher::keywordMatches(normalized, m_order);
               !hits.isEmpty()) {
        answer = CommandAnswer::recognized(std::move(hits));
    } else if (m_matcher->usesModel()) {
        setAnalysing(true);
        auto* watcher = new QFutureWatcher<CommandAnswer>(this);
        const QString asked = m_text;
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, asked] {
            watcher->deleteLater();
            const QFuture<CommandAnswer> done = watcher->future();
            if (done.isCanceled() || done.resultCount() == 0 || !text::canonicallyEqual(asked, m_text))
                return;
            setAnalysing(false);
            apply(done.result());
        });
        m_recognition = m_matcher->answerAsync(m_text, m_order);
        m_recognitionWatcher = watcher;
        watcher->setFuture(*m_recognition);
        return;
    } else {
        answer = CommandMatcher::lexicalFallback(normalized, m_order);
    }
    setAnalysing(false);
    apply(answer);
}

void CommandBarModel::apply(const CommandAnswer& answer)
{
    const qsizetype rowCount = rows().size();
    const bool hadMessage = notUnderstoodMessage().has_value();
    if (!(answer == m_answer)) {
        m_answer = answer;
        emit answerChanged();
    }
    selectDefault();
    if (rows().size() != rowCount || notUnderstoodMessage().has_value() != hadMessage)
        emit layoutMayHaveChanged();
    announce();
}

void CommandBarModel::announce()
{
    std::optional<QString> sentence;
    switch (m_answer.kind) {
    case CommandAnswer::Kind::recognized: {
        const QList<CommandRow> all = rows();
        if (!all.isEmpty())
            sentence = tr("%1 : %2").arg(listTitle(), all.first().title);
        break;
    }
    case CommandAnswer::Kind::notUnderstood:
        sentence = notUnderstoodMessage();
        break;
    case CommandAnswer::Kind::suggestions:
        break;
    }
    if (!sentence || sentence == m_lastAnnouncement)
        return;
    m_lastAnnouncement = sentence;
    emit announcementRequested(*sentence);
}

void CommandBarModel::setAnalysing(bool analysing)
{
    if (m_analysing == analysing)
        return;
    m_analysing = analysing;
    emit analysingChanged(m_analysing);
}

// ---- Derived values -------------------------------------------------------------------------------

QList<CommandRow> CommandBarModel::rows() const
{
    QList<CommandRow> result;
    switch (m_answer.kind) {
    case CommandAnswer::Kind::recognized:
        for (PetalAction action : m_answer.actions) {
            if (comesLater(action))
                result.append({action, title(action), tr("Pas encore disponible"), false});
            else if (m_unavailable.contains(action))
                result.append({action, title(action), m_unavailable.value(action), false});
            else
                result.append({action, title(action), subtitle(action), true});
        }
        break;
    case CommandAnswer::Kind::notUnderstood:
        if (hasFoundFiles())
            break;
        for (PetalAction action : m_answer.actions) {
            if (comesLater(action) || m_unavailable.contains(action))
                continue;
            result.append({action, title(action), subtitle(action), true});
            if (result.size() == 2)
                break;
        }
        break;
    case CommandAnswer::Kind::suggestions:
        for (PetalAction action : m_order)
            if (!comesLater(action) && !m_unavailable.contains(action))
                result.append({action, CommandMatcher::examplePhrase(action), title(action), true});
        break;
    }
    return result;
}

QString CommandBarModel::listTitle() const
{
    if (m_analysing)
        return tr("Analyse…");
    switch (m_answer.kind) {
    case CommandAnswer::Kind::recognized:
        return m_answer.actions.size() == 1 ? tr("Action correspondante") : tr("Actions correspondantes");
    case CommandAnswer::Kind::notUnderstood:
        return tr("Actions les plus proches");
    case CommandAnswer::Kind::suggestions:
        break;
    }
    return tr("Suggestions");
}

std::optional<QString> CommandBarModel::notUnderstoodMessage() const
{
    if (m_answer.kind != CommandAnswer::Kind::notUnderstood || hasFoundFiles())
        return std::nullopt;
    return tr("Quorvane ne sait pas encore faire ça.");
}

std::optional<QString> CommandBarModel::emptyMessage() const
{
    if (!rows().isEmpty() || hasFoundFiles())
        return std::nullopt;
    if (m_unavailable.isEmpty())
        return tr("Aucune action ne peut se lancer ici");
    // The rosette's own actions come first in the order: the reason of the first that has one says
    // best why nothing can run here.
    for (PetalAction action : m_order)
        if (const auto reason = m_unavailable.constFind(action); reason != m_unavailable.cend())
            return *reason;
    return m_unavailable.first();
}

QList<ActGroup> CommandBarModel::actGroups() const
{
    return m_found ? m_found->actGroups() : QList<ActGroup>{};
}

QList<Path> CommandBarModel::files(ActGroup group) const
{
    return m_found ? m_found->files(group) : QList<Path>{};
}

bool CommandBarModel::actsDirectly(ActGroup group) const
{
    return ActRoute::actsDirectlyOnFiles(files(group), group == ActGroup::inText);
}

qsizetype CommandBarModel::foundCount() const
{
    return m_found ? m_found->files().size() : 0;
}

bool CommandBarModel::hasFoundFiles() const
{
    return foundCount() > 0;
}

bool CommandBarModel::canShowAll() const
{
    return foundCount() > 1;
}

bool CommandBarModel::canSave() const
{
    return m_found && m_found->canSave() && text::canonicallyEqual(m_found->text(), m_text);
}

bool CommandBarModel::foundIsCurrent() const
{
    return hasFoundFiles() && text::canonicallyEqual(m_found->text(), m_text);
}

bool CommandBarModel::hasEnabledRow(PetalAction action) const
{
    const QList<CommandRow> all = rows();
    return std::any_of(all.cbegin(), all.cend(),
                       [action](const CommandRow& row) { return row.action == action && row.isEnabled; });
}

// ---- Choosing -------------------------------------------------------------------------------------

void CommandBarModel::setChoice(std::optional<PetalAction> action, std::optional<ActGroup> group,
                                bool showAll, std::optional<Path> file)
{
    if (m_selectedGroup != group) {
        m_selectedGroup = group;
        emit selectedGroupChanged();
    }
    if (m_showAllSelected != showAll) {
        m_showAllSelected = showAll;
        emit showAllSelectedChanged();
    }
    if (m_selected != action) {
        m_selected = action;
        emit selectedChanged();
    }
    if (m_selectedFile != file) {
        m_selectedFile = std::move(file);
        emit selectedFileChanged();
    }
}

void CommandBarModel::selectAction(std::optional<PetalAction> action)
{
    std::optional<ActGroup> group;
    if (!action) {
        const QList<ActGroup> groups = actGroups();
        if (!groups.isEmpty())
            group = groups.first();
    }
    setChoice(action, group, false, std::nullopt);
}

void CommandBarModel::selectGroup(ActGroup group)
{
    setChoice(std::nullopt, group, false, std::nullopt);
}

void CommandBarModel::selectShowAll()
{
    if (canShowAll())
        setChoice(std::nullopt, std::nullopt, true, std::nullopt);
}

void CommandBarModel::selectFile(const Path& file)
{
    if (m_found && m_found->files().contains(file))
        setChoice(std::nullopt, std::nullopt, false, file);
}

void CommandBarModel::selectRow(PetalAction action)
{
    if (hasEnabledRow(action))
        selectAction(action);
}

void CommandBarModel::selectActGroup(std::optional<ActGroup> group)
{
    if (!hasFoundFiles())
        return;
    const QList<ActGroup> groups = actGroups();
    if (!group) {
        if (groups.isEmpty())
            return;
        group = groups.first();
    }
    if (groups.contains(*group))
        selectGroup(*group);
}

void CommandBarModel::selectDefault()
{
    const QList<CommandRow> all = rows();
    const auto enabled =
        std::find_if(all.cbegin(), all.cend(), [](const CommandRow& row) { return row.isEnabled; });
    selectAction(enabled == all.cend() ? std::nullopt : std::optional(enabled->action));
}

void CommandBarModel::select(const Choice& choice)
{
    if (const auto* action = std::get_if<PetalAction>(&choice))
        selectAction(*action);
    else if (const auto* group = std::get_if<ActGroup>(&choice))
        selectGroup(*group);
    else if (const auto* file = std::get_if<Path>(&choice))
        selectFile(*file);
    else
        selectShowAll();
}

std::optional<CommandBarModel::Choice> CommandBarModel::currentChoice() const
{
    if (m_selectedFile)
        return Choice(*m_selectedFile);
    if (m_selectedGroup)
        return Choice(*m_selectedGroup);
    if (m_showAllSelected)
        return Choice(std::monostate{});
    if (m_selected)
        return Choice(*m_selected);
    return std::nullopt;
}

void CommandBarModel::move(int offset)
{
    QList<Choice> choices;
    for (const CommandRow& row : rows())
        if (row.isEnabled)
            choices.append(row.action);
    if (hasFoundFiles()) {
        for (ActGroup group : actGroups())
            choices.append(group);
        if (canShowAll())
            choices.append(std::monostate{});
        for (const Path& file : m_found->files())
            choices.append(file);
    }
    const qsizetype n = choices.size();
    if (n == 0)
        return;
    const std::optional<Choice> current = currentChoice();
    const qsizetype index = current ? choices.indexOf(*current) : -1;
    if (index >= 0)
        select(choices.at(((index + offset) % n + n) % n));
    else
        select(offset >= 1 ? choices.first() : choices.last());
}

// ---- Launching ------------------------------------------------------------------------------------

void CommandBarModel::launch()
{
    const std::optional<Choice> current = currentChoice();
    if (!current)
        return;
    if (const auto* action = std::get_if<PetalAction>(&*current))
        launchAction(*action);
    else if (const auto* group = std::get_if<ActGroup>(&*current))
        act(*group);
    else if (const auto* file = std::get_if<Path>(&*current))
        reveal(*file);
    else
        showAllResults();
}

void CommandBarModel::launchAction(PetalAction action)
{
    if (!m_analysing && hasEnabledRow(action))
        emit launchRequested(action);
}

void CommandBarModel::act(std::optional<ActGroup> group)
{
    if (!foundIsCurrent())
        return;
    if (!group)
        group = m_selectedGroup;
    if (!group) {
        const QList<ActGroup> groups = actGroups();
        if (groups.isEmpty())
            return;
        group = groups.first();
    }
    if (actsDirectly(*group))
        emit actRequested(files(*group));
    else
        emit showResultsRequested(*m_found, *group);
}

void CommandBarModel::reveal(const Path& file)
{
    if (m_found && m_found->files().contains(file))
        emit revealRequested(file);
}

void CommandBarModel::showAllResults()
{
    if (foundIsCurrent())
        emit showResultsRequested(*m_found, ActGroup::all);
}

void CommandBarModel::save()
{
    if (canSave())
        emit saveRequested(m_text);
}

// ---- From the shell -------------------------------------------------------------------------------

void CommandBarModel::showFound(const std::optional<FoundFiles>& found)
{
    if (!text::canonicallyEqual(found ? found->text() : m_text, m_text))
        return;
    if (found == m_found)
        return;
    if (found && m_found && text::canonicallyEqual(found->text(), m_found->text()) &&
        QSet<Path>(found->files().cbegin(), found->files().cend()) ==
            QSet<Path>(m_found->files().cbegin(), m_found->files().cend())) {
        m_found = found;
        emit foundChanged();
        return;
    }
    m_found = found;
    emit foundChanged();
    if (hasFoundFiles()) {
        if (m_answer.kind != CommandAnswer::Kind::recognized || !m_selected)
            selectAction(std::nullopt);
    } else if (m_selectedGroup) {
        selectDefault();
    }
    emit layoutMayHaveChanged();
    if (hasFoundFiles())
        emit announcementRequested(tr("%1 : agir sur eux avec Retour").arg(m_found->title()));
}

void CommandBarModel::setUnavailable(const Reasons& reasons)
{
    if (reasons == m_unavailable)
        return;
    const qsizetype rowCount = rows().size();
    m_unavailable = reasons;
    emit unavailableChanged();
    const bool keeps = ((m_selectedGroup || m_showAllSelected) && hasFoundFiles()) || m_selectedFile ||
                       (m_selected && hasEnabledRow(*m_selected));
    if (!keeps)
        selectDefault();
    if (rows().size() != rowCount)
        emit layoutMayHaveChanged();
}

void CommandBarModel::cancelRecognition()
{
    if (m_recognition)
        m_recognition->cancel();
    // The watcher may be the one reporting right now (a text set from a slot of an answer): it is
    // silenced at once and goes later.
    if (m_recognitionWatcher) {
        m_recognitionWatcher->disconnect(this);
        m_recognitionWatcher->deleteLater();
        m_recognitionWatcher = nullptr;
    }
}

void CommandBarModel::noteFieldFocused()
{
    emit fieldFocused();
}

} // namespace quorvane
