#include "app/MainWindowScene.h"

#include "app/Coordinator.h"
#include "app/MainWindowModel.h"
#include "app/OpenWindowCount.h"
#include "app/RunSymbol.h"
#include "app/Updates.h"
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
    connect(&m_model, &MainWindowModel::tabChanged, this, [this] {
        if (m_window)
            m_window->setTab(m_model.tab());
    });
    connect(&m_coordinator, &Coordinator::historyChangesChanged, this, [this] {
        if (m_window)
            m_window->historyChanged();
    });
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
    history.undo = [this](std::int64_t runID, std::optional<int> count, bool restoringModified) {
        return m_coordinator.undo(runID, count, restoringModified);
    };
    history.symbolFor = [](const std::optional<QString>& title) { return symbolName(title); };
    MainWindow::Hooks hooks;
    hooks.select = [this](MainTab tab) { m_model.setTab(tab); };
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
