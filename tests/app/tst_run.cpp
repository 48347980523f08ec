/*
 * Drives a run of file operations from preview to undo through a test shell, and checks files on
 * disk, toasts, announcements, statistics and the undo offer. In the tests, `shell->` reaches the
 * application object and `shell.` the harness around it: temporary tree, hand-moved clock,
 * recorded announcements and signals. Operations execute on a worker thread, so tests that must
 * act in mid-run hold the worker first, act, then release it and wait for `run()` to become null.
 * The last tests need no shell: they feed hand-made reports, sizes and titles straight to the
 * functions that choose the result toast, add up sizes and pick the symbol.
 */
#include "RunShell.h"
#include "app/FloatingPanel.h"
#include "app/RunFlow.h"
#include "app/RunSymbol.h"
#include "core/Proposal.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/preview/PlanPreviewContent.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ProgressToastView.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastView.h"

#include <QFile>
#include <QtTest>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace quorvane;
using namespace quorvane::test;
using namespace std::chrono_literals;

namespace {

// Whether `other` had the keyboard when `watched` was hidden.
class HideWatch final : public QObject
{
public:
    HideWatch(QWidget* watched, QWidget* other)
        : m_other(other)
    {
        watched->installEventFilter(this);
    }
    std::optional<bool> otherWasActive;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // `!otherWasActive` asks whether the optional is still empty, not whether its value is
        // false, so the first hide is kept and later ones cannot overwrite it.
        if (event->type() == QEvent::Hide && !otherWasActive)
            otherWasActive = m_other->isActiveWindow();
        // Returning false lets the event go on to the watched widget, which must still hide
        // normally.
        return false;
    }

private:
    QWidget* m_other;
};

// Holds the run on its worker thread before its n-th operation (from 1) until the test lets it go.
class Gate
{
public:
    explicit Gate(int before)
        : m_before(before)
    {
    }
    FaultInjection hook()
    {
        // The hook keeps a pointer to this gate, so the gate has to exist for as long as the
        // executor may call it.
        return [this](FaultPoint point) {
            // The counter moves only for `beforeOperation`, as the first test short-circuits for
            // the other fault points. It matches once: with 3, calls 1 and 2 pass, call 3 waits,
            // call 4 and later pass. With 0 it never matches, since the first count is already 1.
            if (point != FaultPoint::beforeOperation || ++m_seen != m_before)
                return;
            std::unique_lock lock(m_mutex);
            m_reached = true;
            m_changed.notify_all();
            // Waiting gives up the mutex, which lets the test thread read `m_reached` and call
            // `release()`. The predicate covers spurious wake-ups, and a release that came before
            // the wait makes it return at once.
            m_changed.wait(lock, [this] { return m_released; });
        };
    }
    bool waitReached()
    {
        // `qWaitFor` keeps processing events while it polls, so the interface stays alive while
        // the worker gets to the gate. It gives false on timeout, which callers turn into a test
        // failure.
        return QTest::qWaitFor([this] {
            std::lock_guard lock(m_mutex);
            return m_reached;
        });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        // Never set back to false: a gate serves one hold, and releasing it again changes nothing.
        m_released = true;
        m_changed.notify_all();
    }
    ~Gate() { release(); }

private:
    const int m_before;
    // Needs no lock, as only the hook touches it; the two flags below are shared between threads
    // and are accessed under `m_mutex`.
    int m_seen = 0; // worker thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reached = false;
    bool m_released = false;
};

// `count` files "work/<prefix>-N.txt", each moved into the folder "work/Documents", which exists.
Plan moves(RunShell& shell, int count, const QString& prefix = QStringLiteral("fichier"))
{
    // Names count from 1 but operations from 0: `operations[0]` moves "fichier-1.txt". A second
    // plan in the same shell needs another prefix if files of the first are still in
    // "work/Documents", or the names would collide.
    Plan plan;
    plan.scope = {shell.tree.folder("work")};
    shell.tree.folder("work/Documents");
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1-%2.txt").arg(prefix).arg(i);
        // The name doubles as the file's content, so the files of one plan differ in their bytes.
        plan.operations.append(FileOperation::move(shell.tree.file("work/" + name, name.toUtf8()),
                                                   shell.tree.path("work/Documents/" + name)));
    }
    return plan;
}

// Starts a run of one move that waits at the gate; whether it got there.
bool startHeldRun(RunShell& shell, Gate& gate)
{
    // The hook has to be in place before `startRun()`, or the worker could pass its first
    // operation unseen. The plan has a single operation, so only a gate made with 1 is ever
    // reached here.
    shell->executor()->setFaultInjection(gate.hook());
    shell.showPreview(moves(shell, 1));
    shell->startRun();
    return gate.waitReached();
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

} // namespace

// Lets the data-driven tests carry a `ToastContent` through `addColumn` and `QFETCH`. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(ToastContent)

class TestRun : public QObject
{
    Q_OBJECT

    // Files of known sizes for the result toasts of size reductions.
    static inline TempTree sizes;

private slots:
    void initTestCase()
    {
        // Written once, before any data function runs, and only read afterwards. The pairs matter:
        // "big" shrinks from 1000 to 400 bytes, "small" would grow from 800 to 900, and
        // "heavy.jpg" is exactly as large as "small". The names "a", "b" and "none" used further
        // down are deliberately absent here.
        sizes.file("big", QByteArray(1000, 'b'));
        sizes.file("big.jpg", QByteArray(400, 'j'));
        sizes.file("small", QByteArray(800, 's'));
        sizes.file("small.jpg", QByteArray(900, 'j'));
        sizes.file("heavy.jpg", QByteArray(800, 'h'));
    }

    void runAndUndoTheCheckedOperations()
    {
        RunShell shell;
        const Plan plan = moves(shell, 3);
        shell.showPreview(plan);
        // Rows count from 0, so this unchecks "fichier-2.txt" and leaves two operations to run.
        shell->preview()->toggle(PlanPreviewModel::Item::row(1)); // the second file stays
        QVERIFY(shell.runToTheEnd());

        QVERIFY(!shell->preview());
        QVERIFY(!shell->previewPanel()->isVisible());
        QVERIFY(!shell->runProgress());
        QVERIFY(exists(shell.tree.path("work/Documents/fichier-1.txt")));
        QVERIFY(exists(shell.tree.path("work/fichier-2.txt")));
        QVERIFY(exists(shell.tree.path("work/Documents/fichier-3.txt")));
        QCOMPARE(shell->historyChanges(), 1);
        const std::int64_t runID = shell->executor()->journal().latestRun()->id;
        QVERIFY(shell->undoableRun());
        QCOMPARE(shell->undoableRun()->id, runID);
        // The count is that of the operations carried out, 2, not of the 3 in the plan.
        QCOMPARE(shell->undoableRun()->count, 2);
        QCOMPARE(shell->undoableRun()->title, QStringLiteral("Par catégorie"));
        QVERIFY(shell.shownToast());
        QCOMPARE(shell.shownToast()->content(), ToastContent::tidied(2, 0));
        QVERIFY(shell.shownToast()->hasUndo());
        QCOMPARE(shell.announcer.texts().last(), ToastContent::tidied(2, 0).message());
        QCOMPARE(shell.signalNames(), QStringList{"Quorvane.Plan.validated"});
        QCOMPARE(shell.analytics.parameters.last().value("stopped"), QStringLiteral("no"));

        // "Annuler" on the result toast puts everything back.
        shell.shownToast()->undoButton()->click();
        // The offer is withdrawn as soon as the undo starts, not when it ends, so the same run
        // cannot be undone twice.
        QVERIFY(shell->isUndoing());
        QVERIFY(!shell->undoableRun());
        QVERIFY(shell.undoToTheEnd());
        QVERIFY(exists(shell.tree.path("work/fichier-1.txt")));
        QVERIFY(exists(shell.tree.path("work/fichier-3.txt")));
        QVERIFY(QDir(shell.tree.path("work/Documents")).isEmpty());
        QCOMPARE(shell.shownToast()->content(), ToastContent::undone(2, 0));
        // An undo cannot itself be undone: its toast has no button and no run is offered, yet it
        // counts as a second change of the history.
        QVERIFY(!shell.shownToast()->hasUndo());
        QVERIFY(!shell->undoableRun());
        QCOMPARE(shell->historyChanges(), 2);
        QCOMPARE(shell.signalNames(), (QStringList{"Quorvane.Plan.validated", "Quorvane.Plan.undone"}));
    }

    void validatingRunsNothing_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::newRow("every row unchecked") << "unchecked";
        QTest::newRow("an undo under way") << "undoing";
        QTest::newRow("no journal") << "no journal";
        QTest::newRow("no preview") << "no preview";
    }

    void validatingRunsNothing()
    {
        QFETCH(QString, situation);
        // Only the "no journal" row passes false here; the other rows get a shell with its
        // journal.
        RunShell shell(situation != "no journal");
        const Plan plan = moves(shell, 1);
        shell.showPreview(plan);
        if (situation == "unchecked")
            shell->preview()->toggle(PlanPreviewModel::Item::row(0));
        // Sets the state alone, with no undo really running, so nothing can end it before
        // `startRun()` is called.
        if (situation == "undoing")
            shell->setUndoing(true);
        if (situation == "no preview")
            shell->setPreview(nullptr);
        shell->startRun();
        // The refusal is silent in all four situations: no run, no toast, no history change, no
        // signal, and the file still at its source.
        QVERIFY(!shell->run());
        QVERIFY(!shell->toastPanel()->isVisible());
        QCOMPARE(shell->historyChanges(), 0);
        QVERIFY(exists(plan.operations[0].source));
        QVERIFY(shell.signalNames().isEmpty());
    }

    void progressAndStop_data()
    {
        // The stop is pressed while the run waits before this operation (from 1; 0: before it
        // begins); that operation still completes.
        QTest::addColumn<int>("heldAt");
        // Equal to `heldAt` in both rows: held before operation 3, two are done, and the third
        // still completes after the stop, which makes 3. Undo is offered only when something was
        // done.
        QTest::addColumn<int>("done");
        QTest::addColumn<bool>("offersUndo");
        QTest::newRow("after 3 of 10") << 3 << 3 << true;
        QTest::newRow("before the first") << 0 << 0 << false;
    }

    void progressAndStop()
    {
        QFETCH(int, heldAt);
        QFETCH(int, done);
        QFETCH(bool, offersUndo);
        RunShell shell;
        const Plan plan = moves(shell, 10);
        Gate gate(heldAt);
        // Being recursive, the lock can be taken again by this thread while it already holds it;
        // the worker has to wait. It must be unlocked by the thread that locked it, which is this
        // one.
        std::recursive_mutex& journalLock = shell->executor()->journal().lock();
        if (heldAt == 0)
            journalLock.lock(); // the run waits for the journal
        else
            shell->executor()->setFaultInjection(gate.hook());
        shell.showPreview(plan);
        shell->startRun();
        QVERIFY(shell->run());
        if (heldAt > 0)
            QVERIFY(gate.waitReached());

        // The progress shows only once the wait is over, with the count so far.
        shell.clock.advance(279ms);
        // The delay is 280 ms on the shell's clock: nothing at 279, the progress toast one
        // millisecond later. The clock is moved by hand, so the speed of the machine plays no
        // part.
        QVERIFY(!shell.shownProgress());
        shell.clock.advance(1ms);
        QVERIFY(shell.shownProgress());
        QVERIFY(shell->toastPanel()->isVisible());
        QCOMPARE(shell.announcer.texts().last(), QStringLiteral("Rangement en cours"));
        // Retried because the count is reported from the worker thread. Held before operation 3,
        // it settles at 2; held before the run begins, `std::max` turns -1 into 0.
        QTRY_COMPARE(shell->runProgress()->done(), std::max(heldAt - 1, 0));
        QCOMPARE(shell->runProgress()->total(), 10);

        // A refused request shows in the progress toast.
        QVERIFY(!shell->undo(1, false));
        // The refused undo leaves the progress toast in place and adds a notice to it, which is
        // gone 3 seconds later.
        QCOMPARE(shell->runProgress()->notice(), ToastContent::busy(false).message());
        shell.clock.advance(3s);
        QCOMPARE(shell->runProgress()->notice(), std::nullopt);

        // The stop must be pressed while the worker is still held. Released first, the run could
        // go on past the expected operation, or finish, before the click.
        shell.shownProgress()->stopButton()->click();
        if (heldAt == 0)
            journalLock.unlock();
        gate.release();
        QTRY_VERIFY(!shell->run());
        QCOMPARE(shell.shownToast()->content(), ToastContent::stopped(done, 10, 0));
        QCOMPARE(shell.shownToast()->hasUndo(), offersUndo);
        QCOMPARE(bool(shell->undoableRun()), offersUndo);
        // `operations[done]` is the first operation not carried out: after 3 of 10 that is index
        // 3, "fichier-4.txt", still at its source.
        QVERIFY(exists(plan.operations[done].source));
        QCOMPARE(shell.analytics.parameters.last().value("stopped"), QStringLiteral("yes"));
    }

    void aQuickRunShowsNoProgress()
    {
        RunShell shell;
        shell.showPreview(moves(shell, 2));
        QVERIFY(shell.runToTheEnd());
        QCOMPARE(shell.clock.pendingCount(), 1); // the result toast's own time, no progress toast
        // Well past the 280 ms at which progress would show, but short of the 5 seconds a result
        // toast stays, so the result must still be there.
        shell.clock.advance(1s);
        QCOMPARE(shell.shownToast()->content(), ToastContent::tidied(2, 0));
        QVERIFY(!shell.announcer.texts().contains(QStringLiteral("Rangement en cours")));
    }

    void runErrors_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("offersUndo");
        QTest::newRow("interrupted")
            << "interrupted"
            << "Le rangement s'est interrompu. Ce qui a été déplacé peut être annulé."
            << "runInterrupted" << true;
        QTest::newRow("selection changed")
            << "selectionChanged"
            << "Les fichiers ont changé depuis l'aperçu. Rien n'a été mis à la corbeille."
            << "selectionChanged" << false;
        QTest::newRow("refused") << "refused"
                                 << "Le rangement n'a pas pu se faire. Rien n'a été déplacé."
                                 << "runRefused" << false;
    }

    void runErrors()
    {
        QFETCH(QString, error);
        QFETCH(QString, sentence);
        QFETCH(QString, event);
        QFETCH(bool, offersUndo);
        RunShell shell;
        // An earlier run is the one offered until then.
        shell.showPreview(moves(shell, 1, QStringLiteral("avant")), QStringLiteral("Par date"));
        QVERIFY(shell.runToTheEnd());
        // A copy, because the offer held by the shell may be replaced by the run that follows.
        const UndoableRun earlier = *shell->undoableRun();

        Plan plan;
        std::optional<RuleAction> action;
        int seen = 0; // worker thread only
        if (error == "interrupted") {
            plan = moves(shell, 3);
            // The journal fails under the second operation.
            shell->executor()->setFaultInjection([&seen](FaultPoint point) {
                // The first move goes through and the exception comes before the second, so one
                // file of three has moved when the run breaks off.
                if (point == FaultPoint::beforeOperation && ++seen == 2)
                    throw std::runtime_error("disk I/O error");
            });
        } else if (error == "selectionChanged") {
            // Two copies; the one to bin is gone by the time the run starts.
            const QString kept = shell.tree.file("dup/photo.jpg", "same bytes");
            // Same bytes as the kept photo, so the two really are duplicates when the preview is
            // shown.
            const QString copy = shell.tree.file("dup/photo copie.jpg", "same bytes");
            plan.scope = {shell.tree.path("dup")};
            plan.operations = {FileOperation::trash(copy)};
            action = RuleAction::duplicates();
            shell.showPreview(plan, QStringLiteral("Doublons"), action);
            shell->setSelection({kept, copy});
            // Removed after the preview and before the run, which is the change the run has to
            // notice.
            QVERIFY(QFile::remove(copy));
        } else {
            // A source outside the plan's folders: the executor refuses the plan.
            plan.scope = {shell.tree.folder("work")};
            plan.operations = {
                FileOperation::move(shell.tree.file("elsewhere/a.txt"), shell.tree.path("work/a.txt"))};
        }
        // A set `action` means that the branch above has already shown its preview, with its own
        // title; the other two cases show theirs here.
        if (!action)
            shell.showPreview(plan);
        // True means that the run came to an end, not that it succeeded: all three failures pass
        // through here.
        QVERIFY(shell.runToTheEnd());

        QCOMPARE(shell.shownToast()->content(), ToastContent::failure(sentence));
        QCOMPARE(shell.shownToast()->hasUndo(), offersUndo);
        QCOMPARE(shell.signalNames().last(), QStringLiteral("Quorvane.Error"));
        QCOMPARE(shell.analytics.parameters.last().value("code"), event);
        // One change for the earlier run and one for this one, even where the failed run moved
        // nothing.
        QCOMPARE(shell->historyChanges(), 2);
        QVERIFY(shell->undoableRun());
        if (offersUndo) {
            // The interrupted run takes the place of the earlier offer because it did move a file.
            // Its count and title are unknown, hence empty rather than zero or blank.
            QCOMPARE(shell->undoableRun()->id, shell->executor()->journal().latestRun()->id);
            QCOMPARE(shell->undoableRun()->count, std::nullopt);
            QCOMPARE(shell->undoableRun()->title, std::nullopt);
            // What was moved goes back, counted though the run's count is not known.
            shell->executor()->setFaultInjection({});
            shell->undoLastRun();
            QVERIFY(shell.undoToTheEnd());
            QCOMPARE(shell.shownToast()->content(), ToastContent::undone(1, 0));
            QVERIFY(exists(plan.operations[0].source));
        } else {
            // These failures moved nothing, so the earlier run stays on offer, unchanged.
            QCOMPARE(shell->undoableRun()->id, earlier.id);
            QCOMPARE(shell->undoableRun()->count, earlier.count);
        }
    }

    // A quit that waited for the run ends the process: the run's statistics must be out by then.
    void aQuitWaitingForTheRunKeepsItsStatistics()
    {
        RunShell shell;
        Gate gate(1);
        QVERIFY(startHeldRun(shell, gate));
        QStringList sentBeforeQuit;
        shell->performWhenIdle([&shell, &sentBeforeQuit] {
            // Signals are read after a flush, so the list holds what would have left the process
            // at this moment.
            shell.statistics.flush();
            sentBeforeQuit = shell.signalNames();
        });
        // The action is queued, not performed, because the run is still held at the gate.
        QCOMPARE(shell->whenIdle(), 1);
        gate.release();
        QTRY_VERIFY(!shell->run());
        // Compared without waiting any further: by the time `run()` is null, the queued action
        // must have been performed, and the run's signal recorded before it.
        QCOMPARE(sentBeforeQuit, QStringList{"Quorvane.Plan.validated"});
    }

    // A toast that waited for the run (a finished download) shows after the result, not instead.
    void aToastWaitingForTheRunFollowsTheResult()
    {
        RunShell shell;
        Gate gate(1);
        QVERIFY(startHeldRun(shell, gate));
        // Arrives while the worker is held, so the toast cannot show yet and has to queue behind
        // the result.
        shell->packDownloadFinished(ModelProgress::installed());
        gate.release();
        QTRY_VERIFY(!shell->run());
        QCOMPARE(shell.shownToast()->content(), ToastContent::tidied(1, 0));
        // The result keeps its full 5 seconds although another toast is waiting: still there at
        // 4999 ms, replaced at 5000.
        shell.clock.advance(4999ms);
        QCOMPARE(shell.shownToast()->content(), ToastContent::tidied(1, 0));
        shell.clock.advance(1ms);
        QCOMPARE(shell.shownToast()->content(), ToastContent::packReady());
        // Then it has its own time.
        shell.clock.advance(4999ms);
        QVERIFY(shell->toastPanel()->isVisible());
        shell.clock.advance(1ms);
        QVERIFY(!shell->toastPanel()->isVisible());
    }

    // The preview's model and view go with the preview, whether it was run or closed.
    void thePreviewGoesWithItsModel_data()
    {
        QTest::addColumn<bool>("run");
        QTest::newRow("Valider") << true;
        QTest::newRow("Fermer") << false;
    }

    void thePreviewGoesWithItsModel()
    {
        QFETCH(bool, run);
        RunShell shell;
        // Shown as a petal shows it, its view in the panel.
        const Plan plan = moves(shell, 1);
        shell->showPreview(PlanPreviewContent(QStringLiteral("Par catégorie"), std::nullopt,
                                              Proposal{plan, {}, 0}, plan.operations.size(), EmptyMessage{},
                                              {}, false),
                           RuleAction::byType());
        // A `QPointer` becomes null when its object is destroyed, so these two tell a deleted
        // object from one that is merely no longer shown.
        const QPointer<PlanPreviewModel> model = shell->preview();
        const QPointer<QWidget> view = shell->previewPanel()->content();
        QVERIFY(model);
        QVERIFY(view);
        if (run)
            shell->startRun();
        else
            shell->closePreview();
        QVERIFY(!shell->preview());
        // `preview()` is already null by now, but the objects themselves may go a little later,
        // once the event loop has turned.
        QTRY_VERIFY(!model && !view);
        // Lets the worker finish before the shell is destroyed at the end of the test.
        if (run)
            QTRY_VERIFY(!shell->run());
    }

    void closePreviewGoesBackToTheRosette()
    {
        RunShell shell;
        shell->setSelectionLabel(QStringLiteral("3 fichiers"));
        shell.showPreview(moves(shell, 2), QStringLiteral("Par catégorie"), RuleAction::byType());
        // Set only to see that closing clears it again.
        shell->setUsualPending(true);
        // The preview must really have the keyboard first, otherwise the handover checked below
        // would prove nothing.
        QTRY_VERIFY(shell->previewPanel()->isActiveWindow());
        // The preview goes once the rosette has the keyboard: hidden first, it would leave the
        // keyboard to whichever window the desktop chose, the settings when they are open.
        HideWatch watch(shell->previewPanel(), shell->rosacePanel());
        shell->closePreview();
        QVERIFY(!shell->preview());
        QVERIFY(shell->rosacePanel()->isVisible());
        QTRY_VERIFY(!shell->previewPanel()->isVisible());
        // Comparing with a filled optional also fails when no hide was seen, which a plain bool
        // could not tell from false.
        QCOMPARE(watch.otherWasActive, std::optional(true));
        QVERIFY(!shell->isUsualPending());
        QCOMPARE(shell.signalNames(), QStringList{"Quorvane.Preview.closed"});
        QCOMPARE(shell.analytics.parameters.last().value("action"), QStringLiteral("byType"));
        // Without a preview: nothing is reported, the rosette comes back all the same.
        shell->rosacePanel()->hide();
        shell->closePreview();
        QVERIFY(shell->rosacePanel()->isVisible());
        // Still the one signal of the first close.
        QCOMPARE(shell.signalNames().size(), 1);
    }

    void resultToast_data()
    {
        QTest::addColumn<QList<FileOperation>>("operations");
        QTest::addColumn<QList<ExecutionReport::Failure>>("failures");
        QTest::addColumn<int>("attempted");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<ToastContent>("toast");
        using F = ExecutionReport::Failure;
        const auto trash = [](const char* name) { return FileOperation::trash(sizes.path(name)); };
        // The third argument of `convert` is what marks a size reduction; a conversion without it
        // is never reported as compressed. Sizes are added up for successful reductions only: in
        // the row with "big" and "small", the second fails as not lighter, so the toast says 1000
        // to 400 and leaves out 800 and 900.
        const auto reduce = [](const char* source, const char* copy) {
            return FileOperation::convert(sizes.path(source), sizes.path(copy), 1024);
        };
        // The first value is the index in the plan, from 0, of the operation that failed, so 1
        // means the second.
        const F missing{1, FailureReason(FailureReason::Kind::sourceMissing)};
        const F leftBehind{1, FailureReason(FailureReason::Kind::sourceLeftBehind)};
        // The stop wins over the kind of operation: this plan only bins files, yet the toast is
        // not the binned one.
        QTest::newRow("stopped after 3 of 10") << QList<FileOperation>(10, trash("a")) << QList<F>{} << 3
                                               << true << ToastContent::stopped(3, 10, 0);
        QTest::newRow("binned") << QList{trash("a"), trash("b")} << QList<F>{} << 2 << false
                                << ToastContent::binned(2);
        // One failure is enough to leave the binned wording for the general one, with the count
        // done, the count failed and the reason.
        QTest::newRow("one could not go to the Trash")
            << QList{trash("a"), trash("b")} << QList{missing} << 2 << false
            << ToastContent::tidied(1, 1, {missing.reason});
        QTest::newRow("renamed") << QList{FileOperation::rename(sizes.path("a"), sizes.path("a2"))}
                                 << QList<F>{} << 1 << false << ToastContent::renamed(1);
        // The file did reach its destination, so both moves count as done, while the second number
        // still mentions the original that remains. Compare the missing source above, which lowers
        // the count done to 1.
        QTest::newRow("left behind counts as done")
            << QList{FileOperation::move(sizes.path("a"), sizes.path("x/a")),
                     FileOperation::move(sizes.path("b"), sizes.path("x/b"))}
            << QList{leftBehind} << 2 << false << ToastContent::tidied(2, 1);
        // Originals of 1000 and 800 bytes, copies of 400 and 900.
        QTest::newRow("compressed, one already light")
            << QList{reduce("big", "big.jpg"), reduce("small", "small.jpg")}
            << QList{F{1, FailureReason(FailureReason::Kind::notLighter)}} << 2 << false
            << ToastContent::compressed(1, 1000, 400, 1);
        // With nothing compressed there are no sizes to report, so it does not matter that "none"
        // does not exist.
        QTest::newRow("every reduction already light")
            << QList{reduce("big", "none"), reduce("small", "none")}
            << QList{F{0, FailureReason(FailureReason::Kind::notLighter)},
                     F{1, FailureReason(FailureReason::Kind::notLighter)}}
            << 2 << false << ToastContent::alreadyLight(2);
        // 800 bytes before and after, with no failure reported: announcing a reduction would be
        // false, so it counts as a plain conversion.
        QTest::newRow("a reduction that saved nothing")
            << QList{reduce("small", "heavy.jpg")} << QList<F>{} << 1 << false << ToastContent::converted(1);
        QTest::newRow("a conversion without reduction")
            << QList{FileOperation::convert(sizes.path("big"), sizes.path("big.jpg"))} << QList<F>{} << 1
            << false << ToastContent::converted(1);
        // Any failure other than not being lighter gives the general toast, even though "big"
        // alone would have saved 600 bytes.
        QTest::newRow("a conversion that failed otherwise")
            << QList{reduce("big", "big.jpg"), reduce("small", "small.jpg")} << QList{missing} << 2 << false
            << ToastContent::tidied(1, 1, {missing.reason});
    }

    void resultToast()
    {
        QFETCH(QList<FileOperation>, operations);
        QFETCH(QList<ExecutionReport::Failure>, failures);
        QFETCH(int, attempted);
        QFETCH(bool, stopped);
        QFETCH(ToastContent, toast);
        const ExecutionReport report{7, failures, attempted, stopped};
        // No operation is executed: the report is made by hand, and the sizes expected in the
        // toast are those of the files in `sizes`.
        QCOMPARE(RunFlow::resultToast(Plan{{}, operations}, report), toast);
    }

    void totalSizeCountsUnreadableFilesAsZero()
    {
        // 1000 for "big" and 800 for "small"; the other two paths add nothing and do not spoil the
        // sum.
        QCOMPARE(
            RunFlow::totalSize({sizes.path("big"), sizes.path("none"), sizes.path("small"), sizes.path("")}),
            1800);
    }

    void symbolForRunTitle_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<QString>("symbol");
        // The symbol is found from the title the user sees. A title that is not one of the
        // built-in ones, or no title at all, gives "tray".
        QTest::newRow("duplicates") << std::optional<QString>("Doublons") << "square.on.square";
        QTest::newRow("by type") << std::optional<QString>("Par catégorie") << "square.grid.2x2";
        QTest::newRow("custom action") << std::optional<QString>("Factures 2026") << "tray";
        QTest::newRow("no title") << std::optional<QString>() << "tray";
    }

    void symbolForRunTitle()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(QString, symbol);
        QCOMPARE(symbolName(title), symbol);
    }
};

// Supplies `main()` with the Qt application object that the widgets need. The include below it
// brings in the meta-object code of `TestRun`, required because a `Q_OBJECT` class is defined in a
// .cpp file.
QTEST_MAIN(TestRun)
#include "tst_run.moc"
