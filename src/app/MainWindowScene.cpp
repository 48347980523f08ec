#include "app/MainWindowScene.h"

#include "app/Coordinator.h"
#include "app/GeneralTab.h"
#include "app/MainWindowModel.h"
#include "app/OpenWindowCount.h"
#include "app/RunSymbol.h"
#include "app/ShortcutRoles.h"
#include "app/Updates.h"
#include "intelligence/models/ModelFile.h"
#include "platform/AutostartLoginItem.h"
#include "ui/mainwindow/MainWindow.h"

#include <QTimer>

namespace quorvane {

MainWindowScene::MainWindowScene(Coordinator& coordinator, MainWindowModel& model, Updates* updates,
                                 QObject* parent)
    : QObject(parent)
    , m_coordinator(coordinator)
    , m_model(model)
    , m_updates(updates)
{
    m_model.setOpen(OpenMainWindow{[this] { open(); }});
    setGeneralServices({});
    connect(&m_model, &MainWindowModel::tabChanged, this, [this] {
        if (m_window)
            m_window->setTab(m_model.tab());
    });
    connect(&m_coordinator, &Coordinator::historyChangesChanged, this, [this] {
        if (m_window)
            m_window->historyChanged();
    });
}

void MainWindowScene::setGeneralServices(GeneralServices services)
{
    if (!services.shortcuts)
        services.shortcuts = m_coordinator.shortcutRoles();
    if (!services.updates)
        services.updates = m_updates;
    if (!services.loginItem) {
        if (!m_loginItem)
            m_loginItem = std::make_unique<platform::AutostartLoginItem>(
                platform::AutostartLoginItem::userConfigFolder(), QCoreApplication::applicationFilePath());
        services.loginItem = m_loginItem.get();
    }
    if (!services.packSize)
        services.packSize = [] {
            qint64 size = 0;
            for (const ModelFile& file : ModelFile::pack())
                size += file.size;
            return size;
        };
    if (!services.downloadPack)
        services.downloadPack = [this] { emit m_coordinator.packDownloadRequested(); };
    m_general = std::move(services);
}

MainWindowScene::~MainWindowScene()
{
    m_model.setOpen(std::nullopt);
    delete m_window;
}

void MainWindowScene::open()
{
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return;
    }
    HistoryServices history;
    history.executor = [this] { return m_coordinator.executor(); };
    history.isUndoing = [this] { return m_coordinator.isUndoing(); };
    history.undo = [this](std::int64_t runID, bool restoringModified) {
        return m_coordinator.undo(runID, restoringModified);
    };
    history.symbolFor = [](const std::optional<QString>& title) { return symbolName(title); };
    MainWindow::Hooks hooks;
    hooks.select = [this](MainTab tab) { m_model.setTab(tab); };
    hooks.otherTab = [this](MainTab tab, QWidget* column) -> QWidget* {
        if (tab == MainTab::actions) {
            m_actionsTab = new ActionsTab(m_coordinator, m_model, m_actionForms, column);
            return m_actionsTab;
        }
        if (tab != MainTab::general)
            return nullptr;
        m_generalTab = new GeneralTab(m_general, column);
        return m_generalTab;
    };
    hooks.appeared = [this] {
        if (m_updates)
            QTimer::singleShot(0, m_updates, &Updates::offerWaitingUpdateIfIdle);
        OpenWindowCount::windowOpened();
    };
    hooks.disappeared = [this] {
        OpenWindowCount::windowClosed();
        if (m_window)
            m_window->deleteLater();
    };
    m_window = new MainWindow(m_model.tab(), std::move(history), std::move(hooks));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace quorvane
