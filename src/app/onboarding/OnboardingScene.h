#pragma once

#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingWindow.h"
#include "platform/FileManagerIntegration.h"
#include "ui/mainwindow/LanguageSetting.h"

#include <QObject>
#include <memory>
#include <optional>

class QSettings;

namespace quorvane {

class Coordinator;
class Intelligence;
class Statistics;
namespace platform {
class LoginItem;
}

// The first-run window in the application: the onboarding model wired to the coordinator (the
// rosette opened over the window, the context action, the global keys), the usage statistics, the
// user defaults and the shared count of open windows, and each window built with its sources.
class OnboardingScene final : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        QSettings* settings = nullptr;
        Statistics* statistics = nullptr;
        // The desktop's name (XDG_CURRENT_DESKTOP), for looking for the file manager again.
        QString currentDesktop;
        // The on-device models' controller, asked for once a window opens; none: no models.
        std::function<Intelligence*()> intelligence;
        // Launch at login; none: off and unchangeable.
        platform::LoginItem* loginItem = nullptr;
        // The language row given to each window's settings controller.
        std::function<std::optional<LanguageSetting>()> languageSetting;
    };

    OnboardingScene(Coordinator& coordinator, Services services, QObject* parent = nullptr);
    ~OnboardingScene() override;

    OnboardingModel& model() { return *m_model; }
    // Whether the user's file manager is one we know, as the desktop or xdg-mime says.
    static AutomationAccess fileManagerAccess(const QString& currentDesktop);

private:
    Coordinator& m_coordinator;
    Services m_services;
    std::unique_ptr<OnboardingModel> m_model;
};

} // namespace quorvane
