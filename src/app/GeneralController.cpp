#include "app/GeneralController.h"

#include "platform/LoginItem.h"

namespace quorvane {

GeneralController::GeneralController(platform::LoginItem& loginItem, std::optional<LanguageSetting> language,
                                     QObject* parent)
    : QObject(parent)
    , m_loginItem(loginItem)
    , m_language(std::move(language))
{
}

void GeneralController::setLanguage(const std::optional<LanguageSetting>& language)
{
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged();
}

void GeneralController::refreshLaunchAtLogin()
{
    LaunchAtLogin state = LaunchAtLogin::off;
    switch (m_loginItem.status()) {
    case platform::LoginItem::Status::enabled:
        state = LaunchAtLogin::on;
        break;
    case platform::LoginItem::Status::requiresApproval:
        state = LaunchAtLogin::needsApproval;
        break;
    case platform::LoginItem::Status::notRegistered:
        break;
    }
    if (state == m_launchAtLogin)
        return;
    m_launchAtLogin = state;
    emit launchAtLoginChanged();
}

void GeneralController::setLaunchAtLogin(bool on)
{
    const bool failed = (on ? m_loginItem.registerItem() : m_loginItem.unregisterItem()).has_value();
    if (failed != m_couldNotChange) {
        m_couldNotChange = failed;
        emit couldNotChangeChanged();
    }
    refreshLaunchAtLogin();
}

} // namespace quorvane
