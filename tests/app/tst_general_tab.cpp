#include "FakeGlobalKeys.h"
#include "FakeLoginItem.h"
#include "RunShell.h"
#include "TempTree.h"
#include "app/GeneralController.h"
#include "app/GeneralTab.h"
#include "app/HotKeys.h"
#include "app/ShortcutRoles.h"
#include "app/UsageStatistics.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/ToggleSwitch.h"
#include "ui/mainwindow/SettingRow.h"

#include <QMenu>
#include <QSettings>
#include <QtTest>
#include <memory>

using namespace quorvane;
using platform::Shortcut;
using test::FakeGlobalKeys;
namespace KeyCode = platform::KeyCode;

namespace {

const Shortcut ctrlAltK{40, Shortcut::control | Shortcut::option, "K"};

// The tab over fake global keys, a fake login item and user defaults in a temporary folder.
struct Tab
{
    test::TempTree tree;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    FakeGlobalKeys keys;
    HotKeys hotKeys{keys, nullptr};
    ShortcutRoles roles{hotKeys, &settings};
    test::FakeLoginItem loginItem;
    test::RecordingAnalytics analytics;
    Statistics statistics{analytics};
    UsageStatistics usage{statistics, settings};
    QStringList opened;
    std::unique_ptr<GeneralTab> tab;

    Tab()
    {
        roles.registerShortcuts();
        GeneralServices services;
        services.shortcuts = &roles;
        services.loginItem = &loginItem;
        services.settings = &settings;
        services.statistics = &usage;
        services.runningLanguage = "fr";
        services.openUrl = [this](const QUrl& url) { opened << url.toString(); };
        tab = std::make_unique<GeneralTab>(services);
    }
    GeneralView* view() const { return tab->view(); }
    bool holds(const Shortcut& shortcut) const { return keys.isHeld(shortcut.keyCode, shortcut.modifiers); }
    void press(ShortcutRecorder* recorder, const Shortcut& shortcut, int qtKey)
    {
        Qt::KeyboardModifiers held;
        held.setFlag(Qt::ControlModifier, shortcut.modifiers.testFlag(Shortcut::control));
        held.setFlag(Qt::AltModifier, shortcut.modifiers.testFlag(Shortcut::option));
        held.setFlag(Qt::ShiftModifier, shortcut.modifiers.testFlag(Shortcut::shift));
        held.setFlag(Qt::MetaModifier, shortcut.modifiers.testFlag(Shortcut::command));
        recorder->handle(QKeyEvent(QEvent::KeyPress, qtKey, held,
                                   platform::KeyCodes::x11KeyCode(shortcut.keyCode).value_or(0), 0, 0));
    }
};

} // namespace

class TestGeneralTab : public QObject
{
    Q_OBJECT
private slots:
    // While a recorder listens, neither global key fires; a recording that ends with nothing gives
    // both back with their shortcuts.
    void recordingReleasesBothKeys()
    {
        Tab t;
        QVERIFY(t.holds(Shortcut::defaultRosace()));
        QVERIFY(t.holds(Shortcut::defaultSearch()));
        t.view()->searchRecorder()->start();
        QVERIFY(t.keys.held.isEmpty());
        t.view()->searchRecorder()->stop();
        QVERIFY(t.holds(Shortcut::defaultRosace()));
        QVERIFY(t.holds(Shortcut::defaultSearch()));
        // The tab going away in the middle of a recording gives them back too.
        t.view()->recorder()->start();
        t.tab.reset();
        QCOMPARE(t.keys.held.size(), 2);
    }

    // A new rosette combination: both keys come back, then the rosette's moves to the new one,
    // which is stored and shown.
    void recordingANewRosetteShortcut()
    {
        Tab t;
        t.view()->recorder()->start();
        t.press(t.view()->recorder(), ctrlAltK, Qt::Key_K);
        QVERIFY(t.holds(ctrlAltK));
        QVERIFY(!t.holds(Shortcut::defaultRosace()));
        QVERIFY(t.holds(Shortcut::defaultSearch()));
        QCOMPARE(t.roles.shortcut(ShortcutRole::rosace), ctrlAltK);
        QCOMPARE(ShortcutRoles::loadShortcut(ShortcutRole::rosace, &t.settings), ctrlAltK);
        QCOMPARE(t.view()->recorder()->shortcut(), ctrlAltK);
        QCOMPARE(t.view()->shortcutRow()->description(),
                 "Clique sur la touche pour en choisir un autre. Marche depuis n'importe quelle app.");
    }

    // Refusals after the recording: the search's own combination, and one another program holds.
    // The old rosette key stays held and the row says why, in red.
    void combinationsAlreadyTaken_data()
    {
        QTest::addColumn<Shortcut>("wanted");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<bool>("heldElsewhere");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("the search's")
            << Shortcut::defaultSearch() << int(Qt::Key_Space) << false
            << "Ctrl+Alt+Maj+Espace ouvre déjà « Chercher des fichiers ». Choisis-en un autre.";
        QTest::newRow("another program's")
            << ctrlAltK << int(Qt::Key_K) << true
            << "Ctrl+Alt+K est déjà pris par une autre app. Choisis-en un autre.";
    }

    void combinationsAlreadyTaken()
    {
        QFETCH(Shortcut, wanted);
        QFETCH(int, qtKey);
        QFETCH(bool, heldElsewhere);
        QFETCH(QString, sentence);
        Tab t;
        if (heldElsewhere)
            t.keys.taken.insert({wanted.keyCode, wanted.modifiers.toInt()});
        t.view()->recorder()->start();
        t.press(t.view()->recorder(), wanted, qtKey);
        QCOMPARE(t.roles.shortcut(ShortcutRole::rosace), Shortcut::defaultRosace());
        QVERIFY(t.holds(Shortcut::defaultRosace()));
        QVERIFY(t.holds(Shortcut::defaultSearch()));
        QCOMPARE(t.view()->shortcutRow()->description(), sentence);
        QVERIFY(t.view()->shortcutRow()->isError());
        // A refusal of the recorder itself takes the row's place; the next recording clears it.
        t.view()->recorder()->start();
        t.press(t.view()->recorder(), Shortcut{KeyCode::tab, {}, "Tab"}, Qt::Key_Tab);
        QCOMPARE(t.view()->shortcutRow()->description(),
                 "Cette touche sert déjà partout. Choisis-en une autre.");
        t.view()->recorder()->stop();
        t.view()->recorder()->start();
        QCOMPARE(t.view()->shortcutRow()->description(), sentence);
    }

    // The language menu writes the override and the row shows the pending choice at once; the
    // relaunch stays with the language of this process.
    void choosingALanguage()
    {
        Tab t;
        QMenu* menu = t.view()->languageMenu();
        QAction* english = menu->actions().last();
        QCOMPARE(english->text(), "English");
        english->trigger();
        QCOMPARE(t.settings.value("AppleLanguages").toStringList(), QStringList{"en"});
        QCOMPARE(t.tab->controller()->language()->chosen, "en");
        QCOMPARE(t.tab->controller()->language()->running, "fr");
        QCOMPARE(t.view()->languageRow()->description(),
                 "Quorvane passera en English au prochain lancement.");
        QVERIFY(t.view()->relaunchButton()->isVisibleTo(t.view()));
        t.view()->languageMenu()->actions().first()->trigger();
        QVERIFY(!t.settings.contains("AppleLanguages"));
        QVERIFY(!t.view()->relaunchButton()->isVisibleTo(t.view()));
    }

    // Launch at login is read when the tab shows; the consents are written at once; the open
    // advanced area is remembered; the privacy page opens in the interface's language.
    void launchConsentsAndPages()
    {
        Tab t;
        t.loginItem.state = platform::LoginItem::Status::enabled;
        QCOMPARE(t.tab->controller()->launchAtLogin(), LaunchAtLogin::off);
        t.tab->show();
        QCOMPARE(t.tab->controller()->launchAtLogin(), LaunchAtLogin::on);
        QVERIFY(t.view()->launchAtLoginSwitch()->isChecked());
        t.loginItem.nextFailure = platform::LoginItem::Failure::notRemoved;
        t.view()->launchAtLoginSwitch()->click();
        QCOMPARE(t.view()->launchAtLoginRow()->description(), "Le système n'a pas pu changer ce réglage.");

        QVERIFY(!t.view()->advancedArea()->isVisibleTo(t.view()));
        t.view()->advancedHeader()->click();
        QCOMPARE(t.settings.value(GeneralTab::showsAdvancedKey).toBool(), true);
        t.view()->usageSwitch()->click();
        QCOMPARE(t.settings.value(UsageStatistics::usageKey).toBool(), false);
        QCOMPARE(t.settings.value(UsageStatistics::errorReportsKey).toBool(), true);
        QVERIFY(!t.view()->usageSwitch()->isChecked());
        t.view()->privacyButton()->click();
        QCOMPARE(t.opened, QStringList{"https://quorvane.app/fr/privacy/"});

        Tab again;
        again.settings.setValue(GeneralTab::showsAdvancedKey, true);
        again.tab = std::make_unique<GeneralTab>([&again] {
            GeneralServices services;
            services.shortcuts = &again.roles;
            services.loginItem = &again.loginItem;
            services.settings = &again.settings;
            return services;
        }());
        QVERIFY(again.view()->advancedArea()->isVisibleTo(again.view()));
    }
};

QTEST_MAIN(TestGeneralTab)
#include "tst_general_tab.moc"
