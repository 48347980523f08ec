/*
 * Checks a shortcut recorder by clicking it, sending keys to the text field beside it and
 * comparing, in order, everything the recorder reports. Window supplies the scene and turns the
 * recorder's three signals into short strings in one list, so a single comparison covers both
 * which reports came and their sequence. Keys go to the field, which holds the keyboard, so a
 * press the recorder did not intercept would show up as typed text or a triggered action. Each
 * test builds its own Window and clicks before the first key, since listening starts with the
 * click.
 */
#include "X11KeyPress.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/Wording.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

using namespace quorvane;
using platform::Shortcut;
using Rejection = Shortcut::Rejection;
namespace KeyCode = platform::KeyCode;

namespace {

// Position and key are separate arguments, so a test can pair one physical key with whichever
// label a layout gives it. The text stays empty unless the caller passes some.
void press(QWidget* target, int position, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    test::pressX11Key(target, position, key, modifiers, text);
}

// A window with a text field that has the keyboard, a Ctrl+K menu action, and the recorder.
struct Window
{
    // Members are destroyed in reverse order, so this list is still alive when the window deletes
    // the recorder and a recording cut short there reports its stop.
    QStringList events; // what the recorder reported, in order (outlives the window, which reports)
    QWidget window;
    QLineEdit* field = new QLineEdit(&window);
    ShortcutRecorder* recorder = new ShortcutRecorder(Shortcut::defaultRosace(), false, &window);
    QAction* action = new QAction(&window);

    Window()
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(field);
        column->addWidget(recorder);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
        window.addAction(action);
        // The number in a reject entry is the enumerator's value, so reordering Rejection changes
        // the strings expected below. An empty optional withdraws an earlier refusal.
        QObject::connect(recorder, &ShortcutRecorder::onReject, [this](std::optional<Rejection> rejection) {
            events << (rejection ? QStringLiteral("reject %1").arg(int(*rejection))
                                 : QStringLiteral("clear"));
        });
        QObject::connect(recorder, &ShortcutRecorder::onRecordingChange,
                         [this](bool on) { events << (on ? "recording" : "stopped"); });
        // A recorded press becomes its position code, its modifier bits and its label: Ctrl+Alt+R
        // gives "record 15 3 R".
        QObject::connect(recorder, &ShortcutRecorder::onRecord, [this](const Shortcut& shortcut) {
            events << QStringLiteral("record %1 %2 %3")
                          .arg(shortcut.keyCode)
                          .arg(shortcut.modifiers.toInt())
                          .arg(shortcut.key);
        });
        window.show();
        window.activateWindow();
        // The field really has the keyboard only once the window is active, so the constructor
        // waits for that before a test can send its first key.
        field->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    // Clicks toggle: one starts a recording, the next ends it.
    void click() { QTest::mouseClick(recorder, Qt::LeftButton); }
};

} // namespace

class TestShortcutRecorder : public QObject
{
    Q_OBJECT
private slots:
    // One press after a click: accepted presses end the recording before they are handed over;
    // refused ones are reported and the recorder keeps listening.
    void onePress_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QStringList>("after");

        // The click alone reports these two before any key arrives. Each row appends what its own
        // key brings, if anything.
        const QStringList start{"clear", "recording"};
        QTest::newRow("F5 alone") << 96 << int(Qt::Key_F5) << Qt::KeyboardModifiers()
                                  << (start + QStringList{"stopped", "record 96 0 F5"});
        // Control and Alt give 3 and the row with all four modifiers gives 15, so Shift and Super
        // account for the other 12.
        QTest::newRow("Ctrl+Alt+R") << int(KeyCode::r) << int(Qt::Key_R)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                    << (start + QStringList{"stopped", "record 15 3 R"});
        // The key right of Tab types A on a French keyboard: same position as Q on QWERTY, its own label.
        QTest::newRow("Ctrl+Alt+A on AZERTY") << int(KeyCode::q) << int(Qt::Key_A)
                                              << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                              << (start + QStringList{"stopped", "record 12 3 A"});
        // Same position code as the row above, another label: the code follows the place on the
        // keyboard, the label follows the layout.
        QTest::newRow("Ctrl+Alt+Q on QWERTY") << int(KeyCode::q) << int(Qt::Key_Q)
                                              << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                              << (start + QStringList{"stopped", "record 12 3 Q"});
        QTest::newRow("Ctrl+Alt+Maj+Super+arrow")
            << int(KeyCode::leftArrow) << int(Qt::Key_Left)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier |
                                     Qt::MetaModifier)
            << (start + QStringList{"stopped", "record 123 15 ←"});
        // A modifier does not make Escape recordable: with Alt it is refused, while Escape alone,
        // further down, ends the recording.
        QTest::newRow("Alt+Escape") << int(KeyCode::escape) << int(Qt::Key_Escape)
                                    << Qt::KeyboardModifiers(Qt::AltModifier)
                                    << (start + QStringList{"reject 2"});
        QTest::newRow("Tab") << int(KeyCode::tab) << int(Qt::Key_Tab) << Qt::KeyboardModifiers()
                             << (start + QStringList{"reject 2"});
        // Super by itself is not enough of a modifier: both rows get the same refusal, whichever
        // letter goes with it.
        QTest::newRow("Super+K") << 40 << int(Qt::Key_K) << Qt::KeyboardModifiers(Qt::MetaModifier)
                                 << (start + QStringList{"reject 0"});
        QTest::newRow("Super+Q") << int(KeyCode::q) << int(Qt::Key_Q)
                                 << Qt::KeyboardModifiers(Qt::MetaModifier)
                                 << (start + QStringList{"reject 0"});
        // This row and the next do hold Control, so they get past the check that stops the Super
        // rows and are refused for being in use already.
        QTest::newRow("Ctrl+Space, the input method's")
            << int(KeyCode::space) << int(Qt::Key_Space) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << (start + QStringList{"reject 1"});
        QTest::newRow("Ctrl+Alt+T, the terminal's")
            << int(KeyCode::t) << int(Qt::Key_T)
            << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
            << (start + QStringList{"reject 1"});
        // Escape cancels: a stop with neither a record nor a reject before or after it.
        QTest::newRow("Escape alone") << int(KeyCode::escape) << int(Qt::Key_Escape)
                                      << Qt::KeyboardModifiers() << (start + QStringList{"stopped"});
        // A modifier going down is not a combination yet, so nothing is reported and the recorder
        // goes on waiting.
        QTest::newRow("Shift alone") << 56 << int(Qt::Key_Shift) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                     << start;
    }

    void onePress()
    {
        QFETCH(int, position);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QStringList, after);
        Window w;
        w.click();
        QVERIFY(w.recorder->isRecording());
        press(w.field, position, key, modifiers);
        QCOMPARE(w.events, after);
        // The expected end state is read off the last report: "record 15 3 R" or "stopped" mean
        // ended, "reject 2" and "recording" mean still listening. The test for "recording" is
        // exact because accepted presses share its first letters.
        const bool ended = after.last() != "recording" && !after.last().startsWith("reject");
        QCOMPARE(w.recorder->isRecording(), !ended);
        // The button shows what its owner gives it, never the recorded press by itself.
        QCOMPARE(w.recorder->shortcut(), Shortcut::defaultRosace());
        // Nothing reached the text field or the menu action.
        QCOMPARE(w.field->text(), QString());
    }

    // Presses are judged one by one; the caller's sentence for a refusal is left to Escape, which
    // reports nothing, and cleared by the next recording.
    void refusalThenEscapeThenNewRecording()
    {
        Window w;
        w.click();
        press(w.field, int(KeyCode::space), Qt::Key_Space, Qt::ControlModifier);
        press(w.field, 40, Qt::Key_K, Qt::MetaModifier);
        press(w.field, int(KeyCode::escape), Qt::Key_Escape, {});
        // Two refusals in a row without a "clear" between them: the second simply replaces the
        // first, and Escape adds only the stop.
        QCOMPARE(w.events, (QStringList{"clear", "recording", "reject 1", "reject 0", "stopped"}));
        w.events.clear();
        w.click();
        QCOMPARE(w.events, (QStringList{"clear", "recording"}));
        w.click(); // a second click ends it
        QCOMPARE(w.events, (QStringList{"clear", "recording", "stopped"}));
        // Idle: a stop reports nothing.
        w.recorder->stop();
        QCOMPARE(w.events.size(), 3);
    }

    // Keys typed through Qt's own delivery (shortcut override, then the press) reach neither the
    // menu action nor the field while the recorder listens, and reach both again afterwards.
    void swallowsEveryKeyWhileRecording()
    {
        Window w;
        QSignalSpy triggered(w.action, &QAction::triggered);
        w.click();
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QTest::keyClicks(w.field, "ab");
        // Tab would normally move the focus to another widget, so the focus check below shows that
        // it was swallowed too.
        QTest::keyClick(w.field, Qt::Key_Tab);
        QCOMPARE(triggered.size(), 0);
        QCOMPARE(w.field->text(), QString());
        QVERIFY(w.field->hasFocus());
        QVERIFY(w.recorder->isRecording());
        // Ends the recording without a key, so that the same typing can be repeated and must now
        // arrive.
        w.click();
        QTest::keyClicks(w.field, "ab");
        QTest::keyClick(w.field, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w.field->text(), QStringLiteral("ab"));
        QCOMPARE(triggered.size(), 1);
    }

    // The recording ends when another window takes the keyboard, when the button hides, and when
    // it goes away; a window shown with recordsOnAppear starts recording by itself.
    void endsWithTheWindowOrTheButton()
    {
        Window w;
        w.click();
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(w.events, (QStringList{"clear", "recording", "stopped"}));

        // The window has to be active again before the list is emptied, so that the next
        // comparison holds only the new recording.
        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.events.clear();
        w.click();
        w.recorder->hide();
        QCOMPARE(w.events, (QStringList{"clear", "recording", "stopped"}));

        w.events.clear();
        // A hidden button takes no click, so it is shown again for the third ending.
        w.recorder->show();
        w.click();
        // The stop is reported while the recorder is being destroyed. A deleted child leaves its
        // parent's list, so the window does not delete it twice, and the "z" typed next shows that
        // its hold on the keys is gone.
        delete w.recorder;
        QCOMPARE(w.events, (QStringList{"clear", "recording", "stopped"}));
        QTest::keyClicks(w.field, "z");
        QCOMPARE(w.field->text(), QStringLiteral("z"));

        QWidget onboarding;
        auto* appearing = new ShortcutRecorder(Shortcut::defaultRosace(), true, &onboarding);
        // The spy is attached before the window is shown, because showing it is what starts the
        // recording.
        QSignalSpy recording(appearing, &ShortcutRecorder::onRecordingChange);
        onboarding.show();
        QVERIFY(appearing->isRecording());
        QCOMPARE(recording.size(), 1);
    }

    void labelsAndSentences()
    {
        Window w;
        // No translation is installed in this test; the French wording is what the recorder gives
        // without one. Both texts change with the state, so a screen reader can tell idle from
        // listening.
        QCOMPARE(w.recorder->accessibleName(), "Raccourci : Contrôle Alt Espace");
        QCOMPARE(w.recorder->accessibleDescription(), "Choisir un autre raccourci");
        w.click();
        QCOMPARE(w.recorder->accessibleName(), "En attente d'une combinaison");
        QCOMPARE(w.recorder->accessibleDescription(), "Échap pour garder l'ancien");
        QCOMPARE(Wording::shortcutRejection(Rejection::needsControlOrOption),
                 "Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.");
        QCOMPARE(Wording::shortcutRejection(Rejection::reservedBySystem),
                 "Le système se sert déjà de cette combinaison. Choisis-en une autre.");
        QCOMPARE(Wording::shortcutRejection(Rejection::reservedKey),
                 "Cette touche sert déjà partout. Choisis-en une autre.");
    }
};

// The class is declared in a .cpp file, so its generated moc code has to be included here.
QTEST_MAIN(TestShortcutRecorder)
#include "tst_shortcut_recorder.moc"
