#include "CoordinatorShell.h"
#include "app/FloatingPanel.h"
#include "ui/preview/ToastView.h"
#include "ui/preview/WaitingToastView.h"
#include "ui/rosette/RosaceModel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>
#include <chrono>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;
using Key = platform::TemporaryKeys::Key;

namespace {

const ToastView* shownToast(Coordinator& coordinator)
{
    return coordinator.toastPanel()->isVisible()
               ? qobject_cast<const ToastView*>(coordinator.toastPanel()->content())
               : nullptr;
}

// Where the toast panel must be for its content on the primary screen: centred, its bottom 40 px
// above the bottom of the available area.
void verifyPlaced(Coordinator& coordinator)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = coordinator.toastPanel()->geometry();
    const auto* toast = qobject_cast<const ToastCapsule*>(coordinator.toastPanel()->content());
    QVERIFY(toast);
    QCOMPARE(frame.size(), toast->fittingSize());
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    QCOMPARE(frame.y() + frame.height(), area.y() + area.height() - 40);
}

} // namespace

class TestToastFlow : public QObject
{
    Q_OBJECT
private slots:
    void staysItsContentsDuration_data()
    {
        QTest::addColumn<ToastContent>("content");
        QTest::addColumn<int>("seconds");
        QTest::newRow("busy") << ToastContent::busy(false) << 3;
        QTest::newRow("undo without conflict") << ToastContent::undone(4) << 3;
        QTest::newRow("undo with conflicts") << ToastContent::undone(4, 1) << 5;
        QTest::newRow("tidied") << ToastContent::tidied(12) << 5;
        QTest::newRow("failure") << ToastContent::failure("Le dossier a disparu.") << 5;
    }
    void staysItsContentsDuration()
    {
        QFETCH(ToastContent, content);
        QFETCH(int, seconds);
        CoordinatorShell shell;
        shell->start();
        shell->showToast(content);
        QVERIFY(shownToast(*shell));
        QCOMPARE(shownToast(*shell)->content(), content);
        verifyPlaced(*shell);
        QCOMPARE(shell.announcer.texts(), QStringList{content.message()});
        QVERIFY(shell->toastDismissal());
        shell.clock.advance(std::chrono::seconds(seconds) - 1ms);
        QVERIFY(shell->toastPanel()->isVisible());
        shell.clock.advance(1ms);
        QVERIFY(!shell->toastPanel()->isVisible());
        QVERIFY(!shell->toastDismissal());
    }

    void aNewerToastKeepsItsOwnTime()
    {
        CoordinatorShell shell;
        shell->start();
        shell->showToast(ToastContent::tidied(3));
        shell.clock.advance(4s);
        shell->showToast(ToastContent::binned(2));
        shell.clock.advance(2s); // the first toast's 5 s have passed
        QVERIFY(shownToast(*shell));
        QCOMPARE(shownToast(*shell)->content(), ToastContent::binned(2));
        shell.clock.advance(3s);
        QVERIFY(!shell->toastPanel()->isVisible());
        QCOMPARE(shell.clock.pendingCount(), 0);
    }

    void undoKeyLivesWithItsToast()
    {
        CoordinatorShell shell;
        shell->start();

        // Ctrl+Z and "Annuler" both undo the last run while the toast shows: during another undo,
        // that is refused with the undo's busy toast.
        shell->setUndoableRun(UndoableRun{7, 3, "Par catégorie"});
        shell->setUndoing(true);
        shell->showToast(ToastContent::tidied(3), true);
        QVERIFY(shell->hasUndoHotKey() && shell.keys.isHeld(Key::undo));
        QVERIFY(shownToast(*shell)->hasUndo());
        emit const_cast<ToastView*>(shownToast(*shell))->undoRequested();
        QCOMPARE(shownToast(*shell)->content(), ToastContent::busy(true));
        // The busy toast released the key at once and did not take it again.
        QVERIFY(!shell->hasUndoHotKey());
        shell->showToast(ToastContent::tidied(3), true);
        QVERIFY(shell.keys.press(Key::undo));
        QCOMPARE(shownToast(*shell)->content(), ToastContent::busy(true));
        QVERIFY(!shell.keys.isHeld(Key::undo));
        shell->setUndoing(false);
        QVERIFY(!shell.keys.isHeld(Key::undo));
        QVERIFY(!shell->hasUndoHotKey());
        shell.clock.advance(3s);
        QVERIFY(!shell->toastPanel()->isVisible());
        QCOMPARE(shell.keys.events,
                 (QList<RecordingTemporaryKeys::Event>{
                     {Key::undo, true}, {Key::undo, false}, {Key::undo, true}, {Key::undo, false}}));

        // The timer of a toast with undo releases the key with the toast.
        shell->showToast(ToastContent::renamed(1), true);
        shell.clock.advance(5s);
        QVERIFY(!shell.keys.isHeld(Key::undo));

        // The keyboard back in the window that had it before ours (the preview that had it closed):
        // the key stays. Another application's window activated: the key goes, the toast and its
        // button stay.
        shell->showToast(ToastContent::renamed(1), true);
        shell->applicationActivated(true);
        QVERIFY(shell.keys.isHeld(Key::undo));
        shell->applicationActivated(false);
        QVERIFY(!shell.keys.isHeld(Key::undo));
        QVERIFY(shownToast(*shell) && shownToast(*shell)->hasUndo());

        // A key held elsewhere: no key, the toast and its button still there.
        shell.keys.refuse = true;
        shell->showToast(ToastContent::converted(2), true);
        QVERIFY(!shell->hasUndoHotKey());
        QVERIFY(shownToast(*shell)->hasUndo());
        shell->releaseUndoHotKey(); // nothing held: nothing released
        QCOMPARE(shell.keys.events.count({Key::undo, false}), 4);
    }

    void stopKeyGoesWithActivation()
    {
        CoordinatorShell shell;
        int stops = 0;
        shell->registerStopHotKey([&] { ++stops; });
        QVERIFY(shell->hasStopHotKey());
        QVERIFY(shell.keys.press(Key::stop));
        QCOMPARE(stops, 1);
        shell->applicationActivated(false);
        QVERIFY(!shell->hasStopHotKey());
        QVERIFY(!shell.keys.press(Key::stop));
    }

    void packToastWaitsForIdleness_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::newRow("during a tidy") << false;
        QTest::newRow("during an undo") << true;
    }
    void packToastWaitsForIdleness()
    {
        QFETCH(bool, undoing);
        CoordinatorShell shell;
        shell->start();
        if (undoing)
            shell->setUndoing(true);
        else
            shell->setRun(Task());
        shell->packDownloadFinished(ModelProgress::failed(DownloadProblem::interrupted(true)));
        QVERIFY(!shell->toastPanel()->isVisible());
        QCOMPARE(shell->whenIdle(), 1);
        if (undoing)
            shell->setUndoing(false);
        else
            shell->setRun(std::nullopt);
        QVERIFY(shownToast(*shell));
        QCOMPARE(shownToast(*shell)->content(), ToastContent::packStopped(true));

        // "Reprendre" hides the toast and asks for the download again.
        QSignalSpy download(shell.coordinator.get(), &Coordinator::packDownloadRequested);
        QVERIFY(shownToast(*shell)->hasResume());
        emit const_cast<ToastView*>(shownToast(*shell))->resumeRequested();
        QCOMPARE(download.count(), 1);
        QVERIFY(!shell->toastPanel()->isVisible());

        // A pack ready when idle shows at once, without a button.
        shell->packDownloadFinished(ModelProgress::installed());
        QCOMPARE(shownToast(*shell)->content(), ToastContent::packReady());
        QVERIFY(!shownToast(*shell)->hasResume() && !shownToast(*shell)->hasUndo());
    }

    void panelFollowsAGrowingToast()
    {
        CoordinatorShell shell;
        shell->start();
        shell->rosace()->setScope("Analyse");
        shell->placeToast(new WaitingToastView("Par catégorie", shell->rosace()), "Par catégorie continue.");
        verifyPlaced(*shell);
        const int before = shell->toastPanel()->width();
        shell->rosace()->setScope(
            "Lecture du contenu des fichiers, 12 sur 340 — cela peut prendre un moment");
        QVERIFY(shell->toastPanel()->width() > before);
        verifyPlaced(*shell);
    }
};

QTEST_MAIN(TestToastFlow)
#include "tst_toast_flow.moc"
