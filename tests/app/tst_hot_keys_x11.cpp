#include "OptionalPrinting.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/GlobalKeyBackends.h"
#include "app/HotKeys.h"
#include "app/ShortcutRoles.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "platform/x11/X11GlobalKeys.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11PanelWindows.h"

#include <QAbstractNativeEventFilter>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <xcb/xcb.h>

using namespace quorvane;
using platform::Shortcut;
namespace KeyCode = platform::KeyCode;

// Real grabs on an X server that openbox manages (scripts/with-x11-desktop.sh): keys sent with
// xdotool, another client's windows, and a second X connection that checks what the server lets
// other programs have.

namespace {

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool press(const QString& keys)
{
    return run("xdotool", {"key", keys});
}

// Whether another X client could take a key without modifiers, as nobody holds it.
bool anotherClientCanGrab(quint8 keycode)
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 0, root, 0, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool grabbed = error == nullptr;
    free(error);
    xcb_disconnect(other);
    return grabbed;
}

// A held key repeated at 50 a second after a tenth of a second, on the test's own X server, for as
// long as it lives; then the server's own pace again.
struct ShortRepeatDelay
{
    const bool set = run("xset", {"r", "rate", "100", "50"});
    ~ShortRepeatDelay() { run("xset", {"r", "rate"}); }
};

// The presses of one key the X server reports on the root window, counted before the filters
// installed earlier read them: how often a held key came again.
class RootPresses final : public QAbstractNativeEventFilter
{
public:
    explicit RootPresses(quint32 keycode)
        : m_keycode(keycode)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~RootPresses() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    int count() const { return m_count; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* key = static_cast<const xcb_key_press_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (key->response_type & 0x7f) == XCB_KEY_PRESS &&
            key->detail == m_keycode)
            ++m_count;
        return false;
    }

private:
    quint32 m_keycode;
    int m_count = 0;
};

// Both roles over the real X11 backend and user defaults in a temporary folder.
struct Roles
{
    test::TempTree tree;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    platform::X11GlobalKeys keys;
    platform::X11KeyboardLayout layout;
    HotKeys hotKeys{keys, &layout};
    std::unique_ptr<ShortcutRoles> roles;

    ShortcutRoles& load()
    {
        roles = std::make_unique<ShortcutRoles>(hotKeys, &settings);
        return *roles;
    }
};

} // namespace

class TestHotKeysX11 : public QObject
{
    Q_OBJECT
private slots:
    void realKeysFire()
    {
        Roles shell;
        QVERIFY(shell.keys.capabilities().reportsTaken);
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        QCOMPARE(roles.shortcutError(ShortcutRole::rosace), std::nullopt);
        QCOMPARE(roles.shortcutError(ShortcutRole::search), std::nullopt);
        QSignalSpy activated(&roles, &ShortcutRoles::activated);

        QVERIFY(press("ctrl+alt+space"));
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).value<ShortcutRole>(), ShortcutRole::rosace);
        QVERIFY(press("ctrl+alt+shift+space"));
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.at(1).at(0).value<ShortcutRole>(), ShortcutRole::search);

        // With Num Lock and Caps Lock on, the same keys.
        QVERIFY(press("Num_Lock"));
        QVERIFY(press("Caps_Lock"));
        QVERIFY(press("ctrl+alt+space"));
        QVERIFY(press("Num_Lock"));
        QVERIFY(press("Caps_Lock"));
        QTRY_COMPARE(activated.size(), 3);

        // Given back: the keys reach nothing more, and the server lets others have them.
        roles.unregisterShortcut(ShortcutRole::rosace);
        QVERIFY(press("ctrl+alt+space"));
        QTest::qWait(300);
        QCOMPARE(activated.size(), 3);
    }

    // Openbox holds Alt+Space (its window menu): a rosette stored there falls back to the default.
    void keyTheWindowManagerHolds()
    {
        Roles shell;
        const Shortcut altSpace{KeyCode::space, Shortcut::option, "Espace"};
        QCOMPARE(shell.keys.grab(1000, altSpace.keyCode, altSpace.modifiers, {}),
                 platform::GlobalKeys::Outcome::taken);
        shell.settings.setValue("raccourci", QJsonDocument(altSpace.toJson()).toJson(QJsonDocument::Compact));
        ShortcutRoles& roles = shell.load();
        roles.registerShortcuts();
        QCOMPARE(roles.shortcut(ShortcutRole::rosace), Shortcut::defaultRosace());
        QCOMPARE(*roles.shortcutError(ShortcutRole::rosace),
                 "Alt+Espace est déjà pris par une autre app : Quorvane utilise Ctrl+Alt+Espace. Tu peux en "
                 "choisir un autre.");
        QSignalSpy activated(&roles, &ShortcutRoles::activated);
        QVERIFY(press("ctrl+alt+space"));
        QTRY_COMPARE(activated.size(), 1);
    }

    void keyAnotherClientHolds()
    {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        // Ctrl+Alt+K, with Num Lock only: one variant is enough to refuse the combination.
        const quint8 k = 45;
        xcb_generic_error_t* error = xcb_request_check(
            other,
            xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2, k,
                                 XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        QVERIFY(!error);
        Roles shell;
        QCOMPARE(shell.keys.grab(1, 40, Shortcut::control | Shortcut::option, {}),
                 platform::GlobalKeys::Outcome::taken);
        // Our refused variants are given back; once the other client lets go, the keys are ours. The
        // release is checked, not left to the server's handling of a closed connection, which comes
        // whenever the server gets to it.
        xcb_generic_error_t* released = xcb_request_check(
            other,
            xcb_ungrab_key_checked(other, k, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2));
        QVERIFY(!released);
        xcb_disconnect(other);
        QCOMPARE(shell.keys.grab(2, 40, Shortcut::control | Shortcut::option, {}),
                 platform::GlobalKeys::Outcome::grabbed);
        // Our own key twice is refused too.
        QCOMPARE(shell.keys.grab(3, 40, Shortcut::control | Shortcut::option, {}),
                 platform::GlobalKeys::Outcome::taken);
    }

    // The key that types "z" follows the layout in use.
    void layoutOfTheUndoKey()
    {
        Roles shell;
        QVERIFY(run("setxkbmap", {"fr"}));
        QCOMPARE(shell.hotKeys.keyCode("z"), 13);
        QCOMPARE(shell.layout.typedCharacters().value(0), "q");
        QVERIFY(run("setxkbmap", {"us"}));
        QCOMPARE(shell.hotKeys.keyCode("z"), KeyCode::z);
        QCOMPARE(shell.layout.typedCharacters().value(KeyCode::r), "r");
    }

    // Escape held for a run goes as soon as a window of another program becomes active.
    void anotherApplicationTakesEscape()
    {
        test::TempTree tree;
        QSettings settings(tree.path("quorvane.conf"), QSettings::IniFormat);
        GlobalKeyBackends globalKeys(platform::BackendChoice::HotKeys::x11Grab);
        ShellBackends backends;
        backends.settings = &settings;
        backends.journalPath = tree.path("journal.sqlite");
        globalKeys.fill(backends);
        Coordinator coordinator(backends);
        coordinator.start();
        int stopped = 0;
        coordinator.registerStopHotKey([&] { ++stopped; });
        QVERIFY(coordinator.hasStopHotKey());
        QVERIFY(!anotherClientCanGrab(9));
        QVERIFY(press("Escape"));
        QTRY_COMPARE(stopped, 1);

        QProcess other;
        other.start("xmessage", {"-name", "autre", "Une autre application"});
        QVERIFY(other.waitForStarted());
        QVERIFY(run("xdotool", {"search", "--sync", "--classname", "autre", "windowactivate", "--sync"}));
        QTRY_VERIFY(!coordinator.hasStopHotKey());
        QVERIFY(anotherClientCanGrab(9));
        // The rosette's key stays.
        QVERIFY(coordinator.shortcutRoles()->registration(ShortcutRole::rosace));
        other.kill();
        other.waitForFinished();
    }

    // A global key held down while its action runs: the keyboard, held from the press for the
    // window the action might open, is let go once the action is done, and with it the key's own
    // grab, so that its release goes to the window that has the keyboard. The key still fires at
    // its next press (the result toast's Ctrl+Z, pressed again for the next run).
    void keyReleasedElsewhereFiresAgain()
    {
        // The window the person works in, which has the keyboard.
        QProcess other;
        other.start("xmessage", {"-name", "travail", "La fenêtre de travail"});
        QVERIFY(other.waitForStarted());
        QVERIFY(run("xdotool", {"search", "--sync", "--classname", "travail", "windowactivate", "--sync"}));
        platform::X11PanelWindows panels;
        platform::X11GlobalKeys keys;
        keys.setHandOver(&panels);
        QSignalSpy activated(&keys, &platform::GlobalKeys::activated);
        QCOMPARE(keys.grab(1, KeyCode::z, Shortcut::control, {}), platform::GlobalKeys::Outcome::grabbed);
        for (int press = 1; press <= 3; ++press) {
            QVERIFY(run("xdotool", {"keydown", "ctrl+z"}));
            QTRY_COMPARE(activated.size(), press);
            QTest::qWait(200);
            QVERIFY(run("xdotool", {"keyup", "ctrl+z"}));
            QTest::qWait(200);
        }
        keys.release(1);
        other.kill();
        other.waitForFinished();
    }

    void heldKeyFiresOnce_data()
    {
        QTest::addColumn<bool>("handOver");
        QTest::newRow("the grab alone") << false;
        QTest::newRow("the keyboard held, then given back to another window") << true;
    }

    // A global key held well past the repeat delay fires once, however often the X server repeats
    // it; let go and pressed again, it fires again, once.
    void heldKeyFiresOnce()
    {
        QFETCH(bool, handOver);
        const ShortRepeatDelay repeatDelay;
        QVERIFY(repeatDelay.set);
        QProcess other;
        if (handOver) {
            other.start("xmessage", {"-name", "travail", "La fenêtre de travail"});
            QVERIFY(other.waitForStarted());
            QVERIFY(
                run("xdotool", {"search", "--sync", "--classname", "travail", "windowactivate", "--sync"}));
        }
        platform::X11PanelWindows panels;
        platform::X11GlobalKeys keys;
        if (handOver)
            keys.setHandOver(&panels);
        QSignalSpy activated(&keys, &platform::GlobalKeys::activated);
        QCOMPARE(keys.grab(1, KeyCode::z, Shortcut::control, {}), platform::GlobalKeys::Outcome::grabbed);
        const RootPresses presses(*platform::KeyCodes::x11KeyCode(KeyCode::z));
        for (int press = 1; press <= 2; ++press) {
            const int pressesBefore = presses.count();
            QVERIFY(run("xdotool", {"keydown", "ctrl+z"}));
            QTRY_COMPARE(activated.size(), press);
            QTest::qWait(1000);
            QVERIFY(run("xdotool", {"keyup", "ctrl+z"}));
            QTest::qWait(300);
            QVERIFY2(presses.count() - pressesBefore > 2, "the X server did not repeat the held key");
            QCOMPARE(activated.size(), press);
        }
        keys.release(1);
        if (handOver) {
            other.kill();
            other.waitForFinished();
        }
    }
};

QTEST_MAIN(TestHotKeysX11)
#include "tst_hot_keys_x11.moc"
