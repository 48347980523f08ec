#pragma once

#include <QCoreApplication>
#include <QIcon>
#include <QObject>

class QSystemTrayIcon;

namespace quorvane {

class AppMenu;
class Application;
class Coordinator;
class Intelligence;
class Updates;

// The icon in the system tray, the application's permanent surface, with its menu. The icon shows
// the understanding pack's download as a ring, in the colour of the panel's text.
class TrayIcon final : public QObject
{
    Q_OBJECT
public:
    // Without a coordinator, the models' controller or the updates, the menu leaves out what they
    // would offer.
    explicit TrayIcon(Application& application, Coordinator* coordinator = nullptr,
                      Intelligence* intelligence = nullptr, Updates* updates = nullptr,
                      QObject* parent = nullptr);
    ~TrayIcon() override;

    void show();
    QSystemTrayIcon* icon() const { return m_icon; }
    AppMenu* menu() const { return m_menu; }

    // What the application says once on standard error when the desktop has no tray.
    static QString noTrayNotice();

private:
    void showPackState();

    Intelligence* m_intelligence;
    QIcon m_applicationIcon;
    AppMenu* m_menu;
    QSystemTrayIcon* m_icon;
};

} // namespace quorvane
