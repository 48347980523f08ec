#pragma once

#include "ui/mainwindow/MainWindow.h"

#include <QObject>
#include <QPointer>

namespace quorvane {

class Coordinator;
class MainWindowModel;
class Updates;

// The main window of the application: built on demand with the tab the model names (never at
// launch unless asked), its History tab bound to the coordinator's journal, undo and history
// changes, its sidebar writing the model's tab. Each opening builds it afresh and counts it among the
// open windows; closing destroys it. On construction it hands the model the means to open it.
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

private:
    Coordinator& m_coordinator;
    MainWindowModel& m_model;
    Updates* m_updates;
    QPointer<MainWindow> m_window;
};

} // namespace quorvane
