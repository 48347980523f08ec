// The Actions tab in a real main window on an X server with openbox (scripts/with-x11-desktop.sh),
// driven by xdotool's pointer and keyboard: a custom action made in the tab (the words of the file
// names and a folder), then chosen by its digit on the rosette opened over a real folder, runs and
// moves the matching files. Screenshots are saved to look at.

#include "FocusMoves.h"
#include "PointerActions.h"
#include "RunShell.h"
#include "app/ActionsTab.h"
#include "app/FloatingPanel.h"
#include "app/GlobalKeyBackends.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/AddCard.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/mainwindow/MainWindow.h"

#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QScrollArea>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

class TestActionsTabX11 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(missingPointerTool().isEmpty(), qPrintable(missingPointerTool()));
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server");
    }

    void actionMadeInTheTabRunsFromTheRosette()
    {
        // The panels take the keyboard as the application has them do on X11.
        GlobalKeyBackends desktop(platform::BackendChoice::HotKeys::x11Grab);
        RunShell shell(true, [&](ShellBackends& backends) { desktop.fill(backends); });
        // A folder of files: two invoices as PDF, a picture and notes.
        const QString desk = shell.tree.folder(QStringLiteral("Bureau"));
        for (const QString& name :
             {QStringLiteral("facture-mars.pdf"), QStringLiteral("Facture avril.pdf")}) {
            QPdfWriter pdf(desk + '/' + name);
            QPainter painter(&pdf);
            painter.drawText(100, 100, QStringLiteral("Facture"));
        }
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QVERIFY(picture.save(desk + QStringLiteral("/photo.png")));
        shell.tree.file(QStringLiteral("Bureau/notes.txt"), "Acheter du pain\n");
        const QString invoices = shell.tree.folder(QStringLiteral("Papiers/Factures"));

        MainWindowModel model;
        model.setTab(MainTab::actions);
        MainWindowScene scene(*shell.coordinator, model);
        ActionFormServices forms;
        forms.chooseFolder = [&](const std::optional<Path>&) { return std::optional<Path>(invoices); };
        scene.setActionFormServices(forms);
        scene.open();
        QVERIFY(QTest::qWaitForWindowExposed(scene.window()));
        ActionsTab* tab = scene.actionsTab();
        QVERIFY(tab);
        AddCard* create = tab->view()->createCard();
        tab->findChild<QScrollArea*>()->ensureWidgetVisible(create);
        QTest::qWait(500);
        screenshot(QStringLiteral("actions_tab_x11_1_tab"));

        // "Créer une action", the words, the folder, "Créer l'action".
        QVERIFY(click(create));
        QTRY_VERIFY(tab->view()->form() && tab->view()->form()->isVisible());
        ActionForm* form = tab->view()->form();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::qWait(300);
        QVERIFY(click(form->nameWordsField()));
        QVERIFY(xdotool({"type", "--delay", "30", "facture"}));
        QTRY_COMPARE(form->nameWordsField()->text(), QStringLiteral("facture"));
        QVERIFY(click(form->chooseButton()));
        QTRY_VERIFY(form->state().destination.has_value());
        QTRY_VERIFY(form->saveButton()->isEnabled());
        screenshot(QStringLiteral("actions_tab_x11_2_form"));
        QVERIFY(click(form->saveButton()));

        // The seventh petal, kept by the coordinator and saved.
        QTRY_COMPARE(shell->layout().customActions.size(), 1);
        const CustomAction made = shell->layout().customActions.first();
        QCOMPARE(made.name, QStringLiteral("Facture"));
        QCOMPARE(made.filter.nameContains, QStringLiteral("facture"));
        QCOMPARE(made.destination, Path(invoices));
        QCOMPARE(shell->layout().items.size(), 7);
        QCOMPARE(shell->layout().items.last(), PetalItem::custom(made.id));
        QCOMPARE(Coordinator::loadPetalLayout(shell.settings), shell->layout());
        QTRY_COMPARE(tab->view()->tiles().size(), 7);
        QTest::qWait(300);
        screenshot(QStringLiteral("actions_tab_x11_3_saved"));

        // Chosen on the rosette over the folder by its digit, then the preview validated with Return.
        // What the keyboard went through, for a failure to tell.
        FocusMoves moves;
        for (FloatingPanel* panel : {shell->rosacePanel(), shell->previewPanel()}) {
            panel->winId();
            moves.watch(panel->windowHandle());
        }
        QVERIFY(shell->openRosace(desk, QPoint(640, 512), RosaceSource::folder));
        QTRY_VERIFY_WITH_TIMEOUT(shell->outcomes().contains(RuleAction::custom(made)), 30000);
        QTRY_VERIFY2(shell->rosacePanel()->isActiveWindow(), qPrintable(moves.text()));
        QTest::qWait(500);
        screenshot(QStringLiteral("actions_tab_x11_4_rosette"));
        moves.note(QStringLiteral("key 7"));
        QVERIFY(xdotool({"key", "7"}));
        QTRY_VERIFY2_WITH_TIMEOUT(shell->previewPanel()->isVisible() &&
                                      shell->previewPanel()->isActiveWindow(),
                                  qPrintable(moves.text()), 10000);
        QTest::qWait(300);
        screenshot(QStringLiteral("actions_tab_x11_5_preview"));
        QVERIFY(xdotool({"key", "Return"}));
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(invoices + QStringLiteral("/facture-mars.pdf")) &&
                                      QFile::exists(invoices + QStringLiteral("/Facture avril.pdf")),
                                  qPrintable(moves.text()), 20000);
        QVERIFY(!QFile::exists(desk + QStringLiteral("/facture-mars.pdf")));
        QVERIFY(!QFile::exists(desk + QStringLiteral("/Facture avril.pdf")));
        QVERIFY(QFile::exists(desk + QStringLiteral("/photo.png")));
        QVERIFY(QFile::exists(desk + QStringLiteral("/notes.txt")));
        QTest::qWait(300);
        screenshot(QStringLiteral("actions_tab_x11_6_done"));
    }
};

QTEST_MAIN(TestActionsTabX11)
#include "tst_actions_tab_x11.moc"
