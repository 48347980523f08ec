#pragma once

#include "app/UndoableRun.h"

#include <QCoreApplication>
#include <QObject>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace quorvane {

class Application;
class Coordinator;

// The icon in the system tray, the application's permanent surface, with its menu.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    // With a coordinator, the menu offers to undo its last run.
    explicit TrayIcon(Application& application, Coordinator* coordinator = nullptr,
                      QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    QSystemTrayIcon* icon() const { return m_icon; }

    // What the application says once on standard error when the desktop has no tray.
    static QString noTrayNotice();
    // The run the menu offers to undo, by its title and its count, those it has; none without either.
    static std::optional<QString> lastRunLabel(const std::optional<UndoableRun>& run);

private:
    void followUndoableRun();

    Coordinator* m_coordinator;
    QMenu* m_menu;
    QAction* m_lastRun = nullptr;
    QAction* m_undo = nullptr;
    QSystemTrayIcon* m_icon;
};

} // namespace quorvane
