#pragma once

#include "platform/Shortcut.h"
#include "ui/foundation/LaunchAtLogin.h"
#include "ui/foundation/ModelProgress.h"
#include "ui/mainwindow/AdvancedSettings.h"
#include "ui/mainwindow/LanguageSetting.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <functional>
#include <optional>

class QAction;
class QMenu;

namespace quorvane {

class CapsuleButton;
class PlainButton;
class SettingRow;
class ShortcutRecorder;
class ToggleSwitch;

// The General tab's page: the title, a card of rows (the rosette's and the search's shortcuts,
// launch at login, the photos-and-sounds option, the language when the interface has several, the
// version and update check) and the advanced area (the two consents, folded behind "Réglages
// avancés"). Pure view: it shows the values it is given and reports each choice through its
// actions, called on the main thread from user actions only. Its own state: the last refusal of each
// recorder (shown in place of the row's text until that recorder records or starts again), whether
// the removal of the option is being confirmed, and whether the advanced area is open (kept by the
// owner through `onShowsAdvanced`).
class GeneralView final : public QScrollArea
{
    Q_OBJECT
public:
    struct Inputs
    {
        LaunchAtLogin launchAtLogin = LaunchAtLogin::off;
        bool couldNotChange = false;
        ModelProgress pack;
        qint64 packSize = 0;
        // The instruction sets this processor lacks for the models to run (by their usual names):
        // when there are some, the pack row says so, and offers no download.
        QStringList missingInstructions;
        platform::Shortcut shortcut;
        std::optional<QString> shortcutError;
        platform::Shortcut searchShortcut;
        std::optional<QString> searchShortcutError;
        std::optional<LanguageSetting> language; // none: no language row
        QString version;
        bool offersUpdateCheck = false; // updates are configured: the check button shows
        bool canCheckForUpdates = false;
        AdvancedSettings advanced;

        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

    struct Actions
    {
        std::function<void(bool)> onLaunchAtLoginChange = [](bool) {};
        std::function<void()> onOpenSystemSettings = [] {};
        std::function<void()> onDownloadPack = [] {};
        std::function<void()> onRemovePack = [] {};
        std::function<void(const platform::Shortcut&)> onShortcut = [](const platform::Shortcut&) {};
        // A recorder starts (true) or stops (false) listening.
        std::function<void(bool)> onShortcutRecording = [](bool) {};
        std::function<void(const platform::Shortcut&)> onSearchShortcut = [](const platform::Shortcut&) {};
        // A language, or none to follow the computer.
        std::function<void(const std::optional<QString>&)> onLanguage = [](const std::optional<QString>&) {};
        std::function<void()> onRelaunch = [] {};
        std::function<void()> onCheckForUpdates = [] {};
        std::function<void(const AdvancedSettings&)> onAdvanced = [](const AdvancedSettings&) {};
        std::function<void()> onPrivacy = [] {};
        std::function<void(bool)> onShowsAdvanced = [](bool) {};
    };

    GeneralView(const Inputs& inputs, Actions actions, bool showsAdvanced, QWidget* parent = nullptr);
    ~GeneralView() override;

    // Shows new values; the rows stay in place (a recording under way goes on).
    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return m_inputs; }
    bool showsAdvanced() const { return m_showsAdvanced; }
    void setShowsAdvanced(bool shows);

    // The parts, for the owner's tests.
    ShortcutRecorder* recorder() const { return m_recorder; }
    ShortcutRecorder* searchRecorder() const { return m_searchRecorder; }
    SettingRow* shortcutRow() const { return m_shortcutRow; }
    SettingRow* searchShortcutRow() const { return m_searchShortcutRow; }
    SettingRow* launchAtLoginRow() const { return m_launchRow; }
    SettingRow* packRow() const { return m_packRow; }
    SettingRow* languageRow() const { return m_languageRow; }
    SettingRow* updatesRow() const { return m_updatesRow; }
    ToggleSwitch* launchAtLoginSwitch() const { return m_launchSwitch; }
    CapsuleButton* openSystemSettingsButton() const { return m_openSettings; }
    CapsuleButton* packButton() const { return m_packButton; }
    CapsuleButton* relaunchButton() const { return m_relaunch; }
    CapsuleButton* languageButton() const { return m_languageButton; }
    QMenu* languageMenu() const { return m_languageMenu; }
    CapsuleButton* updateButton() const { return m_updateButton; }
    PlainButton* advancedHeader() const { return m_advancedHeader; }
    QWidget* advancedArea() const { return m_advancedArea; }
    ToggleSwitch* usageSwitch() const { return m_usageSwitch; }
    ToggleSwitch* errorReportsSwitch() const { return m_errorReportsSwitch; }
    CapsuleButton* privacyButton() const { return m_privacy; }
    // The removal confirmation while it shows.
    QMessageBox* removalDialog() const { return m_removalDialog; }
    // The number of separators the card shows.
    int separatorCount() const;

    // The sentences the view writes itself.
    static QString updatesText(const QString& version, bool offersUpdateCheck);
    static QString removalMessage(qint64 packSize);
    // The pack row's button for a state; none while it downloads or is verified.
    static std::optional<QString> packButtonTitle(const ModelProgress& pack);

private:
    void build();
    // A recorder whose refusals go to `rejection` and whose records to the action `record`.
    ShortcutRecorder* makeRecorder(const platform::Shortcut& shortcut,
                                   std::optional<platform::Shortcut::Rejection> GeneralView::*rejection,
                                   std::function<void(const platform::Shortcut&)> Actions::*record);
    void refresh();
    void refreshShortcutRows();
    void refreshLanguage();
    void confirmRemoval();

    Inputs m_inputs;
    Actions m_actions;
    bool m_showsAdvanced;
    std::optional<platform::Shortcut::Rejection> m_rejection;
    std::optional<platform::Shortcut::Rejection> m_searchRejection;

    ShortcutRecorder* m_recorder = nullptr;
    ShortcutRecorder* m_searchRecorder = nullptr;
    SettingRow* m_shortcutRow = nullptr;
    SettingRow* m_searchShortcutRow = nullptr;
    SettingRow* m_launchRow = nullptr;
    ToggleSwitch* m_launchSwitch = nullptr;
    CapsuleButton* m_openSettings = nullptr;
    SettingRow* m_packRow = nullptr;
    CapsuleButton* m_packButton = nullptr;
    QWidget* m_languageSeparator = nullptr;
    SettingRow* m_languageRow = nullptr;
    CapsuleButton* m_relaunch = nullptr;
    CapsuleButton* m_languageButton = nullptr;
    QMenu* m_languageMenu = nullptr;
    SettingRow* m_updatesRow = nullptr;
    CapsuleButton* m_updateButton = nullptr;
    PlainButton* m_advancedHeader = nullptr;
    QWidget* m_advancedArea = nullptr;
    ToggleSwitch* m_usageSwitch = nullptr;
    ToggleSwitch* m_errorReportsSwitch = nullptr;
    CapsuleButton* m_privacy = nullptr;
    QList<QWidget*> m_separators;
    QPointer<QMessageBox> m_removalDialog;
};

} // namespace quorvane
