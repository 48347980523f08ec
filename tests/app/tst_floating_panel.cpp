#include "FakeWindowTranslucency.h"
#include "RoundContent.h"
#include "app/FloatingPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace quorvane;

namespace {

// A panel with a label and two fields, the second one read-only.
struct FieldPanel
{
    FloatingPanel panel{true, false, QStringLiteral("essai")};
    QLineEdit* field = nullptr;
    QStringList seen; // which handler saw which key, in order

    FieldPanel()
    {
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->addWidget(new QLabel(QStringLiteral("Chercher")));
        field = new QLineEdit;
        layout->addWidget(field);
        panel.setContent(content);
        panel.present();
        field->setFocus();
        QApplication::setActiveWindow(&panel);
    }
};

} // namespace

class TestFloatingPanel : public QObject
{
    Q_OBJECT
private slots:
    void configuration()
    {
        FloatingPanel keyboard(true, true, QStringLiteral("Quorvane — aperçu"));
        FloatingPanel toast(false, false, QStringLiteral("Quorvane — message"));
        QVERIFY(keyboard.windowFlags() & Qt::Tool);
        QVERIFY(keyboard.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(keyboard.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(keyboard.windowFlags() & Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!(keyboard.windowFlags() & Qt::NoDropShadowWindowHint));
        // A toast never takes the focus from the window the user works in.
        QVERIFY(toast.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        QVERIFY(toast.testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(toast.windowFlags() & Qt::NoDropShadowWindowHint);
        // Closing hides: the panel is shown again later.
        keyboard.present();
        QVERIFY(keyboard.isVisible());
        keyboard.close();
        QVERIFY(!keyboard.isVisible());
        keyboard.present();
        QVERIFY(keyboard.isVisible());
    }

    void keysBeforeTheField()
    {
        FieldPanel p;
        p.panel.setOnKeyDownBeforeField([&](QKeyEvent* event) {
            p.seen << "avant:" + QKeySequence(event->key()).toString();
            return event->key() == Qt::Key_Down; // the handler moves a list, the field never sees it
        });
        p.panel.setOnKeyDown([&](QKeyEvent* event) {
            p.seen << "après:" + QKeySequence(event->key()).toString();
            return false;
        });
        QTest::keyClicks(p.field, "ab");
        QTest::keyClick(p.field, Qt::Key_Down);
        QCOMPARE(p.field->text(), QString("ab"));
        QCOMPARE(p.seen, QStringList({"avant:A", "avant:B", "avant:Down"}));
    }

    void keysAfterTheField()
    {
        // A key the field does not take (Escape, Return in a line edit) reaches onKeyDown once.
        FieldPanel p;
        int calls = 0;
        p.panel.setOnKeyDown([&](QKeyEvent* event) {
            ++calls;
            return event->key() == Qt::Key_Escape;
        });
        QTest::keyClick(p.field, Qt::Key_Escape);
        QCOMPARE(calls, 1);
        QTest::keyClicks(p.field, "x");
        QCOMPARE(calls, 1); // typed into the field, not handed on
        QCOMPARE(p.field->text(), QString("x"));
        // A modifier pressed alone is nobody's key.
        QTest::keyClick(p.field, Qt::Key_Shift);
        QCOMPARE(calls, 1);
    }

    void editShortcuts()
    {
        FieldPanel p;
        p.field->setText("bonjour");
        QTest::keyClick(p.field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(p.field->selectedText(), QString("bonjour"));
        QTest::keyClick(p.field, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("bonjour"));
        QTest::keyClick(p.field, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(p.field->text(), QString());
        QTest::keyClick(p.field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(p.field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(p.field->text(), QString("bonjourbonjour"));
        QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(p.field->text(), QString("bonjour"));
        QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(p.field->text(), QString("bonjourbonjour"));
    }

    void ctrlKeyConsumedByThePanelFirst()
    {
        // The preview's Ctrl+Z is the panel's: the field's own undo is not tried.
        FieldPanel p;
        p.field->setText("abc");
        p.field->end(false);
        QTest::keyClicks(p.field, "d");
        int calls = 0;
        p.panel.setOnKeyDown([&](QKeyEvent* event) {
            ++calls;
            return event->key() == Qt::Key_Z && event->modifiers() == Qt::ControlModifier;
        });
        QTest::keyClick(p.field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(calls, 1);
        QCOMPARE(p.field->text(), QString("abcd"));
    }

    void inputMethodComposition()
    {
        // While an input method composes, its keys are its own: the handler is not asked.
        FieldPanel p;
        int calls = 0;
        p.panel.setOnKeyDownBeforeField([&](QKeyEvent*) {
            ++calls;
            return true;
        });
        QInputMethodEvent composing(QStringLiteral("ka"), {});
        QApplication::sendEvent(p.field, &composing);
        QTest::keyClick(p.field, Qt::Key_Return);
        QCOMPARE(calls, 0);
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("か"));
        QApplication::sendEvent(p.field, &committed);
        QTest::keyClick(p.field, Qt::Key_Return);
        QCOMPARE(calls, 1);
        QCOMPARE(p.field->text(), QString("か"));
    }

    void firstEditableTextField()
    {
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        layout->addWidget(new QLabel("Étiquette"));
        auto* readOnly = new QLineEdit;
        readOnly->setReadOnly(true);
        layout->addWidget(readOnly);
        auto* inner = new QWidget;
        auto* innerLayout = new QVBoxLayout(inner);
        auto* nested = new QLineEdit;
        innerLayout->addWidget(nested);
        layout->addWidget(inner);
        auto* later = new QLineEdit;
        layout->addWidget(later);
        QCOMPARE(FloatingPanel::firstEditableTextField(&root), nested);
        nested->setReadOnly(true);
        QCOMPARE(FloatingPanel::firstEditableTextField(&root), later);
        later->setReadOnly(true);
        QCOMPARE(FloatingPanel::firstEditableTextField(&root), nullptr);
    }

    void fitToContent()
    {
        FloatingPanel panel(true, true, QStringLiteral("essai"));
        auto* content = new QWidget;
        content->setFixedSize(300, 200);
        panel.setContent(content);
        QCOMPARE(panel.size(), QSize(300, 200));
        panel.move(100, 120);
        panel.present();
        content->setFixedSize(360, 260);
        panel.fitToContent();
        QCOMPARE(panel.geometry(), QRect(100, 120, 360, 260));
        // Taller than the screen: its top goes to the top of the available area.
        const QRect available = panel.screen()->availableGeometry();
        content->setFixedSize(360, available.height() + 200);
        panel.fitToContent();
        QCOMPARE(panel.geometry().top(), available.top());
        QCOMPARE(panel.geometry().left(), 100);
        // No content: nothing changes.
        FloatingPanel empty(false, false, QStringLiteral("vide"));
        empty.setGeometry(5, 6, 7, 8);
        empty.fitToContent();
        empty.refitWidth();
        QCOMPARE(empty.geometry(), QRect(5, 6, 7, 8));
    }

    // Where the desktop does not blend windows, the panel is cut to what its content draws.
    void shapeWithoutTranslucency()
    {
        test::FakeWindowTranslucency translucency(false);
        FloatingPanel panel(true, false, QStringLiteral("Quorvane — rosace"));
        panel.setTranslucency(&translucency);
        auto* content = new RoundContent;
        content->setFixedSize(200, 200);
        panel.setContent(content);
        panel.present();
        QVERIFY(panel.mask().contains(QPoint(100, 100)));
        QVERIFY(panel.mask().contains(QPoint(100, 25)));
        QVERIFY(!panel.mask().contains(QPoint(2, 2)));   // the square's corner
        QVERIFY(!panel.mask().contains(QPoint(100, 5))); // the faint shadow
        // Resized: cut again to the larger disc.
        content->setFixedSize(300, 300);
        panel.fitToContent();
        QVERIFY(panel.mask().contains(QPoint(150, 275)));
        QVERIFY(!panel.mask().contains(QPoint(3, 3)));
        // A compositor arrives, then goes.
        translucency.setAvailable(true);
        QVERIFY(panel.mask().isEmpty());
        translucency.setAvailable(false);
        QVERIFY(panel.mask().contains(QPoint(150, 150)));
        QVERIFY(!panel.mask().contains(QPoint(3, 3)));
        // Without a say on translucency, the desktop is taken to blend: no cut.
        panel.setTranslucency(nullptr);
        QVERIFY(panel.mask().isEmpty());
    }

    void whereTheKeyboardWent_data()
    {
        QTest::addColumn<QString>("taker");
        QTest::addColumn<bool>("resigns");
        // Windows of ours the panel did not open: the keyboard is theirs for good.
        QTest::newRow("our main window") << "window" << true;
        QTest::newRow("a dialog of our main window") << "windowDialog" << true;
        QTest::newRow("another panel that takes the keyboard") << "panel" << true;
        QTest::newRow("no window") << "none" << true;
        // What the panel opened itself, or a panel that only tells, hands it back.
        QTest::newRow("a dialog over the panel") << "ownDialog" << false;
        QTest::newRow("the panel's own menu") << "menu" << false;
        QTest::newRow("a panel that only tells") << "telling" << false;
    }

    // A panel that had the keyboard resigns once a window it did not open takes it, be it one of
    // ours: left on screen over the window the person works in, nothing else would close it.
    void whereTheKeyboardWent()
    {
        QFETCH(QString, taker);
        QFETCH(bool, resigns);
        QWidget mainWindow;
        mainWindow.setWindowTitle(QStringLiteral("Quorvane"));
        mainWindow.resize(400, 300);
        mainWindow.show();
        QApplication::setActiveWindow(&mainWindow);
        QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        FieldPanel panel;
        QVERIFY(QTest::qWaitForWindowActive(&panel.panel));
        QCoreApplication::processEvents();
        QVERIFY(panel.panel.isActiveWindow());
        QSignalSpy resigned(&panel.panel, &FloatingPanel::resignedKey);

        std::unique_ptr<QWidget> other;
        if (taker == "window") {
            mainWindow.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&mainWindow));
        } else if (taker == "windowDialog" || taker == "ownDialog") {
            other = std::make_unique<QWidget>(taker == "ownDialog" ? panel.panel.content() : &mainWindow,
                                              Qt::Dialog);
            other->resize(200, 100);
            other->show();
            other->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(other.get()));
        } else if (taker == "panel" || taker == "telling") {
            auto* shown = new FloatingPanel(taker == "panel", false, QStringLiteral("autre"));
            other.reset(shown);
            auto* content = new QWidget;
            content->setFixedSize(100, 100);
            shown->setContent(content);
            shown->present();
            shown->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(shown));
        } else if (taker == "menu") {
            auto* menu = new QMenu(panel.field);
            other.reset(menu);
            menu->addAction(QStringLiteral("Ouvrir"));
            menu->popup(panel.panel.geometry().center());
            QVERIFY(QTest::qWaitForWindowExposed(menu));
        } else {
            QApplication::setActiveWindow(nullptr);
        }
        QCoreApplication::processEvents();
        QCOMPARE(resigned.size(), resigns ? 1 : 0);
    }

    // A content first drawn while a part of it repaints without a pause (a spinner that turns as
    // long as some work lasts) is cut to its shape all the same, without waiting for the pause.
    void shapeFollowsAContentThatNeverPauses()
    {
        test::FakeWindowTranslucency translucency(false);
        FloatingPanel panel(true, false, QStringLiteral("Quorvane — rosace"));
        panel.setTranslucency(&translucency);
        auto* content = new RoundContent;
        content->setFixedSize(200, 200);
        content->drawing = false;
        panel.setContent(content);
        panel.present();
        // Past the entrance, which the panel cuts again at its end: still nothing drawn.
        QTest::qWait(400);
        QVERIFY(!panel.mask().contains(QPoint(100, 100)));
        content->drawing = true;
        QTimer spinner;
        spinner.setInterval(4);
        QObject::connect(&spinner, &QTimer::timeout, content, [content] { content->update(90, 90, 20, 20); });
        spinner.start();
        QTRY_VERIFY_WITH_TIMEOUT(panel.mask().contains(QPoint(100, 100)), 2000);
        QVERIFY(!panel.mask().contains(QPoint(2, 2)));
    }
};

QTEST_MAIN(TestFloatingPanel)
#include "tst_floating_panel.moc"
