#include "FocusMoves.h"
#include "RoundContent.h"
#include "TempTree.h"
#include "app/FloatingPanel.h"
#include "app/PanelHandOver.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "platform/x11/X11ActiveWindowWatcher.h"
#include "platform/x11/X11GlobalKeys.h"
#include "platform/x11/X11PanelWindows.h"
#include "platform/x11/X11WindowTranslucency.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>
#include <QtTest>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

using namespace quorvane;

namespace {

// Output of a command, trimmed; empty when it failed.
QString run(const QString& program, const QStringList& arguments)
{
    // This process's events are handled while the command runs: a thread stopped to wait reads the X
    // server's focus news late, and Qt, told that a window of ours lost the focus a tenth of a second
    // before it reads where the focus went, takes it for gone to another application.
    QProcess process;
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 5000) ||
        process.error() != QProcess::UnknownError || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The window that has the X server's keyboard focus.
WId focusedWindow()
{
    return run("xdotool", {"getwindowfocus", "-f"}).toULongLong();
}

// Gives the panel a content of one text field, which it returns.
QLineEdit* giveField(FloatingPanel& panel, int width)
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    field->setMinimumWidth(width);
    layout->addWidget(field);
    panel.setContent(content);
    return field;
}

// Shows the panel with a content of a 300-pixel disc, the keyboard handed to it.
void showDisc(FloatingPanel& panel, PanelHandOver& handOver)
{
    auto* disc = new QWidget;
    disc->setFixedSize(300, 300);
    panel.setContent(disc);
    panel.setHandOver(&handOver);
    panel.move(150, 150);
    panel.present();
}

// Another application's window on the X server, gone with the object.
class OtherApplication
{
public:
    OtherApplication() { m_process.start("xmessage", {"-title", "Autre application", "Bonjour"}); }
    ~OtherApplication()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    OtherApplication(const OtherApplication&) = delete;
    OtherApplication& operator=(const OtherApplication&) = delete;

    // Gives its window the keyboard once it is on screen; false when it never showed.
    bool activate()
    {
        QString window;
        if (!m_process.waitForStarted() ||
            !QTest::qWaitFor(
                [&] {
                    window = run("xdotool", {"search", "--onlyvisible", "--name", "^Autre application$"});
                    return !window.isEmpty();
                },
                5000))
            return false;
        run("xdotool", {"windowactivate", "--sync", window.section('\n', 0, 0)});
        return true;
    }

private:
    QProcess m_process;
};

// Another program on the X server, on a connection of its own.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root)
    {
    }
    ~OtherClient() { xcb_disconnect(m_connection); }
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Whether it can take the keyboard, which it lets go of at once: not while a client holds it.
    bool canGrabKeyboard()
    {
        std::unique_ptr<xcb_grab_keyboard_reply_t, decltype(&free)> reply(
            xcb_grab_keyboard_reply(m_connection,
                                    xcb_grab_keyboard(m_connection, 0, m_root, XCB_CURRENT_TIME,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                    nullptr),
            &free);
        if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS)
            return false;
        xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME);
        sync();
        return true;
    }
    // The keys, typed as a person would: the X server has them when it returns.
    void type(const QList<int>& keys)
    {
        for (const int key : keys) {
            const auto code = quint8(platform::KeyCodes::x11KeyCode(key).value_or(0));
            xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        sync();
    }

private:
    void sync() { free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

// Calls `then` once the first focus given to `window` after it is made is read, queued behind it:
// before whatever else was queued on reading that same news.
class FocusInWatch final : public QAbstractNativeEventFilter
{
public:
    FocusInWatch(WId window, std::function<void()> then)
        : m_window(xcb_window_t(window))
        , m_then(std::move(then))
    {
        // Installed last, asked first.
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FocusInWatch() override { QCoreApplication::instance()->removeNativeEventFilter(this); }
    FocusInWatch(const FocusInWatch&) = delete;
    FocusInWatch& operator=(const FocusInWatch&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_then)
            return false;
        const auto* event = static_cast<const xcb_focus_in_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_FOCUS_IN && event->event == m_window &&
            event->detail != XCB_NOTIFY_DETAIL_POINTER) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::exchange(m_then, {}),
                                      Qt::QueuedConnection);
        }
        return false;
    }

private:
    xcb_window_t m_window;
    std::function<void()> m_then;
};

} // namespace

// Real windows on an X server with a window manager (openbox): what the panels do to the focus of
// the window the user works in, and which panel the keys typed on the keyboard reach.
class TestPanelsX11 : public QObject
{
    Q_OBJECT
    QProcess m_windowManager;

    // The window manager the desktop runs, or the one the test started.
    qint64 windowManagerPid() const
    {
        return qEnvironmentVariableIsSet("QUORVANE_X11_WM_PID")
                   ? qEnvironmentVariableIntValue("QUORVANE_X11_WM_PID")
                   : m_windowManager.processId();
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        m_windowManager.start("openbox", {"--sm-disable"});
        QVERIFY2(m_windowManager.waitForStarted(), "openbox is missing");
        // The window manager is up once it has published its check window.
        QTRY_VERIFY_WITH_TIMEOUT(run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"),
                                 10000);
    }
    void cleanupTestCase()
    {
        m_windowManager.terminate();
        m_windowManager.waitForFinished(3000);
    }

    void toastLeavesTheFocusWhereItWas()
    {
        QLineEdit other;
        other.setWindowTitle("Éditeur");
        other.resize(400, 80);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(focusedWindow(), other.winId());

        FloatingPanel toast(false, false, QStringLiteral("Quorvane — message"));
        auto* content = new QWidget;
        content->setFixedSize(320, 80);
        toast.setContent(content);
        toast.move(100, 300);
        toast.present();
        QVERIFY(QTest::qWaitForWindowExposed(&toast));
        QTest::qWait(300);
        QCOMPARE(focusedWindow(), other.winId());
        QCOMPARE(QApplication::activeWindow(), &other);
        // Typing still goes to the window the user works in.
        run("xdotool", {"type", "--delay", "20", "ok"});
        QTRY_COMPARE(other.text(), QString("ok"));
        toast.hide();
    }

    void keyboardPanelTakesTheKeys()
    {
        QLineEdit other;
        other.setWindowTitle("Éditeur");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));

        FloatingPanel bar(true, false, QStringLiteral("Quorvane — commande"));
        QLineEdit* field = giveField(bar, 300);
        QStringList handled;
        bar.setOnKeyDownBeforeField([&](QKeyEvent* event) {
            if (event->key() != Qt::Key_Down)
                return false;
            handled << "bas";
            return true;
        });
        bar.setOnKeyDown([&](QKeyEvent* event) {
            if (event->key() != Qt::Key_Escape)
                return false;
            handled << "échap";
            return true;
        });
        QSignalSpy resigned(&bar, &FloatingPanel::resignedKey);
        bar.move(200, 200);
        bar.present();
        FloatingPanel::firstEditableTextField(&bar)->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&bar));
        QTRY_COMPARE(focusedWindow(), bar.winId());

        run("xdotool", {"type", "--delay", "20", "rapport"});
        run("xdotool", {"key", "Down", "Escape"});
        QTRY_COMPARE(field->text(), QString("rapport"));
        QTRY_COMPARE(handled, QStringList({"bas", "échap"}));
        QCOMPARE(other.text(), QString());

        // The keyboard gone to another application: the panel hears it lost it.
        OtherApplication application;
        QVERIFY2(application.activate(), "xmessage (x11-utils) is missing");
        QTRY_COMPARE(resigned.count(), 1);
    }

    void panelInPlaceOfAnotherKeepsTheKeyboard_data()
    {
        QTest::addColumn<bool>("throughTheDesktop");
        QTest::newRow("asked of Qt") << false;
        QTest::newRow("asked of the desktop") << true;
    }

    // The preview replaces the rosette while the window manager is busy (a loaded machine). Were the
    // rosette hidden at once, the window manager could give the preview the keyboard, then read that
    // the rosette (which it still took for the window with the keyboard) went, and fall back on
    // another window. The keyboard must end on the preview, and stay there.
    void panelInPlaceOfAnotherKeepsTheKeyboard()
    {
        QFETCH(bool, throughTheDesktop);
        const qint64 windowManager = windowManagerPid();
        QVERIFY(windowManager > 0);

        // A window of ours that had the keyboard before: the one the window manager falls back on.
        QLineEdit main;
        main.setWindowTitle("Quorvane");
        main.resize(600, 400);
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        std::unique_ptr<platform::X11PanelWindows> desktop;
        if (throughTheDesktop)
            desktop = std::make_unique<platform::X11PanelWindows>();
        PanelHandOver handOver(desktop.get());
        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        showDisc(rosette, handOver);
        QVERIFY(QTest::qWaitForWindowActive(&rosette));
        QTRY_COMPARE(focusedWindow(), rosette.winId());

        FloatingPanel preview(true, false, QStringLiteral("Quorvane — aperçu"));
        QLineEdit* field = giveField(preview, 400);
        preview.setHandOver(&handOver);
        preview.move(100, 500);
        test::FocusMoves moves; // for a failure to tell

        QCOMPARE(::kill(pid_t(windowManager), SIGSTOP), 0);
        auto resume = qScopeGuard([&] { ::kill(pid_t(windowManager), SIGCONT); });
        preview.presentInPlaceOf(&rosette);
        field->setFocus();
        QTest::qWait(300);
        // The rosette stays while the keyboard is on its way: the window manager, when it reads
        // that the rosette went, must already know that the preview has the keyboard.
        QVERIFY(!preview.isActiveWindow());
        QVERIFY(rosette.isVisible());
        resume.dismiss();
        QCOMPARE(::kill(pid_t(windowManager), SIGCONT), 0);

        QTRY_VERIFY(preview.isActiveWindow());
        QTRY_VERIFY(!rosette.isVisible());
        QTRY_COMPARE(focusedWindow(), preview.winId());
        // Kept: nothing moves the keyboard afterwards.
        // (Qt may still say for a moment that no window has the keyboard, when the window manager
        // grabs it: what counts is where it is.)
        QTest::qWait(700);
        QVERIFY2(preview.isActiveWindow(), qPrintable(moves.text()));
        QCOMPARE(focusedWindow(), preview.winId());
        run("xdotool", {"type", "--delay", "20", "ok"});
        QTRY_COMPARE(field->text(), QString("ok"));
        QCOMPARE(main.text(), QString());
    }

    void panelLeftWithoutTheKeyboardResigns_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("resigns");
        QTest::newRow("another panel shown over it") << "over" << true;
        QTest::newRow("our main window clicked") << "main" << true;
        QTest::newRow("lent to a dialog of its own, then another application") << "lent" << true;
        QTest::newRow("lent to a dialog of its own that closed, then another application")
            << "closed" << true;
        QTest::newRow("another panel shown in its place") << "inPlace" << false;
        QTest::newRow("its own menu opened and closed") << "menu" << false;
    }

    // A panel that had the keyboard says it lost it once it is left on screen without it, whichever
    // way the keyboard went: nothing else would close it. A window of ours it did not open takes it
    // as another application's would. A panel shown in its place, or its own menu, takes nothing
    // from it; a dialog of its own only borrows it.
    void panelLeftWithoutTheKeyboardResigns()
    {
        QFETCH(QString, road);
        QFETCH(bool, resigns);
        QLineEdit main;
        main.setWindowTitle("Quorvane");
        // Below the panels, where a click reaches it.
        main.setGeometry(100, 700, 400, 80);
        main.show();

        platform::X11PanelWindows desktop;
        PanelHandOver handOver(&desktop);
        // The desktop's news, as the coordinator passes it on.
        platform::X11ActiveWindowWatcher activeWindows;
        handOver.setActiveWindows(&activeWindows);
        FloatingPanel search(true, true, QStringLiteral("Quorvane — résultats"));
        QLineEdit* field = giveField(search, 400);
        search.setHandOver(&handOver);
        search.move(100, 150);
        connect(&activeWindows, &platform::ActiveWindowWatcher::otherApplicationActivated, &search,
                &FloatingPanel::otherApplicationActivated);
        int resigned = 0;
        connect(&search, &FloatingPanel::resignedKey, &search, [&] { ++resigned; });
        search.present();
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&search));
        QTRY_COMPARE(focusedWindow(), search.winId());
        test::FocusMoves moves; // for a failure to tell

        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        QLineEdit dialog; // a dialog of the panel's own, for the roads that open one
        std::optional<OtherApplication> application;
        if (road == "over" || road == "inPlace") {
            auto* disc = new QWidget;
            disc->setFixedSize(300, 300);
            rosette.setContent(disc);
            rosette.setHandOver(&handOver);
            rosette.move(600, 150);
            if (road == "over")
                rosette.present();
            else
                rosette.presentInPlaceOf(&search);
            QVERIFY(QTest::qWaitForWindowActive(&rosette));
            QTRY_COMPARE(focusedWindow(), rosette.winId());
            // Whatever the panel was to say of it, it said as the rosette became the active window.
            QCOMPARE(search.isVisible(), road == "over");
        } else if (road == "main") {
            const QPoint inside = main.geometry().center();
            run("xdotool",
                {"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"});
            QTRY_COMPARE(focusedWindow(), main.winId());
        } else if (road == "lent" || road == "closed") {
            dialog.setParent(field, Qt::Dialog);
            dialog.setWindowTitle("Quorvane — dialogue");
            dialog.setGeometry(150, 600, 300, 40);
            dialog.show();
            dialog.activateWindow();
            QTRY_VERIFY(dialog.isActiveWindow());
            QTRY_COMPARE(focusedWindow(), dialog.winId());
            QVERIFY2(resigned == 0, qPrintable(moves.text()));
            // Closed as its close button closes it: Qt tells no change of the focus window then.
            if (road == "closed")
                dialog.close();
            application.emplace();
            QVERIFY2(application->activate(), "xmessage (x11-utils) is missing");
        } else {
            QMenu menu(field);
            menu.addAction(QStringLiteral("Ouvrir"));
            menu.addAction(QStringLiteral("Afficher"));
            menu.popup(search.geometry().center());
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            run("xdotool", {"key", "Escape"});
            QTRY_VERIFY(!menu.isVisible());
            QTRY_COMPARE(focusedWindow(), search.winId());
            QVERIFY(search.isActiveWindow());
        }
        if (resigns)
            QTRY_VERIFY2(resigned > 0, qPrintable(moves.text()));
        QVERIFY2(resigned == (resigns ? 1 : 0),
                 qPrintable(QString("resigned %1 times: %2").arg(resigned).arg(moves.text())));
    }

    void windowShownBeforeThePanelTakesNothing_data()
    {
        QTest::addColumn<bool>("mappedLate");
        QTest::newRow("active before the panel is shown") << false;
        QTest::newRow("mapped by the window manager only once the panel is shown") << true;
    }

    // A window of ours shown and asked to be active before a panel is shown (the main window that a
    // start without a tray opens as it shows the rosette) takes nothing from the panel, whenever the
    // window manager maps it: Qt asks the window manager to activate a window only once it is mapped,
    // which a busy window manager does after the panel was shown. The person's click on that window
    // afterwards takes the keyboard from the panel as ever.
    void windowShownBeforeThePanelTakesNothing()
    {
        QFETCH(bool, mappedLate);
        const qint64 windowManager = windowManagerPid();
        QVERIFY(windowManager > 0);
        QLineEdit main;
        main.setWindowTitle("Quorvane");
        // Below the panel, where a click reaches it.
        main.setGeometry(100, 700, 400, 80);
        platform::X11PanelWindows desktop;
        PanelHandOver handOver(&desktop);
        FloatingPanel bar(true, false, QStringLiteral("Quorvane — commande"));
        QLineEdit* field = giveField(bar, 300);
        bar.setHandOver(&handOver);
        bar.move(100, 150);
        int resigned = 0;
        connect(&bar, &FloatingPanel::resignedKey, &bar, [&] { ++resigned; });
        test::FocusMoves moves; // for a failure to tell

        auto resume = qScopeGuard([&] { ::kill(pid_t(windowManager), SIGCONT); });
        if (mappedLate)
            QCOMPARE(::kill(pid_t(windowManager), SIGSTOP), 0);
        main.show();
        main.activateWindow();
        if (!mappedLate)
            QVERIFY(QTest::qWaitForWindowActive(&main));
        bar.present();
        field->setFocus();
        resume.dismiss();
        QCOMPARE(::kill(pid_t(windowManager), SIGCONT), 0);
        QTRY_VERIFY2(bar.isActiveWindow(), qPrintable(moves.text()));
        QTRY_COMPARE(focusedWindow(), bar.winId());
        // What the window manager was asked for the main window comes before the keys.
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        run("xdotool", {"type", "--delay", "20", "ok"});
        QTRY_COMPARE(field->text(), QString("ok"));
        QCOMPARE(main.text(), QString());
        QVERIFY2(resigned == 0, qPrintable(moves.text()));

        const QPoint inside = main.geometry().center();
        run("xdotool", {"mousemove", QString::number(inside.x()), QString::number(inside.y()), "click", "1"});
        QTRY_COMPARE(focusedWindow(), main.winId());
        QTRY_VERIFY2(resigned == 1, qPrintable(moves.text()));
    }

    // The news that a panel has the keyboard may be read once the panel was hidden and shown again
    // (the thread busy meanwhile): that news is of its earlier showing. A panel the keyboard has not
    // reached again is not its active window, which Qt, learning that none of ours has it, would
    // then take away as if the person had gone elsewhere.
    void reshownPanelWaitsForTheKeyboard()
    {
        const qint64 windowManager = windowManagerPid();
        QVERIFY(windowManager > 0);
        platform::X11PanelWindows desktop;
        PanelHandOver handOver(&desktop);
        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        showDisc(rosette, handOver);
        QVERIFY(QTest::qWaitForWindowActive(&rosette));
        QTRY_COMPARE(focusedWindow(), rosette.winId());
        QTest::qWait(300);

        int resigned = 0;
        bool shownAgain = false;
        auto resume = qScopeGuard([&] { ::kill(pid_t(windowManager), SIGCONT); });
        // Hidden and shown again behind the news of a focus given back, while the window manager,
        // stopped, gives it no keyboard yet.
        FocusInWatch watch(rosette.winId(), [&] {
            QCOMPARE(::kill(pid_t(windowManager), SIGSTOP), 0);
            rosette.hide();
            rosette.present();
            connect(&rosette, &FloatingPanel::resignedKey, &rosette, [&] { ++resigned; });
            shownAgain = true;
        });
        // Another program takes the keyboard a moment and lets it go: the panel has it back.
        OtherClient client;
        QVERIFY(client.canGrabKeyboard());
        QTRY_VERIFY(shownAgain);
        // Longer than Qt waits for a window of ours to say it has the keyboard.
        QTest::qWait(500);
        QVERIFY(!rosette.isActiveWindow());
        resume.dismiss();
        QCOMPARE(::kill(pid_t(windowManager), SIGCONT), 0);

        QTRY_VERIFY(rosette.isActiveWindow());
        QTRY_COMPARE(focusedWindow(), rosette.winId());
        QCOMPARE(resigned, 0);
        QVERIFY(rosette.isVisible());
    }

    // The action of a global key keeps the main thread busy for 3 s (a blocking call, a deadlock):
    // the session's keyboard, held from the key's press for the panel the action opens, is given
    // back all the same once the hold's limit passed; and the keys typed while it was held still
    // reach the panel the action shows at last, none the window underneath.
    void busyActionGivesTheKeyboardBack()
    {
        QLineEdit other;
        other.setWindowTitle("Éditeur");
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_COMPARE(focusedWindow(), other.winId());

        platform::X11PanelWindows desktop;
        platform::X11GlobalKeys keys;
        keys.setHandOver(&desktop);
        using platform::Shortcut;
        QCOMPARE(keys.grab(1, platform::KeyCode::space, Shortcut::control | Shortcut::option, {}),
                 platform::GlobalKeys::Outcome::grabbed);
        PanelHandOver handOver(&desktop);
        FloatingPanel bar(true, false, QStringLiteral("Quorvane — commande"));
        QLineEdit* field = giveField(bar, 300);
        bar.setHandOver(&handOver);
        bar.move(200, 200);

        OtherClient client;
        bool heldAtFirst = false;
        std::optional<qint64> givenBackAfterMs;
        bool done = false;
        connect(&keys, &platform::GlobalKeys::activated, &bar, [&] {
            QElapsedTimer busy;
            busy.start();
            heldAtFirst = !client.canGrabKeyboard();
            namespace KeyCode = platform::KeyCode;
            client.type({KeyCode::t, KeyCode::r, KeyCode::d});
            while (busy.elapsed() < 3000) {
                if (!givenBackAfterMs && client.canGrabKeyboard())
                    givenBackAfterMs = busy.elapsed();
                QThread::msleep(10);
            }
            bar.present();
            field->setFocus();
            done = true;
        });
        QCOMPARE(QProcess::execute("xdotool", {"key", "ctrl+alt+space"}), 0);
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QVERIFY2(heldAtFirst, "the global key held no keyboard");
        const qint64 limitMs = platform::PanelWindows::keyboardHoldLimit.count();
        QVERIFY2(givenBackAfterMs && *givenBackAfterMs <= limitMs + 100,
                 qPrintable(givenBackAfterMs ? QString("held %1 ms").arg(*givenBackAfterMs)
                                             : QString("held the whole 3 s")));
        QTRY_COMPARE(field->text(), QString("trd"));
        QTRY_COMPARE(focusedWindow(), bar.winId());
        QCOMPARE(other.text(), QString());
    }

    // Openbox blends nothing: around the rosette's disc the desktop shows, not a black square.
    void roundPanelWithoutCompositor()
    {
        platform::X11WindowTranslucency translucency;
        QVERIFY(!translucency.isAvailable());
        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        rosette.setTranslucency(&translucency);
        auto* content = new RoundContent;
        content->setFixedSize(240, 240);
        rosette.setContent(content);
        rosette.move(300, 300);
        rosette.present();
        QVERIFY(QTest::qWaitForWindowExposed(&rosette));
        QTest::qWait(500);
        const QImage desktop = rosette.screen()->grabWindow(0).toImage();
        QVERIFY(desktop.save(test::testOutputFolder() + QStringLiteral("/round-panel-x11.png")));
        const QRect panel = rosette.geometry();
        const QColor desktopColour(0x5a, 0x7a, 0x9a);
        QCOMPARE(desktop.pixelColor(panel.topLeft() + QPoint(3, 3)), desktopColour);
        QCOMPARE(desktop.pixelColor(panel.center().x(), panel.top() + 5), desktopColour); // the shadow
        QCOMPARE(desktop.pixelColor(panel.center()), RoundContent::discColour);
    }

    // A content that has drawn nothing by the end of the entrance is shown whole once it draws, not
    // as a black cut-out of its own shape.
    void lateContentWithoutCompositor()
    {
        platform::X11WindowTranslucency translucency;
        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        rosette.setTranslucency(&translucency);
        auto* content = new RoundContent;
        content->drawing = false;
        content->setFixedSize(240, 240);
        rosette.setContent(content);
        rosette.move(300, 300);
        rosette.present();
        QVERIFY(QTest::qWaitForWindowExposed(&rosette));
        QTest::qWait(600);
        content->drawing = true;
        content->update();
        const QPoint centre = rosette.geometry().center();
        QTRY_COMPARE_WITH_TIMEOUT(rosette.screen()->grabWindow(0).toImage().pixelColor(centre),
                                  RoundContent::discColour, 3000);
    }

    // A compositing manager started or ended meanwhile is seen when the panel shows again.
    void compositorFollowed()
    {
        platform::X11WindowTranslucency translucency;
        FloatingPanel rosette(true, false, QStringLiteral("Quorvane — rosace"));
        rosette.setTranslucency(&translucency);
        auto* content = new RoundContent;
        content->setFixedSize(240, 240);
        rosette.setContent(content);
        QProcess compositor;
        compositor.start("xcompmgr", {});
        QVERIFY2(compositor.waitForStarted(), "xcompmgr is missing");
        QTRY_VERIFY_WITH_TIMEOUT(translucency.isAvailable(), 10000);
        rosette.present();
        QVERIFY(rosette.mask().isEmpty());
        rosette.hide();
        compositor.terminate();
        QVERIFY(compositor.waitForFinished(3000));
        QTRY_VERIFY_WITH_TIMEOUT(!translucency.isAvailable(), 10000);
        rosette.present();
        QVERIFY(!rosette.mask().contains(QPoint(3, 3)));
        QVERIFY(rosette.mask().contains(QPoint(120, 120)));
    }
};

QTEST_MAIN(TestPanelsX11)
#include "tst_panels_x11.moc"
