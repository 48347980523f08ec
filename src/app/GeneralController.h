#pragma once

#include "ui/foundation/LaunchAtLogin.h"
#include "ui/mainwindow/LanguageSetting.h"

#include <QObject>
#include <optional>

namespace quorvane {

namespace platform {
class LoginItem;
}

// What the General settings (and the onboarding's launch-at-login switch) hold beside the services
// they show: the launch-at-login state as last read from the desktop, whether the last change of it
// failed, and the language row's snapshot. Each property notifies only when its value changes.
// Main thread.
class GeneralController final : public QObject
{
    Q_OBJECT
public:
    // Launch at login reads `off` until the first refresh. `language`: none when the interface has
    // a single language.
    GeneralController(platform::LoginItem& loginItem, std::optional<LanguageSetting> language,
                      QObject* parent = nullptr);

    LaunchAtLogin launchAtLogin() const { return m_launchAtLogin; }
    bool couldNotChange() const { return m_couldNotChange; }
    const std::optional<LanguageSetting>& language() const { return m_language; }
    void setLanguage(const std::optional<LanguageSetting>& language);

    // Reads the desktop's state.
    void refreshLaunchAtLogin();
    // Registers or unregisters the application, notes whether that worked, then reads the state
    // again, so that the switch ends on what the desktop really does.
    void setLaunchAtLogin(bool on);

signals:
    void launchAtLoginChanged();
    void couldNotChangeChanged();
    void languageChanged();

private:
    platform::LoginItem& m_loginItem;
    LaunchAtLogin m_launchAtLogin = LaunchAtLogin::off;
    bool m_couldNotChange = false;
    std::optional<LanguageSetting> m_language;
};

} // namespace quorvane
