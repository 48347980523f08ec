#include "app/SearchWindowFlow.h"

#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/QuickLookPreview.h"
#include "app/SearchPlacement.h"
#include "core/search/SearchRequest.h"
#include "platform/FileIndex.h"
#include "statistics/Statistics.h"
#include "ui/foundation/Wording.h"
#include "ui/quicklook/QuickLookPlacement.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"
#include "ui/search/SearchResultsKeys.h"
#include "ui/search/SearchResultsView.h"

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace quorvane {

namespace {

QScreen* screenUnderPointer()
{
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

SearchWindowFlow::SearchWindowFlow(Coordinator& coordinator, QuickLookPreview* quickLook)
    : QObject(&coordinator)
    , m_coordinator(coordinator)
    , m_quickLook(quickLook)
{
}

SearchWindowFlow::~SearchWindowFlow() = default;

QString SearchWindowFlow::editingAnnouncement()
{
    return tr("Chercher des fichiers. Tape un nom ou un mot de leur texte.");
}

QString SearchWindowFlow::resultsAnnouncement(qint64 count)
{
    return Wording::showAllResults(count) +
           tr(". Espace coche ; les actions sont en bas. Retour ouvre la rosace sur les fichiers cochés. "
              "Ctrl+F corrige la recherche.");
}

void SearchWindowFlow::toggleSearch()
{
    Coordinator& c = m_coordinator;
    if (m_results) {
        closeSearch();
        return;
    }
    if (c.isBusy() || c.previewPanel()->isVisible())
        return;
    c.closeBar();
    if (c.rosacePanel()->isVisible())
        c.closePanels(false);
    c.stopBackgroundWait();
    hideQuickLook();
    if (PlanPreviewModel* preview = c.preview()) {
        c.previewPanel()->setContent(nullptr);
        c.setPreview(nullptr);
        preview->deleteLater();
    }
    if (c.analysis())
        c.analysis()->cancel();
    QScreen* screen = screenUnderPointer();
    if (c.statistics())
        c.statistics()->send(StatisticsEvent{StatisticsEvent::Plain::searchOpened});
    showResults(FoundFiles(), SearchResultsModel::Filter::all, screen, true);
}

void SearchWindowFlow::showResults(const FoundFiles& found, SearchResultsModel::Filter filter,
                                   QScreen* screen, bool editing)
{
    Coordinator& c = m_coordinator;
    if (!screen && c.barPanel()->isVisible())
        screen = c.barPanel()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    c.dismissBar();
    // A window still open (the command bar asked again) gives way to the new one.
    hideSearch();

    QList<SearchResultsModel::Action> actions;
    for (int i = 0; i < c.layout().items.size(); ++i)
        if (const std::optional<SearchResultsModel::Action> action = resultsAction(i))
            actions.append(*action);
    auto* model = new SearchResultsModel(found, filter, actions, QDir::homePath());
    const platform::FileIndex* index = c.backends().fileIndex;
    model->setSearchesText(index && index->searchesText());
    if (index)
        model->setFoldersWithoutText(index->foldersWithoutText(c.searchScopes()));
    connect(model, &SearchResultsModel::openRequested, this, [this](const QList<Path>& files) {
        hideSearch();
        m_coordinator.actOnFiles(files);
    });
    connect(model, &SearchResultsModel::choiceRequested, this,
            [this](qint64 index, const QList<Path>& files) { actWithPetal(int(index), files); });
    connect(model, &SearchResultsModel::searchRequested, this, &SearchWindowFlow::searchFromResults);
    connect(model, &SearchResultsModel::closeRequested, this, &SearchWindowFlow::closeSearch);
    connect(model, &SearchResultsModel::layoutChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_results)
                m_coordinator.resultsPanel()->fitToContent();
        });
    });
    m_results = model;
    m_keys = new SearchResultsKeys(*model, model);
    connect(m_keys, &SearchResultsKeys::quickLookRequested, this,
            [this](const Path& file) { showQuickLook(file, m_coordinator.resultsPanel()); });
    connect(m_keys, &SearchResultsKeys::quickLookCloseRequested, this, &SearchWindowFlow::hideQuickLook);

    // The model lives as long as its view, which goes once the window has closed.
    auto* view = new SearchResultsView(*model);
    model->setParent(view);
    FloatingPanel* panel = c.resultsPanel();
    panel->setContent(view);
    if (screen) {
        const QRect available = screen->availableGeometry();
        panel->move(editing ? SearchPlacement::quarterBelowTop(panel->size(), available)
                            : SearchPlacement::centredBelowTop(panel->size(), available));
    }
    panel->present();
    if (editing) {
        // The view hands its field the keyboard while the model says it is being edited.
        model->setEditing(true);
        c.announce(editingAnnouncement());
    } else {
        view->setFocus(Qt::OtherFocusReason);
        c.announce(resultsAnnouncement(found.files().size()));
    }
}

std::optional<SearchResultsModel::Action> SearchWindowFlow::resultsAction(int index) const
{
    const PetalLayout& layout = m_coordinator.layout();
    if (index < 0 || index >= layout.items.size())
        return std::nullopt;
    const PetalItem& item = layout.items[index];
    if (item == PetalItem::action(PetalAction::extensions))
        return std::nullopt;
    return SearchResultsModel::Action{index, RosacePetal::fromItem(item, layout, layout.isAvailable(item))};
}

void SearchWindowFlow::actWithPetal(int index, const QList<Path>& files)
{
    Coordinator& c = m_coordinator;
    FloatingPanel* panel = c.resultsPanel();
    const QPoint centre = QRectF(panel->frameGeometry()).center().toPoint();
    QScreen* screen = panel->screen();
    hideSearch();
    c.prepareRosace(files);
    c.rosacePanel()->move(RosaceView::origin(
        centre, screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt));
    if (!c.analyseFoundFiles()) {
        c.rosacePanel()->present();
        return;
    }
    c.reportPetalChosen(index);
    c.choosePetal(index);
    if (!c.preview())
        c.rosacePanel()->present();
}

void SearchWindowFlow::searchFromResults(const QString& text)
{
    Coordinator& c = m_coordinator;
    if (m_results)
        m_results->setSearching(false);
    c.cancelSearches();
    const SearchRequest request = SearchRequest::parse(text);
    if (text.size() < 2 || request.isEmpty() || !m_results)
        return;
    m_results->setSearching(true);
    QPointer<SearchWindowFlow> weak(this);
    c.startDelayedSearch(request, text, [weak](const FoundFiles& found) {
        if (weak && weak->m_results)
            weak->m_results->update(found);
    });
}

void SearchWindowFlow::hideSearch()
{
    if (!m_results)
        return;
    Coordinator& c = m_coordinator;
    c.cancelSearches();
    hideQuickLook();
    SearchResultsModel* closing = m_results;
    // The window may be closing from inside one of its own signals: it goes once they have
    // returned, and nothing it still says reaches the shell.
    disconnect(closing, nullptr, this, nullptr);
    if (m_keys)
        disconnect(m_keys, nullptr, this, nullptr);
    m_keys = nullptr;
    m_results = nullptr;
    c.resultsPanel()->hide();
    if (QWidget* view = c.resultsPanel()->content())
        view->deleteLater();
}

void SearchWindowFlow::closeSearch()
{
    if (!m_results)
        return;
    Coordinator& c = m_coordinator;
    hideSearch();
    c.setPendingChoice(std::nullopt);
    if (!c.preview() && c.analysis())
        c.analysis()->cancel();
}

bool SearchWindowFlow::handleKey(const QKeyEvent& event)
{
    if (!m_results || !m_keys)
        return false;
    m_keys->setQuickLookOpen(m_coordinator.quickLookPanel()->isVisible());
    return m_keys->handleKey(event);
}

bool SearchWindowFlow::resultsKeyDown(const QKeyEvent& event)
{
    return handleKey(event);
}

bool SearchWindowFlow::resultsFieldKeyDown(const QKeyEvent& event)
{
    return handleKey(event);
}

void SearchWindowFlow::showQuickLook(const Path& file, QWidget* anchor)
{
    Coordinator& c = m_coordinator;
    if (!m_quickLook || !QFileInfo::exists(file)) {
        hideQuickLook();
        return;
    }
    FloatingPanel* panel = c.quickLookPanel();
    QWidget* content = m_quickLook->show(panel->content(), file);
    if (content != panel->content()) {
        content->setFixedSize(QuickLookPreview::width, QuickLookPreview::height);
        panel->setContent(content);
    }
    const QRect frame = (anchor ? anchor : c.previewPanel())->frameGeometry();
    panel->move(QuickLookPlacement::origin(frame, QuickLookPlacement::bounds(frame)));
    panel->present();
    // The window's keys make it follow the focus from now on, whatever moves it.
    if (m_keys)
        m_keys->setQuickLookOpen(true);
}

void SearchWindowFlow::hideQuickLook()
{
    FloatingPanel* panel = m_coordinator.quickLookPanel();
    panel->hide();
    if (m_keys)
        m_keys->setQuickLookOpen(false);
    if (m_quickLook)
        m_quickLook->clear(panel->content());
}

} // namespace quorvane
