#pragma once

#include "intelligence/controller/ModelState.h"

#include <QCoreApplication>
#include <QIcon>
#include <QObject>
#include <optional>

class QSystemTrayIcon;

namespace quorvane {

class AppMenu;
class Application;
class Coordinator;
class Intelligence;
class Updates;
class UpdatePace;

// The icon in the system tray, the application's permanent surface, with its menu. The icon shows
// the understanding pack's download as a ring, in the colour of the panel's text. The ring moves by
// whole percents, at most four times a second: each icon is painted and sent to the panel.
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

    // How many times the icon has been painted and handed to the tray.
    int iconUpdates() const { return m_iconUpdates; }

private:
    // What the icon shows: the pack's state (a download's fraction in whole percents), the panel's
    // shade and the screen's scale.
    struct Shown
    {
        ModelState pack;
        bool darkPanel = false;
        qreal scale = 1;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    void packStateChanged();
    void showPackState();

    Intelligence* m_intelligence;
    QIcon m_applicationIcon;
    AppMenu* m_menu;
    QSystemTrayIcon* m_icon;
    UpdatePace* m_pace;
    std::optional<Shown> m_shown;
    int m_iconUpdates = 0;
    bool m_wasDownloading = false;
};

} // namespace quorvane
