#include "app/CommandBarFlow.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/MainWindowModel.h"
#include "app/SearchPlacement.h"
#include "app/SilentAnnouncer.h"
#include "core/search/SearchRequest.h"
#include "platform/FileRevealer.h"
#include "statistics/Statistics.h"
#include "ui/commandbar/CommandBarKeys.h"
#include "ui/commandbar/CommandBarView.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/foundation/Translations.h"
#include "ui/rosette/ActionDraft.h"
#include "ui/rosette/RosaceModel.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

namespace quorvane {

CommandBarFlow::CommandBarFlow(Coordinator& coordinator)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
{
    // The rosette's petals change while the bar is open (the analysis ends, a layout comes): the
    // bar's reasons follow.
    connect(coordinator.rosace(), &RosaceModel::petalsChanged, this, [this] {
        if (m_bar)
            m_bar->setUnavailable(unavailableReasons());
    });
}

CommandBarFlow::~CommandBarFlow() = default;

void CommandBarFlow::openBar(const QString& text)
{
    Coordinator& c = m_coordinator;
    if (!c.rosacePanel()->isVisible() || m_bar)
        return;
    if (c.statistics())
        c.statistics()->send(StatisticsEvent{StatisticsEvent::Plain::writeBarOpened});
    c.rosace()->setSubRing(std::nullopt);
    c.setPendingConversion(std::nullopt);
    c.releaseUndoHotKey();

    const std::shared_ptr<CommandMatcher> matcher = currentMatcher();
    // The rosette's actions in petal order, then the others: a phrase that names an action off the
    // rosette is recognised as that action, whose row says why it cannot run from here, and never
    // read as the closest petal.
    QList<PetalAction> order;
    for (const PetalItem& item : c.layout().items)
        if (const std::optional<PetalAction> action = item.builtInAction())
            order.append(*action);
    for (PetalAction action : allPetalActions())
        if (!order.contains(action))
            order.append(action);

    auto* model = new CommandBarModel(matcher, order, text);
    connect(model, &CommandBarModel::launchRequested, this, &CommandBarFlow::launchFromBar);
    connect(model, &CommandBarModel::searchRequested, this, &CommandBarFlow::searchFromBar);
    connect(model, &CommandBarModel::actRequested, &c, &Coordinator::actOnFiles);
    connect(model, &CommandBarModel::showResultsRequested, &c,
            [&c](const FoundFiles& found, ActGroup group) { c.showResults(found, group, nullptr, false); });
    connect(model, &CommandBarModel::saveRequested, this, &CommandBarFlow::saveAsPetal);
    connect(model, &CommandBarModel::revealRequested, this, &CommandBarFlow::revealFromBar);
    connect(model, &CommandBarModel::layoutMayHaveChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_bar)
                m_coordinator.barPanel()->fitToContent();
        });
    });
    connect(model, &CommandBarModel::announcementRequested, &c, &Coordinator::announce);
    model->setUnavailable(unavailableReasons());
    m_bar = model;
    platform::Announcer* announcer = c.announcer();
    m_keys = new CommandBarKeys(*model, announcer ? *announcer : SilentAnnouncer::shared(), model);
    connect(m_keys, &CommandBarKeys::closeRequested, this, &CommandBarFlow::closeBar);

    // The model lives as long as its view, which goes once the bar has closed.
    auto* view = new CommandBarView(*model);
    model->setParent(view);
    connect(model, &CommandBarModel::fieldFocused, view, [view] { view->field()->end(false); });
    FloatingPanel* panel = c.barPanel();
    panel->setContent(view);

    QScreen* screen = c.rosacePanel()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        panel->move(SearchPlacement::quarterBelowTop(panel->size(), screen->availableGeometry()));

    // The rosette goes once the bar has the keyboard: the keys typed meanwhile are the bar's, and the
    // desktop never sees the window with the keyboard go.
    panel->presentInPlaceOf(c.rosacePanel());
    view->field()->setFocus(Qt::OtherFocusReason);
    c.announce(tr("Barre Écrire ouverte"));
}

void CommandBarFlow::dismissBar()
{
    if (!m_bar)
        return;
    Coordinator& c = m_coordinator;
    c.cancelSearches();
    CommandBarModel* closing = m_bar;
    closing->cancelRecognition();
    // The bar may be closing from inside one of its own signals: it goes once they have returned,
    // and nothing it still says reaches the shell.
    disconnect(closing, nullptr, this, nullptr);
    disconnect(closing, nullptr, &c, nullptr);
    if (m_keys)
        disconnect(m_keys, nullptr, this, nullptr);
    m_bar = nullptr;
    c.barPanel()->hide();
    if (QWidget* view = c.barPanel()->content())
        view->deleteLater();
}

void CommandBarFlow::closeBar()
{
    if (!m_bar)
        return;
    Coordinator& c = m_coordinator;
    dismissBar();
    c.setPendingChoice(std::nullopt);
    if (c.selectionRead())
        c.selectionRead()->cancel();
    if (!c.preview() && c.analysis())
        c.analysis()->cancel();
}

bool CommandBarFlow::barKeyDown(const QKeyEvent& event)
{
    return m_bar && m_keys && m_keys->handleKey(event);
}

std::shared_ptr<CommandMatcher> CommandBarFlow::currentMatcher()
{
    const auto& phraseVectors = m_coordinator.backends().phraseVectors;
    std::optional<PhraseVectors> vectors = phraseVectors ? phraseVectors() : std::nullopt;
    if (m_matcher && m_matcher->usesModel() == vectors.has_value())
        return m_matcher;
    QString language = Translations::running();
    if (language.isEmpty())
        language = QStringLiteral("fr");
    m_matcher =
        std::make_shared<CommandMatcher>(std::move(vectors), language, CommandMatcher::defaultThreshold,
                                         CommandMatcher::defaultPause(), m_coordinator.clock());
    return m_matcher;
}

void CommandBarFlow::launchFromBar(PetalAction action)
{
    Coordinator& c = m_coordinator;
    const qsizetype index = c.layout().items.indexOf(PetalItem::action(action));
    RosaceModel& rosace = *c.rosace();
    if (index >= 0 && index < rosace.petals().size() && rosace.petals()[index].isEnabled) {
        dismissBar();
        rosace.setHighlighted(std::nullopt);
        c.rosacePanel()->present();
        rosace.choose(int(index));
        return;
    }
    if (m_bar)
        m_bar->setUnavailable(unavailableReasons());
}

void CommandBarFlow::searchFromBar(const QString& text)
{
    Coordinator& c = m_coordinator;
    c.cancelSearches();
    const SearchRequest request = SearchRequest::parse(text);
    if (text.size() < 2 || request.isEmpty())
        return;
    QPointer<CommandBarFlow> weak(this);
    c.startDelayedSearch(request, text, [weak](const FoundFiles& found) {
        if (weak && weak->m_bar)
            weak->m_bar->showFound(found);
    });
}

QString CommandBarFlow::petalName(const QStringList& words)
{
    QString name = words.join(QLatin1Char(' ')).trimmed();
    if (!name.isEmpty())
        name.replace(0, 1, name.at(0).toUpper());
    return name;
}

void CommandBarFlow::saveAsPetal(const QString& text)
{
    Coordinator& c = m_coordinator;
    const SearchRequest request = SearchRequest::parse(text);
    closeBar();
    c.closePanels(false);
    // The words go into the filter: a petal named after them must find what the search found.
    FileFilter filter = request.filter;
    filter.nameContains = request.words.join(QLatin1Char(' '));
    MainWindowModel& mainWindow = c.mainWindow();
    mainWindow.setActionDraft(
        ActionDraft::make(petalName(request.words), filter, std::nullopt, std::nullopt));
    if (const std::optional<OpenMainWindow>& open = mainWindow.open()) {
        mainWindow.setTab(MainTab::actions);
        if (open->openWindow)
            open->openWindow();
    }
}

void CommandBarFlow::revealFromBar(const Path& file)
{
    Coordinator& c = m_coordinator;
    closeBar();
    c.closePanels(false);
    if (platform::FileRevealer* revealer = c.backends().fileRevealer)
        revealer->reveal(file);
}

CommandBarModel::Reasons CommandBarFlow::unavailableReasons() const
{
    const Coordinator& c = m_coordinator;
    const RosaceModel& rosace = *c.rosace();
    const QString reason = c.selection().isEmpty() && !rosace.scope().isEmpty()
                               ? rosace.scope()
                               : tr("Rien à proposer pour cette sélection");
    CommandBarModel::Reasons reasons;
    const QList<PetalItem>& items = c.layout().items;
    for (qsizetype i = 0; i < items.size() && i < rosace.petals().size(); ++i) {
        const std::optional<PetalAction> action = items[i].builtInAction();
        if (action && isAvailable(*action) && !rosace.petals()[i].isEnabled)
            reasons.insert(*action, reason);
    }
    // The bar names the two actions not offered yet itself.
    for (PetalAction action : allPetalActions())
        if (isAvailable(action) && !items.contains(PetalItem::action(action)))
            reasons.insert(action, offTheRosette());
    return reasons;
}

QString CommandBarFlow::offTheRosette()
{
    return tr("Pas dans ta rosace : ajoute-la depuis Actions");
}

} // namespace quorvane
