// A laptop's screen on an X server with openbox (scripts/with-x11-desktop.sh at 1366×768, a bar of
// 32 px along the top and a panel of 40 px along the bottom, which openbox keeps out of its work
// area): the main window opens inside the area the panels leave, and the action form it opens,
// grown by « Plus de critères » past that area's height, stays inside it with its buttons in view,
// its fields scrolling, and a long destination elided at its start. What the person does to our
// windows stays as they did it: dragged by the title bar partly past the screen's edge, or across two
// screens side by side (the same program on two such screens), minimised and shown again, maximised
// and restored as any other window, also at twice the scale (on a screen of 2732×1536). Screenshots
// are saved to look at.

#include "LaptopScreen.h"
#include "PointerActions.h"
#include "RunShell.h"
#include "app/ActionsTab.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "app/onboarding/OnboardingModel.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionFormServices.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/AddCard.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>
#include <functional>
#include <memory>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What the desktop leaves to windows: the screen less its panels (QUORVANE_X11_PANELS).
const QRect area = laptopArea;

QRect onScreen(const QWidget* widget)
{
    return {widget->mapToGlobal(QPoint()), widget->size()};
}

QString describeRect(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A window of ours as the X server has it, in the server's own pixels (twice Qt's at twice the
// scale): where its content stands, the frame the window manager draws around it and the states it
// gives it (_NET_WM_STATE).
struct OnServer
{
    QRect content;
    QMargins frame;
    QStringList states;

    QRect framed() const { return content.marginsAdded(frame); }
    bool maximised() const
    {
        return states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
               states.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
    }
    QString describe() const
    {
        return QStringLiteral("%1 in a frame %2 [%3]")
            .arg(describeRect(content), describeRect(framed()), states.join(QLatin1Char(' ')));
    }
};

// None until the window manager has framed the window.
std::optional<OnServer> onServer(const QWidget* window)
{
    const std::optional<QRect> content = serverGeometry(window);
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {"-id", QString::number(window->winId()), "_NET_FRAME_EXTENTS", "_NET_WM_STATE"});
    if (!content || !xprop.waitForFinished(10000) || xprop.exitCode() != 0)
        return std::nullopt;
    OnServer server{*content, {}, {}};
    bool framed = false;
    // "_NET_FRAME_EXTENTS(CARDINAL) = 1, 1, 20, 5" (left, right, top, bottom), and
    // "_NET_WM_STATE(ATOM) = _NET_WM_STATE_MAXIMIZED_VERT, …", empty after its "=" when none.
    for (const QString& line : QString::fromLatin1(xprop.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QStringLiteral(" = "));
        if (equals < 0)
            continue;
        const QStringList values = line.mid(equals + 3).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        if (line.startsWith(QStringLiteral("_NET_FRAME_EXTENTS")) && values.size() == 4) {
            server.frame =
                QMargins(values[0].toInt(), values[2].toInt(), values[1].toInt(), values[3].toInt());
            framed = true;
        } else if (line.startsWith(QStringLiteral("_NET_WM_STATE"))) {
            server.states = values;
        }
    }
    if (!framed)
        return std::nullopt;
    return server;
}

// The server's pixels in Qt's, rounded as Qt rounds them.
QRect inQtPixels(const QRect& server, const QWidget* window)
{
    const qreal scale = window->devicePixelRatioF();
    return {qRound(server.x() / scale), qRound(server.y() / scale), qRound(server.width() / scale),
            qRound(server.height() / scale)};
}

QRect inServerPixels(const QRect& rect, const QWidget* window)
{
    const qreal scale = window->devicePixelRatioF();
    return {qRound(rect.x() * scale), qRound(rect.y() * scale), qRound(rect.width() * scale),
            qRound(rect.height() * scale)};
}

// Framed by the window manager, and where Qt has heard it stands: on the server, none otherwise.
std::optional<OnServer> standing(const QWidget* window)
{
    const std::optional<OnServer> server = onServer(window);
    if (!server || server->frame.isNull() || window->geometry() != inQtPixels(server->content, window))
        return std::nullopt;
    return server;
}

// Opened, framed by the window manager and inside its screen's available area, where Qt has heard
// it stands, with the keyboard: as the person finds it. On the server, none otherwise.
std::optional<OnServer> settled(const QWidget* window)
{
    const std::optional<OnServer> server = standing(window);
    if (!server || !window->isActiveWindow() ||
        !inServerPixels(window->screen()->availableGeometry(), window).contains(server->framed()))
        return std::nullopt;
    return server;
}

// Shown again with the keyboard, where Qt has heard it stands: on the server, none otherwise.
std::optional<OnServer> settledWhereLeft(const QWidget* window)
{
    const std::optional<OnServer> server = standing(window);
    if (!server || !window->isVisible() || window->isMinimized() || !window->isActiveWindow() ||
        server->states.contains(QStringLiteral("_NET_WM_STATE_HIDDEN")))
        return std::nullopt;
    return server;
}

QString describeWindow(const QWidget* window)
{
    const std::optional<OnServer> server = onServer(window);
    return QStringLiteral("on the server %1, in Qt %2 %3, the area %4")
        .arg(server ? server->describe() : QStringLiteral("unframed"), describeRect(window->geometry()),
             window->isActiveWindow() ? QStringLiteral("with the keyboard")
                                      : QStringLiteral("without the keyboard"),
             describeRect(window->screen()->availableGeometry()));
}

// The name of a picture of the desktop, which says which desktop it is.
QString pictureName(const QString& what)
{
    QString desktop = QStringLiteral("small_screen");
    if (QGuiApplication::screens().size() > 1)
        desktop = QStringLiteral("small_screens_side_by_side");
    else if (QGuiApplication::primaryScreen()->devicePixelRatio() > 1)
        desktop = QStringLiteral("small_screen_scale2");
    return QStringLiteral("%1_x11_%2").arg(desktop, what);
}

// The window as the server has it once `look` finds it as wanted (handling Qt's events meanwhile),
// within 10 s; none otherwise. The first look that finds it counts.
std::optional<OnServer> waitFor(const std::function<std::optional<OnServer>()>& look)
{
    std::optional<OnServer> found;
    QTest::qWaitFor([&] { return (found = look()).has_value(); }, 10000);
    return found;
}

// Openbox's title bar in its default theme: the middle of its maximise button (between the iconify
// and close buttons), from the frame's top right corner, in the server's pixels.
constexpr QPoint maximiseButton{-26, 10};

bool clickAt(const QPoint& at)
{
    return xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

// One of our windows opened as the application opens it: the main window where the window manager
// places it, the action form over it as a dialog of its own, the first-run window in the middle of
// the area.
struct OpenWindow
{
    std::unique_ptr<RunShell> shell;
    std::unique_ptr<MainWindowModel> model;
    std::unique_ptr<MainWindowScene> scene;
    std::unique_ptr<OnboardingModel> firstRun;
    QPointer<QWidget> window;

    explicit OpenWindow(const QString& which)
    {
        if (which == QLatin1String("first-run window")) {
            OnboardingModel::Services services;
            services.makeWindow = [] {
                auto* content = new QWidget;
                content->resize(960, 572);
                content->setMinimumSize(960, 572);
                return content;
            };
            firstRun = std::make_unique<OnboardingModel>(std::move(services));
            firstRun->showWindow();
            window = firstRun->window();
            return;
        }
        shell = std::make_unique<RunShell>();
        model = std::make_unique<MainWindowModel>();
        scene = std::make_unique<MainWindowScene>(*shell->coordinator, *model);
        scene->open();
        window = scene->window();
        if (which == QLatin1String("action form"))
            window =
                ActionFormServices().present(scene->window(), std::nullopt, std::nullopt, std::nullopt, {});
    }
    ~OpenWindow()
    {
        if (scene && window && window != scene->window())
            delete window;
    }
};

} // namespace

class TestSmallScreenX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(missingPointerTool().isEmpty(), qPrintable(missingPointerTool()));
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
        // The desktop this test is about, as Qt hears it from the window manager: the laptop's
        // screen and the area its panels leave, or as many such screens side by side as the desktop
        // was given, without panels (Qt takes the one work area a desktop announces for a single
        // screen only).
        const int screens = std::max(qEnvironmentVariableIntValue("QUORVANE_X11_MONITORS"), 1);
        QCOMPARE(QGuiApplication::screens().size(), screens);
        for (int i = 0; i < screens; ++i)
            QCOMPARE(QGuiApplication::screens().at(i)->geometry(), QRect(1366 * i, 0, 1366, 768));
        if (screens == 1)
            QTRY_COMPARE(QGuiApplication::primaryScreen()->availableGeometry(), area);
    }

    // Dragged by its title bar partly past the screen's edge, a window of ours stays where it was
    // let go, on the X server as in Qt, also once minimised and shown again. On two screens side by
    // side, the window dragged past the first one's right edge stands across both.
    void aWindowStaysWhereThePersonDragsIt_data()
    {
        QTest::addColumn<QString>("window");
        // Where the frame is dragged: its right edge past the screen's by 200 px, or its left edge
        // to x −198.
        QTest::addColumn<bool>("right");
        for (const QString& window : {QStringLiteral("main window"), QStringLiteral("action form"),
                                      QStringLiteral("first-run window")}) {
            QTest::addRow("%s, right", qPrintable(window)) << window << true;
            QTest::addRow("%s, left", qPrintable(window)) << window << false;
        }
    }

    void aWindowStaysWhereThePersonDragsIt()
    {
        QFETCH(QString, window);
        QFETCH(bool, right);
        OpenWindow opened(window);
        QVERIFY(opened.window);
        QWidget* shown = opened.window;
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const std::optional<OnServer> before = waitFor([&] { return settled(shown); });
        QVERIFY2(before, qPrintable(describeWindow(shown)));
        const QRect screen = inServerPixels(QGuiApplication::primaryScreen()->geometry(), shown);
        const QRect frame = before->framed();
        if (window == QLatin1String("main window")) {
            // Placed by nobody, it stands where the window manager put it: in the middle of the area.
            const QPoint middle = inServerPixels(shown->screen()->availableGeometry(), shown).center();
            QVERIFY2((frame.center() - middle).manhattanLength() <= 2,
                     qPrintable(QStringLiteral("%1; the middle of the area (%2,%3)")
                                    .arg(before->describe())
                                    .arg(middle.x())
                                    .arg(middle.y())));
        }
        const QPoint by =
            right ? QPoint(screen.right() + 200 - frame.right(), 0) : QPoint(-198 - frame.left(), 0);
        // By the middle of its title bar.
        QVERIFY(drag(QPoint(frame.center().x(), frame.top() + before->frame.top() / 2), by));

        const QRect dragged = before->content.translated(by);
        const auto standsDragged = [&](const std::optional<OnServer>& server) {
            return server && server->content == dragged ? server : std::nullopt;
        };
        QVERIFY2(waitFor([&] { return standsDragged(standing(shown)); }),
                 qPrintable(
                     QStringLiteral("dragged to %1; %2").arg(describeRect(dragged), describeWindow(shown))));
        // Whatever Qt does once it has heard of the move.
        QCoreApplication::processEvents();
        QCOMPARE(shown->geometry(), inQtPixels(dragged, shown));
        if (window == QLatin1String("main window") && right)
            screenshot(pictureName(QStringLiteral("dragged")));

        // Minimised by the window manager and brought back as a taskbar does: where it was left.
        if (window == QLatin1String("action form"))
            return; // it goes with the main window
        const QString id = QString::number(shown->winId());
        QVERIFY(xdotool({"windowminimize", "--sync", id}));
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible() || shown->isMinimized(), 10000);
        QVERIFY(xdotool({"windowactivate", "--sync", id}));
        QVERIFY2(
            waitFor([&] { return standsDragged(settledWhereLeft(shown)); }),
            qPrintable(QStringLiteral("left at %1; %2").arg(describeRect(dragged), describeWindow(shown))));
        QCoreApplication::processEvents();
        QCOMPARE(shown->geometry(), inQtPixels(dragged, shown));
    }

    // The main window maximised by the maximise button of its title bar takes the whole area with
    // the window manager's maximised state, and restored by the same button, takes back its size and
    // its place.
    void theMainWindowMaximisesAndRestores()
    {
        OpenWindow opened(QStringLiteral("main window"));
        QWidget* window = opened.window;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const std::optional<OnServer> normal = waitFor([&] { return settled(window); });
        QVERIFY2(normal, qPrintable(describeWindow(window)));
        QVERIFY2(!normal->maximised(), qPrintable(normal->describe()));

        const QRect areaOnServer = inServerPixels(area, window);
        QVERIFY(clickAt(normal->framed().topRight() + maximiseButton));
        const std::optional<OnServer> maximised = waitFor([&]() -> std::optional<OnServer> {
            const std::optional<OnServer> server = standing(window);
            if (server && server->maximised() && server->framed() == areaOnServer && window->isMaximized())
                return server;
            return std::nullopt;
        });
        QVERIFY2(
            maximised,
            qPrintable(
                QStringLiteral("the area %1; %2").arg(describeRect(areaOnServer), describeWindow(window))));
        QCoreApplication::processEvents();
        QVERIFY(window->isMaximized());
        QCOMPARE(window->geometry(), inQtPixels(maximised->content, window));
        screenshot(pictureName(QStringLiteral("maximised")));

        QVERIFY(clickAt(maximised->framed().topRight() + maximiseButton));
        const std::optional<OnServer> restored = waitFor([&]() -> std::optional<OnServer> {
            const std::optional<OnServer> server = standing(window);
            if (server && !server->maximised() && server->content == normal->content &&
                !window->isMaximized())
                return server;
            return std::nullopt;
        });
        QVERIFY2(restored,
                 qPrintable(QStringLiteral("before %1; %2").arg(normal->describe(), describeWindow(window))));
        QCoreApplication::processEvents();
        QCOMPARE(window->geometry(), inQtPixels(normal->content, window));
    }

    void actionFormGrowsInsideTheScreen()
    {
        RunShell shell;
        const QString destination = shell.tree.folder(
            QStringLiteral("Projects and clients 2026/Invoices, receipts and other paperwork to keep/"
                           "A very long folder name that keeps going for quite a while"));
        MainWindowModel model;
        model.setTab(MainTab::actions);
        MainWindowScene scene(*shell.coordinator, model);
        ActionFormServices forms;
        forms.chooseFolder = [&](const std::optional<Path>&) { return std::optional<Path>(destination); };
        scene.setActionFormServices(forms);
        scene.open();
        QWidget* window = scene.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Framed by the window manager, title bar included, inside the area.
        QTRY_VERIFY2_WITH_TIMEOUT(
            window->frameGeometry() != window->geometry() && area.contains(window->frameGeometry()),
            qPrintable(describeRect(window->frameGeometry()) + describeRect(window->geometry())), 10000);

        // "Créer une action", then « Plus de critères » and a folder with a long path.
        ActionsTab* tab = scene.actionsTab();
        QVERIFY(tab);
        AddCard* create = tab->view()->createCard();
        tab->findChild<QScrollArea*>()->ensureWidgetVisible(create);
        QVERIFY(click(create));
        QTRY_VERIFY(tab->view()->form() && tab->view()->form()->isVisible());
        ActionForm* form = tab->view()->form();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // Framed, and where it stays: inside the area, where the X server has it too, as the window
        // with the keyboard.
        QTRY_VERIFY2_WITH_TIMEOUT(
            form->frameGeometry() != form->geometry() && area.contains(form->frameGeometry()) &&
                serverGeometry(form) == form->geometry() && hasKeyboard(form),
            qPrintable(QStringLiteral("frame %1, window %2, on the X server %3, keyboard %4")
                           .arg(describeRect(form->frameGeometry()), describeRect(form->geometry()),
                                describeRect(serverGeometry(form).value_or(QRect())),
                                hasKeyboard(form) ? QStringLiteral("there") : QStringLiteral("elsewhere"))),
            10000);
        QVERIFY(click(form->moreCriteriaButton()));
        QTRY_VERIFY(form->criteriaBox()->isVisible());
        QVERIFY(click(form->chooseButton()));
        QTRY_VERIFY(form->state().destination.has_value());

        // Taller than the area leaves: the whole height of the area and no more, its fields
        // scrolling above the buttons, which are in view.
        const auto describe = [form] {
            return QStringLiteral("form %1, buttons %2 %3")
                .arg(describeRect(form->frameGeometry()), describeRect(onScreen(form->closeButton())),
                     describeRect(onScreen(form->saveButton())));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(form->frameGeometry()) &&
                                      form->frameGeometry().height() == area.height(),
                                  qPrintable(describe()), 10000);
        QVERIFY2(area.contains(onScreen(form->closeButton())), qPrintable(describe()));
        QVERIFY2(area.contains(onScreen(form->saveButton())), qPrintable(describe()));
        QVERIFY(form->scrollArea()->viewport()->height() < form->scrollArea()->widget()->height());
        const QString shown = form->destinationLabel()->text();
        QVERIFY2(shown.startsWith(QStringLiteral("…")) &&
                     shown.endsWith(QStringLiteral("keeps going for quite a while")),
                 qPrintable(shown));
        QTest::qWait(300);
        screenshot(QStringLiteral("small_screen_x11_form"));

        // The save button, clicked where it shows, saves.
        QVERIFY(click(form->saveButton()));
        QTRY_COMPARE(shell->layout().customActions.size(), 1);
    }
};

QTEST_MAIN(TestSmallScreenX11)
#include "tst_small_screen_x11.moc"
