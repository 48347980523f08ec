#pragma once

#include <QCoreApplication>
#include <QObject>

class QMenu;
class QSystemTrayIcon;

namespace quorvane {

class Application;

// The icon in the system tray, the application's permanent surface, with its menu.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(Application& application, QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    QSystemTrayIcon* icon() const { return m_icon; }

    // What the application says once on standard error when the desktop has no tray.
    static QString noTrayNotice();

private:
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
};

} // namespace quorvane
