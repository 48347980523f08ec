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
#include "ui/foundation/Wording.h"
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
const Shortcut ctrlAltJ{38, Shortcut::control | Shortcut::option, "J"};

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

    // `heldElsewhere`: the combinations other programs hold from the start.
    explicit Tab(const QList<Shortcut>& heldElsewhere = {})
    {
        for (const Shortcut& shortcut : heldElsewhere)
            keys.taken.insert({shortcut.keyCode, shortcut.modifiers.toInt()});
        roles.registerShortcuts();
        open();
    }
    // A new tab over the same roles, as choosing the General tab again builds one.
    void open()
    {
        tab.reset();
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
    ShortcutRecorder* recorder(ShortcutRole role) const
    {
        return role == ShortcutRole::rosace ? view()->recorder() : view()->searchRecorder();
    }
    SettingRow* row(ShortcutRole role) const
    {
        return role == ShortcutRole::rosace ? view()->shortcutRow() : view()->searchShortcutRow();
    }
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
    // Clicks the role's key cap and types the combination (the space bar or a letter).
    void record(ShortcutRole role, const Shortcut& shortcut)
    {
        recorder(role)->start();
        press(recorder(role), shortcut,
              shortcut.keyCode == KeyCode::space ? int(Qt::Key_Space)
                                                 : int(Qt::Key_A) + shortcut.key.at(0).unicode() - 'A');
    }
};

// One thing the user does on the tab, then the sentence under each shortcut (empty: the row's own
// hint, not in red).
struct Step
{
    enum class Act
    {
        record,              // a combination for the role
        recordNothing,       // the role's key cap clicked, then Escape
        switchTabs,          // another tab, then the General tab again
        leaveWhileRecording, // another tab while the role's key cap listens
        freeKeys,            // the other programs give their combinations up
    };
    Act act;
    ShortcutRole role = ShortcutRole::rosace;
    Shortcut shortcut;
    QString rosaceLine;
    QString searchLine;
};

QString usedByRosace(const QString& shortcut)
{
    return shortcut + " ouvre déjà la rosace. Choisis-en un autre.";
}

QString usedBySearch(const QString& shortcut)
{
    return shortcut + " ouvre déjà « Chercher des fichiers ». Choisis-en un autre.";
}

QString heldElsewhere(const QString& shortcut)
{
    return shortcut + " est déjà pris par une autre app. Choisis-en un autre.";
}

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

    // Each row says what is wrong with its key now: a refusal goes when the other role gives up
    // the combination refused, and "taken by another app" when the role's own key registers again;
    // while their cause lasts, neither goes with a recording that ends or a tab built again.
    void sentencesLastAsLongAsTheirCause_data()
    {
        using Act = Step::Act;
        const auto rosace = ShortcutRole::rosace;
        const auto search = ShortcutRole::search;
        const Shortcut ctrlAltSpace = Shortcut::defaultRosace();
        const Shortcut ctrlAltShiftSpace = Shortcut::defaultSearch();
        QTest::addColumn<QList<Shortcut>>("heldAtStart");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<Shortcut>>("heldAtEnd");

        QTest::newRow("the other role moves away")
            << QList<Shortcut>{}
            << QList<Step>{
                   {Act::record, rosace, ctrlAltK, {}, {}},
                   {Act::record, search, ctrlAltK, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::record, rosace, ctrlAltSpace, {}, {}},
               }
            << QList<Shortcut>{ctrlAltSpace, ctrlAltShiftSpace};
        QTest::newRow("the other role changes back")
            << QList<Shortcut>{}
            << QList<Step>{
                   {Act::record, search, ctrlAltK, {}, {}},
                   {Act::record, rosace, ctrlAltK, usedBySearch("Ctrl+Alt+K"), {}},
                   {Act::record, search, ctrlAltShiftSpace, {}, {}},
               }
            << QList<Shortcut>{ctrlAltSpace, ctrlAltShiftSpace};
        QTest::newRow("switching tabs")
            << QList<Shortcut>{}
            << QList<Step>{
                   {Act::record, rosace, ctrlAltK, {}, {}},
                   {Act::record, search, ctrlAltK, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::switchTabs, rosace, {}, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::leaveWhileRecording, rosace, {}, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::recordNothing, rosace, {}, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::record, rosace, Shortcut::fallbackRosace(), {}, {}},
                   {Act::switchTabs, rosace, {}, {}, {}},
               }
            << QList<Shortcut>{Shortcut::fallbackRosace(), ctrlAltShiftSpace};
        // The program's hold on Ctrl+Alt+J does not end when the rosette moves.
        QTest::newRow("another program's key, then the rosette's")
            << QList<Shortcut>{ctrlAltJ}
            << QList<Step>{
                   {Act::record, search, ctrlAltJ, {}, heldElsewhere("Ctrl+Alt+J")},
                   {Act::record, rosace, ctrlAltK, {}, heldElsewhere("Ctrl+Alt+J")},
                   {Act::record, search, ctrlAltK, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::record, rosace, ctrlAltSpace, {}, {}},
               }
            << QList<Shortcut>{ctrlAltSpace, ctrlAltShiftSpace};
        // The search has no key from the start: once the rosette moves, that is what its row
        // says again, until its key is free and registers at the end of a recording.
        QTest::newRow("a key refused by the desktop, then freed")
            << QList<Shortcut>{ctrlAltShiftSpace}
            << QList<Step>{
                   {Act::record, rosace, ctrlAltK, {}, heldElsewhere("Ctrl+Alt+Maj+Espace")},
                   {Act::record, search, ctrlAltK, {}, usedByRosace("Ctrl+Alt+K")},
                   {Act::record, rosace, ctrlAltSpace, {}, heldElsewhere("Ctrl+Alt+Maj+Espace")},
                   {Act::freeKeys, rosace, {}, {}, heldElsewhere("Ctrl+Alt+Maj+Espace")},
                   {Act::recordNothing, rosace, {}, {}, {}},
                   {Act::switchTabs, rosace, {}, {}, {}},
               }
            << QList<Shortcut>{ctrlAltSpace, ctrlAltShiftSpace};
    }

    void sentencesLastAsLongAsTheirCause()
    {
        QFETCH(QList<Shortcut>, heldAtStart);
        QFETCH(QList<Step>, steps);
        QFETCH(QList<Shortcut>, heldAtEnd);
        Tab t(heldAtStart);
        for (int i = 0; i < steps.size(); ++i) {
            const Step& step = steps.at(i);
            switch (step.act) {
            case Step::Act::record:
                t.record(step.role, step.shortcut);
                break;
            case Step::Act::recordNothing:
                t.recorder(step.role)->start();
                t.press(t.recorder(step.role), Shortcut{KeyCode::escape, {}, {}}, Qt::Key_Escape);
                break;
            case Step::Act::switchTabs:
                t.open();
                break;
            case Step::Act::leaveWhileRecording:
                t.recorder(step.role)->start();
                t.open();
                break;
            case Step::Act::freeKeys:
                t.keys.taken.clear();
                break;
            }
            QVERIFY2(!t.recorder(step.role)->isRecording(), qPrintable(QString::number(i)));
            for (const auto& [role, line, hint] :
                 {std::tuple(ShortcutRole::rosace, step.rosaceLine, Wording::rosaceShortcutHint()),
                  std::tuple(ShortcutRole::search, step.searchLine, Wording::searchShortcutHint())}) {
                const QString at = QStringLiteral("step %1, %2")
                                       .arg(i)
                                       .arg(role == ShortcutRole::rosace ? "rosace" : "search");
                QVERIFY2(t.row(role)->description() == (line.isEmpty() ? hint : line),
                         qPrintable(at + ": " + t.row(role)->description()));
                QVERIFY2(t.row(role)->isError() == !line.isEmpty(), qPrintable(at));
            }
        }
        // Each role holds its own key (the rosette's first), and nothing else is held.
        QCOMPARE(t.roles.shortcut(ShortcutRole::rosace), heldAtEnd.at(0));
        QCOMPARE(t.roles.shortcut(ShortcutRole::search), heldAtEnd.at(1));
        QCOMPARE(t.keys.held.size(), heldAtEnd.size());
        for (const Shortcut& shortcut : heldAtEnd)
            QVERIFY(t.holds(shortcut));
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
