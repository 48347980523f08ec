#include "app/GeneralTab.h"

#include "app/GeneralController.h"
#include "app/InterfaceLanguage.h"
#include "app/ShortcutRoles.h"
#include "app/Updates.h"
#include "app/UsageStatistics.h"
#include "app/WebPages.h"
#include "ui/foundation/Translations.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QSettings>
#include <QVBoxLayout>

namespace quorvane {

const QString GeneralTab::showsAdvancedKey = QStringLiteral("general.showsAdvanced");

namespace {

std::optional<LanguageSetting> languageSetting(const GeneralServices& services)
{
    const QString running =
        services.runningLanguage.isEmpty() ? Translations::running() : services.runningLanguage;
    return InterfaceLanguage::currentLanguageSetting(services.settings, running);
}

} // namespace

GeneralTab::GeneralTab(GeneralServices services, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_controller(new GeneralController(*m_services.loginItem, languageSetting(m_services), this))
{
    if (m_services.statistics) {
        const Statistics::Consent consent = m_services.statistics->consent();
        m_advanced = AdvancedSettings{consent.usage, consent.errorReports};
    }
    GeneralView::Actions actions;
    actions.onLaunchAtLoginChange = [this](bool on) { m_controller->setLaunchAtLogin(on); };
    // No Linux desktop holds a login item back for approval: there is no pane to open.
    actions.onOpenSystemSettings = [] {};
    actions.onDownloadPack = [this] {
        if (m_services.downloadPack)
            m_services.downloadPack();
    };
    actions.onRemovePack = [this] {
        if (m_services.removePack)
            m_services.removePack();
    };
    actions.onShortcut = [this](const platform::Shortcut& shortcut) {
        m_services.shortcuts->setShortcut(shortcut, ShortcutRole::rosace);
    };
    actions.onShortcutRecording = [this](bool recording) { shortcutRecordingChanged(recording); };
    actions.onSearchShortcut = [this](const platform::Shortcut& shortcut) {
        m_services.shortcuts->setShortcut(shortcut, ShortcutRole::search);
    };
    actions.onLanguage = [this](const std::optional<QString>& language) { chooseLanguage(language); };
    actions.onRelaunch = [this] {
        if (m_services.relaunch)
            m_services.relaunch();
    };
    actions.onCheckForUpdates = [this] {
        // The controller that exists when the button is pressed, if any.
        if (m_services.updates && m_services.updates->controller())
            m_services.updates->controller()->checkForUpdates();
    };
    actions.onAdvanced = [this](const AdvancedSettings& advanced) { changeAdvanced(advanced); };
    actions.onPrivacy = [this] {
        const QUrl page = WebPages::webPageURL(QStringLiteral("privacy/"));
        if (m_services.openUrl)
            m_services.openUrl(page);
        else
            QDesktopServices::openUrl(page);
    };
    actions.onShowsAdvanced = [this](bool shows) {
        if (m_services.settings)
            m_services.settings->setValue(showsAdvancedKey, shows);
    };
    const bool showsAdvanced =
        m_services.settings && m_services.settings->value(showsAdvancedKey, false).toBool();
    m_view = new GeneralView(inputs(), std::move(actions), showsAdvanced, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);

    for (auto signal : {&GeneralController::launchAtLoginChanged, &GeneralController::couldNotChangeChanged,
                        &GeneralController::languageChanged})
        connect(m_controller, signal, this, &GeneralTab::present);
    connect(m_services.shortcuts, &ShortcutRoles::shortcutChanged, this, &GeneralTab::present);
    connect(m_services.shortcuts, &ShortcutRoles::shortcutErrorChanged, this, &GeneralTab::present);
    if (m_services.updates) {
        connect(m_services.updates, &Updates::controllerChanged, this, &GeneralTab::present);
        connect(m_services.updates, &Updates::canCheckChanged, this, &GeneralTab::present);
    }
    if (m_services.watchPack)
        m_services.watchPack(this, [this] { packChanged(); });
    // A change made in the desktop's settings shows as soon as the user comes back.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_controller->refreshLaunchAtLogin();
    });
}

GeneralTab::~GeneralTab()
{
    // The view goes first, while what its actions reach still exists: a recording under way ends
    // and gives the global keys back.
    delete m_view;
}

GeneralView::Inputs GeneralTab::inputs() const
{
    GeneralView::Inputs in;
    in.launchAtLogin = m_controller->launchAtLogin();
    in.couldNotChange = m_controller->couldNotChange();
    in.pack = m_services.packState ? m_services.packState() : ModelProgress::missing();
    in.packSize = m_services.packSize ? m_services.packSize() : 0;
    if (m_services.missingInstructions)
        in.missingInstructions = m_services.missingInstructions();
    in.shortcut = m_services.shortcuts->shortcut(ShortcutRole::rosace);
    in.shortcutError = m_services.shortcuts->shortcutError(ShortcutRole::rosace);
    in.searchShortcut = m_services.shortcuts->shortcut(ShortcutRole::search);
    in.searchShortcutError = m_services.shortcuts->shortcutError(ShortcutRole::search);
    in.language = m_controller->language();
    in.version = WebPages::versionString();
    in.offersUpdateCheck = m_services.updates && m_services.updates->controller();
    in.canCheckForUpdates = m_services.updates && m_services.updates->canCheck();
    in.advanced = m_advanced;
    return in;
}

void GeneralTab::packChanged()
{
    present();
}

void GeneralTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_controller->refreshLaunchAtLogin();
}

void GeneralTab::present()
{
    m_view->setInputs(inputs());
}

void GeneralTab::shortcutRecordingChanged(bool recording)
{
    ShortcutRoles& roles = *m_services.shortcuts;
    if (recording) {
        roles.unregisterShortcut(ShortcutRole::rosace);
        roles.unregisterShortcut(ShortcutRole::search);
        return;
    }
    for (const ShortcutRole role : {ShortcutRole::rosace, ShortcutRole::search})
        if (!roles.registration(role))
            roles.registerShortcut(roles.shortcut(role), role);
}

void GeneralTab::chooseLanguage(const std::optional<QString>& language)
{
    if (m_services.settings)
        InterfaceLanguage::applyLanguageOverride(*m_services.settings, language);
    m_controller->setLanguage(languageSetting(m_services));
}

void GeneralTab::changeAdvanced(const AdvancedSettings& advanced)
{
    m_advanced = advanced;
    if (m_services.statistics)
        m_services.statistics->setConsent(
            Statistics::Consent{advanced.usageStatistics, advanced.errorReports});
    present();
}

} // namespace quorvane
