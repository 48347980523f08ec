/*
 * Follows one combination from the recorder to ShortcutRoles, the settings and back to a fired
 * key, with key events that come from outside the process. The tab and the roles share one set of
 * registered keys, given up while the recorder listens and taken again once it accepts a
 * combination. The roles register before the tab is built, and the window must be active before
 * anything is typed.
 */
#include "FakeLoginItem.h"
#include "TempTree.h"
#include "app/GeneralTab.h"
#include "app/HotKeys.h"
#include "app/ShortcutRoles.h"
#include "platform/x11/X11GlobalKeys.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/mainwindow/SettingRow.h"

#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using platform::Shortcut;

// The General tab on an X server that openbox manages (scripts/with-x11-desktop.sh), over the real
// global keys: a new rosette shortcut recorded from keys that xdotool types, then fired the same way.

namespace {

// Waits up to 10 seconds for xdotool and returns false if it cannot start, hangs, crashes or exits
// with an error. True does not mean the application has handled the key: that takes the event
// loop, so checks that depend on it use QTRY_COMPARE.
bool press(const QString& keys)
{
    QProcess process;
    process.start("xdotool", {"key", keys});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestGeneralTabX11 : public QObject
{
    Q_OBJECT
private slots:
    void recordThenFire()
    {
        test::TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        platform::X11GlobalKeys keys;
        platform::X11KeyboardLayout layout;
        HotKeys hotKeys(keys, &layout);
        ShortcutRoles roles(hotKeys, &settings);
        roles.registerShortcuts();
        QVERIFY(roles.registration(ShortcutRole::rosace));
        test::FakeLoginItem loginItem;
        GeneralServices services;
        services.shortcuts = &roles;
        services.loginItem = &loginItem;
        services.settings = &settings;
        GeneralTab tab(services);
        tab.resize(720, 640);
        tab.show();
        tab.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tab));
        QSignalSpy activated(&roles, &ShortcutRoles::activated);

        ShortcutRecorder* recorder = tab.view()->recorder();
        QTest::mouseClick(recorder, Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        // With its key still registered, a combination in use would fire its action instead of
        // reaching the recorder.
        QVERIFY(!roles.registration(ShortcutRole::rosace));
        QVERIFY(!roles.registration(ShortcutRole::search));

        // Typed into the window while it listens: a refusal first, then the new combination.
        QVERIFY(press("super+k"));
        QTRY_COMPARE(tab.view()->shortcutRow()->description(),
                     "Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.");
        QVERIFY(recorder->isRecording());
        QVERIFY(press("ctrl+alt+k"));
        const Shortcut ctrlAltK{40, Shortcut::control | Shortcut::option, "K"};
        QTRY_COMPARE(roles.shortcut(ShortcutRole::rosace), ctrlAltK);
        QVERIFY(!recorder->isRecording());
        QVERIFY(roles.registration(ShortcutRole::search));
        QCOMPARE(recorder->shortcut().displayString(), "Ctrl+Alt+K");
        QCOMPARE(ShortcutRoles::loadShortcut(ShortcutRole::rosace, &settings), ctrlAltK);
        // The spy has counted since before the recording, so the press that chose Ctrl+Alt+K did
        // not fire it as well.
        QCOMPARE(activated.size(), 0);

        // The new key opens the rosette from anywhere; the old one no longer does.
        QVERIFY(press("ctrl+alt+k"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).value<ShortcutRole>(), ShortcutRole::rosace);
        // The old key goes before the search's: had it still fired, entry 1 would be the rosette's
        // and the last check would fail.
        QVERIFY(press("ctrl+alt+space"));
        QVERIFY(press("ctrl+alt+shift+space"));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.at(1).at(0).value<ShortcutRole>(), ShortcutRole::search);
    }
};

QTEST_MAIN(TestGeneralTabX11)
#include "tst_general_tab_x11.moc"
