#pragma once

#include "app/ActionsTab.h"
#include "app/GeneralServices.h"
#include "app/GeneralTab.h"
#include "ui/mainwindow/MainWindow.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace quorvane {

namespace platform {
class LoginItem;
}
class Coordinator;

class MainWindowModel;
class Updates;

// The main window of the application: built on demand with the tab the model names (never at
// launch unless asked), its History tab bound to the coordinator's journal, undo and history
// changes, its Actions tab to the coordinator's petal layout, its sidebar writing the model's tab.
// Each opening builds it afresh and counts it among the open windows; closing destroys it. On
// construction it hands the model the means to open it.
class MainWindowScene final : public QObject
{
    Q_OBJECT
public:
    MainWindowScene(Coordinator& coordinator, MainWindowModel& model, Updates* updates = nullptr,
                    QObject* parent = nullptr);
    ~MainWindowScene() override;

    // Opens the window, or brings it to the front.
    void open();
    // The window while it is open.
    MainWindow* window() const { return m_window; }
    // The General tab while it is shown.
    GeneralTab* generalTab() const { return m_generalTab; }
    // The Actions tab while it is shown.
    ActionsTab* actionsTab() const { return m_actionsTab; }
    // How the Actions tab's forms ask for a folder and an emoji (the desktop's by default).
    void setActionFormServices(ActionFormServices services) { m_actionForms = std::move(services); }

    // What the General tab works with beyond the coordinator's shortcuts and the updates: the
    // statistics consent, the user defaults, the relaunch, the option's state. What is left unset
    // gets a default: the user's autostart entry for this program, the catalogue's size for the
    // option, whose download goes out as the coordinator's request.
    void setGeneralServices(GeneralServices services);

private:
    Coordinator& m_coordinator;
    MainWindowModel& m_model;
    Updates* m_updates;
    QPointer<MainWindow> m_window;
    GeneralServices m_general;
    std::unique_ptr<platform::LoginItem> m_loginItem;
    QPointer<GeneralTab> m_generalTab;
    ActionFormServices m_actionForms;
    QPointer<ActionsTab> m_actionsTab;
};

} // namespace quorvane
