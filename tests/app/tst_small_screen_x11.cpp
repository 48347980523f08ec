// A laptop's screen on an X server with openbox (scripts/with-x11-desktop.sh at 1366×768, a bar of
// 32 px along the top and a panel of 40 px along the bottom, which openbox keeps out of its work
// area): the main window opens inside the area the panels leave, and the action form it opens,
// grown by « Plus de critères » past that area's height, stays inside it with its buttons in view,
// its fields scrolling, and a long destination elided at its start. Screenshots are saved to look at.

#include "LaptopScreen.h"
#include "PointerActions.h"
#include "RunShell.h"
#include "app/ActionsTab.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/AddCard.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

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
        // The desktop this test is about, as Qt hears it from the window manager.
        const QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->geometry(), QRect(0, 0, 1366, 768));
        QTRY_COMPARE(screen->availableGeometry(), area);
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
