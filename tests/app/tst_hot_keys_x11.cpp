#include "OptionalPrinting.h"
#include "TempTree.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "app/GlobalKeyBackends.h"
#include "app/HotKeys.h"
#include "app/ShortcutRoles.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "platform/x11/X11GlobalKeys.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11PanelWindows.h"

#include <QAbstractNativeEventFilter>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <optional>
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

// The same while this process's events go on: the keys it sends are taken as they come.
bool runLive(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

// A held key repeated `perSecond` times a second after `delayMs`, on the test's own X server, for as
// long as it lives; then the server's own pace again.
struct RepeatRate
{
    RepeatRate(int delayMs, int perSecond)
        : set(run("xset", {"r", "rate", QString::number(delayMs), QString::number(perSecond)}))
    {
    }
    ~RepeatRate() { run("xset", {"r", "rate"}); }
    const bool set;
};

// The window the X server gives the keys to, as another program reads it.
xcb_window_t focusedWindow()
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&free)> focus(
        xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr), &free);
    xcb_disconnect(other);
    return focus ? focus->focus : XCB_NONE;
}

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

// The coordinator, started, over the real X11 backends, with user defaults and a journal in a
// temporary folder.
struct Shell
{
    test::TempTree tree;
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    GlobalKeyBackends globalKeys{platform::BackendChoice::HotKeys::x11Grab};
    std::unique_ptr<Coordinator> coordinator;

    Shell()
    {
        ShellBackends backends;
        backends.settings = &settings;
        backends.journalPath = tree.path("journal.sqlite");
        globalKeys.fill(backends);
        coordinator = std::make_unique<Coordinator>(backends);
        coordinator->start();
    }

    // The panel the role's key opens.
    FloatingPanel* panel(ShortcutRole role) const
    {
        return role == ShortcutRole::rosace ? coordinator->rosacePanel() : coordinator->resultsPanel();
    }
};

// How often a window was shown and hidden since the count began.
class ShowsAndHides final : public QObject
{
public:
    explicit ShowsAndHides(QWidget* window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }
    ~ShowsAndHides() override { m_window->removeEventFilter(this); }

    int shows = 0;
    int hides = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show)
            ++shows;
        else if (watched == m_window && event->type() == QEvent::Hide)
            ++hides;
        return false;
    }

private:
    QWidget* m_window;
};

// What the keys and the panels said of themselves (quorvane.touches, quorvane.panneaux), kept to be
// shown when a test fails: the road a key took, where the failure's own message says only where it
// ended.
class Trail
{
public:
    static void start()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("quorvane.touches.debug=true\nquorvane.panneaux.debug=true"));
        s_previous = qInstallMessageHandler(&Trail::record);
    }
    static void clear() { s_lines.clear(); }
    static void show()
    {
        for (const QString& line : std::as_const(s_lines))
            s_previous(QtInfoMsg, QMessageLogContext(), line);
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const QLatin1String category(context.category ? context.category : "");
        if (type != QtDebugMsg || (category != QLatin1String("quorvane.touches") &&
                                   category != QLatin1String("quorvane.panneaux"))) {
            s_previous(type, context, message);
            return;
        }
        s_lines.append(QStringLiteral("%1 %2: %3")
                           .arg(QDateTime::currentMSecsSinceEpoch() % 100000)
                           .arg(category, message));
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_lines;
};

// Another program's window, named `name`, for as long as it lives.
class OtherWindow
{
public:
    explicit OtherWindow(const QString& name)
        : m_name(name)
    {
        m_process.start("xmessage", {"-name", name, "Une autre application"});
    }
    ~OtherWindow()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Made the active window, as a click in it makes it: whether it could be.
    bool activate()
    {
        return m_process.waitForStarted() &&
               run("xdotool", {"search", "--sync", "--classname", m_name, "windowactivate", "--sync"});
    }

private:
    QString m_name;
    QProcess m_process;
};

} // namespace

class TestHotKeysX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { Trail::start(); }
    void init() { Trail::clear(); }
    void cleanup()
    {
        if (QTest::currentTestFailed())
            Trail::show();
    }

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
        Shell shell;
        Coordinator& coordinator = *shell.coordinator;
        int stopped = 0;
        coordinator.registerStopHotKey([&] { ++stopped; });
        QVERIFY(coordinator.hasStopHotKey());
        QVERIFY(!anotherClientCanGrab(9));
        QVERIFY(press("Escape"));
        QTRY_COMPARE(stopped, 1);

        OtherWindow other("autre");
        QVERIFY(other.activate());
        QTRY_VERIFY(!coordinator.hasStopHotKey());
        QVERIFY(anotherClientCanGrab(9));
        // The rosette's key stays.
        QVERIFY(coordinator.shortcutRoles()->registration(ShortcutRole::rosace));
    }

    void keyReleasedElsewhereFiresAgain_data()
    {
        QTest::addColumn<int>("againAfterMs");
        QTest::addColumn<bool>("inOneGo"); // both from one xdotool: nothing is read here in between
        QTest::newRow("pressed again a while after") << 200 << false;
        // As soon as a hand can: a release and a press of the same time are a held key's repeat.
        QTest::newRow("pressed again at once") << 20 << true;
    }

    // A global key held down while its action runs: the keyboard, held from the press for the
    // window the action might open, is let go once the action is done, and with it the key's own
    // grab, so that its release goes to the window that has the keyboard. The key still fires at
    // its next press (the result toast's Ctrl+Z, pressed again for the next run), however soon
    // after its release.
    void keyReleasedElsewhereFiresAgain()
    {
        QFETCH(int, againAfterMs);
        QFETCH(bool, inOneGo);
        // The window the person works in, which has the keyboard.
        OtherWindow other("travail");
        QVERIFY(other.activate());
        platform::X11PanelWindows panels;
        platform::X11GlobalKeys keys;
        keys.setHandOver(&panels);
        QSignalSpy activated(&keys, &platform::GlobalKeys::activated);
        QCOMPARE(keys.grab(1, KeyCode::z, Shortcut::control, {}), platform::GlobalKeys::Outcome::grabbed);
        // Let go however the row ends, or the tests after would find the keys held; letting go of
        // keys already up does nothing.
        const auto letGo = qScopeGuard([] { run("xdotool", {"keyup", "ctrl+z"}); });
        QVERIFY(run("xdotool", {"keydown", "ctrl+z"}));
        QTRY_COMPARE(activated.size(), 1);
        for (int press = 2; press <= 3; ++press) {
            // Held while the action runs and the keyboard's hold ends.
            QTest::qWait(200);
            if (inOneGo) {
                QVERIFY(run("xdotool",
                            {"keyup", "--delay", "0", "ctrl+z", "sleep",
                             QString::number(againAfterMs / 1000.0), "keydown", "--delay", "0", "ctrl+z"}));
            } else {
                QVERIFY(run("xdotool", {"keyup", "ctrl+z"}));
                QTest::qWait(againAfterMs);
                QVERIFY(run("xdotool", {"keydown", "ctrl+z"}));
            }
            QTRY_COMPARE(activated.size(), press);
        }
        QTest::qWait(200);
        QVERIFY(run("xdotool", {"keyup", "ctrl+z"}));
        keys.release(1);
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
        const RepeatRate repeatRate(100, 50);
        QVERIFY(repeatRate.set);
        std::optional<OtherWindow> other;
        if (handOver) {
            other.emplace("travail");
            QVERIFY(other->activate());
        }
        platform::X11PanelWindows panels;
        platform::X11GlobalKeys keys;
        if (handOver)
            keys.setHandOver(&panels);
        QSignalSpy activated(&keys, &platform::GlobalKeys::activated);
        QCOMPARE(keys.grab(1, KeyCode::z, Shortcut::control, {}), platform::GlobalKeys::Outcome::grabbed);
        const RootPresses presses(*platform::KeyCodes::x11KeyCode(KeyCode::z));
        const auto letGo = qScopeGuard([] { run("xdotool", {"keyup", "ctrl+z"}); });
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
    }

    void heldKeyKeepsItsPanel_data()
    {
        QTest::addColumn<ShortcutRole>("role");
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<int>("perSecond");
        QTest::newRow("rosette, repeated after 100 ms, 50 a second") << ShortcutRole::rosace << 100 << 50;
        QTest::newRow("rosette, repeated after 500 ms, 20 a second") << ShortcutRole::rosace << 500 << 20;
        QTest::newRow("search window, repeated after 100 ms, 50 a second")
            << ShortcutRole::search << 100 << 50;
        QTest::newRow("search window, repeated after 500 ms, 20 a second")
            << ShortcutRole::search << 500 << 20;
    }

    // The panel a global key opens stays while the key is held past its repeats, and after it is let
    // go, with the keyboard: the X server takes the keyboard at a repeat for the key's grab, which is
    // no other window taken. Pressed again, the key closes it; another window activated closes it.
    void heldKeyKeepsItsPanel()
    {
        QFETCH(ShortcutRole, role);
        QFETCH(int, delayMs);
        QFETCH(int, perSecond);
        const RepeatRate repeatRate(delayMs, perSecond);
        QVERIFY(repeatRate.set);
        // The window the person works in.
        OtherWindow other("travail");
        QVERIFY(other.activate());
        Shell shell;
        FloatingPanel* panel = shell.panel(role);
        const QString modifiers = role == ShortcutRole::rosace ? "ctrl+alt" : "ctrl+alt+shift";
        const QString key = modifiers + "+space";
        const RootPresses presses(*platform::KeyCodes::x11KeyCode(KeyCode::space));

        QVERIFY(run("xdotool", {"keydown", key}));
        // Let go even when a check fails, or the rows after would find it held.
        auto letGo = qScopeGuard([&] { run("xdotool", {"keyup", key}); });
        QTRY_VERIFY(panel->isVisible());
        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 2000) {
            QVERIFY2(panel->isVisible(),
                     qPrintable(QString("closed %1 ms after it opened").arg(held.elapsed())));
            QTest::qWait(20);
        }
        // The modifiers let go a moment before the key, which repeats meanwhile: these repeats are
        // no space typed either (one would open the command bar in place of the rosette).
        letGo.dismiss();
        QVERIFY(run("xdotool", {"keyup", modifiers}));
        QTest::qWait(200);
        QVERIFY(run("xdotool", {"keyup", "space"}));
        QVERIFY2(presses.count() > 2, "the X server did not repeat the held key");
        QTRY_COMPARE(focusedWindow(), xcb_window_t(panel->winId()));
        QTest::qWait(700);
        QVERIFY(panel->isVisible());
        QVERIFY(panel->isActiveWindow());
        QCOMPARE(focusedWindow(), xcb_window_t(panel->winId()));
        QVERIFY(!shell.coordinator->barPanel()->isVisible());
        if (const auto* field = qobject_cast<QLineEdit*>(FloatingPanel::firstEditableTextField(panel)))
            QCOMPARE(field->text(), QString());

        // A new press still closes it.
        QVERIFY(run("xdotool", {"key", key}));
        QTRY_VERIFY(!panel->isVisible());
        // And the person going to another window.
        QVERIFY(run("xdotool", {"key", key}));
        QTRY_VERIFY(panel->isActiveWindow());
        QVERIFY(other.activate());
        QTRY_VERIFY(!panel->isVisible());
    }

    void reopenedPanelClosesWhenLeft_data()
    {
        QTest::addColumn<ShortcutRole>("role");
        QTest::addColumn<int>("gapMs");
        for (const auto& [role, name] :
             {std::pair{ShortcutRole::rosace, "rosette"}, std::pair{ShortcutRole::search, "search window"}}) {
            // Two gaps well inside the 100 ms Qt waits to hear where the keyboard went, where only
            // the desktop's news makes the panel shown again active, and one past it.
            for (const int gap : {10, 40, 300})
                QTest::addRow("%s, pressed again %d ms after it closed", name, gap) << role << gap;
        }
    }

    // A panel closed with its key and opened again by the next press has the keyboard, and closes
    // once the person goes to another window, whatever the time between the two presses: Qt counts
    // the hidden panel focused for a while (until it hears that no window of ours has the
    // keyboard), and a panel shown again meanwhile was told neither that it had the keyboard nor,
    // later, that it lost it.
    void reopenedPanelClosesWhenLeft()
    {
        QFETCH(ShortcutRole, role);
        QFETCH(int, gapMs);
        OtherWindow other("travail");
        QVERIFY(other.activate());
        Shell shell;
        FloatingPanel* panel = shell.panel(role);
        const QString key = role == ShortcutRole::rosace ? "ctrl+alt+space" : "ctrl+alt+shift+space";
        const ShowsAndHides seen(panel);
        QVERIFY(run("xdotool", {"key", key}));
        QTRY_VERIFY(panel->isActiveWindow());
        QCOMPARE(focusedWindow(), xcb_window_t(panel->winId()));

        // Both presses from one xdotool, each combination's keys at once, the gap between the two
        // its own; taken here as they come.
        const QStringList presses{"key", "--delay", "0", key, "sleep", QString::number(gapMs / 1000.0),
                                  "key", "--delay", "0", key};
        QVERIFY(runLive("xdotool", presses));
        QTRY_COMPARE(seen.hides, 1);
        QTRY_COMPARE(seen.shows, 2);
        QTRY_VERIFY(panel->isActiveWindow());
        QTRY_COMPARE(focusedWindow(), xcb_window_t(panel->winId()));

        QVERIFY(other.activate());
        QTRY_VERIFY2(!panel->isVisible(), "the panel stayed once another window had the keyboard");
    }
};

QTEST_MAIN(TestHotKeysX11)
#include "tst_hot_keys_x11.moc"
