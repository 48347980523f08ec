/*
 * Runs small plans of file operations through the preview, undoes them, and checks the files on
 * disk, the toast shown, the run still offered for undo and the count of history changes. A run
 * reaches the journal through the executor, and the ID read back from there is what an undo from
 * the history takes, while the undo of the last run works from the coordinator's undoable run.
 * Undoing goes in two steps: a call or a menu entry starts it, then undoToTheEnd waits for the
 * outcome, so results are checked after that wait.
 */
#include "RunShell.h"
#include "app/AppMenu.h"
#include "app/Application.h"
#include "app/FloatingPanel.h"
#include "app/TrayIcon.h"
#include "execution/Executor.h"
#include "execution/Journal.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/RunProgress.h"
#include "ui/preview/ToastView.h"

#include <QFile>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QtTest>
#include <SQLiteCpp/Database.h>

// QFETCH and addColumn carry values through QVariant, which needs ToastContent known to the
// meta-type system. The macro specialises a Qt template, so it stands at global scope, with the
// full type name.
Q_DECLARE_METATYPE(quorvane::ToastContent)

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Runs one move of a new file "work/<name>" into "work/Rangé" through the preview.
std::int64_t tidy(RunShell& shell, const QString& name,
                  const QString& title = QStringLiteral("Par catégorie"))
{
    Plan plan;
    plan.scope = {shell.tree.folder("work")};
    plan.operations = {
        FileOperation::move(shell.tree.file("work/" + name), shell.tree.path("work/Rangé/" + name))};
    // The plan has to be shown before it can be run to the end. A run that does not finish gives 0
    // instead of an ID, and the journal is not read.
    shell.showPreview(plan, title);
    if (!shell.runToTheEnd())
        return 0;
    return shell->executor()->journal().latestRun()->id;
}

// A grainy picture, or a flat one, which no JPEG copy makes lighter than its PNG.
void writeImage(const QString& path, int side, bool flat = false)
{
    QImage image(side, side, QImage::Format_RGB32);
    // The three channels follow different formulas, so neighbouring pixels differ and compress
    // badly. At x = 3, y = 5 the grainy colour is (86, 15, 6): 21 + 65, 3 * 5 and 3 xor 5.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(
                x, y, flat ? qRgb(40, 90, 200) : qRgb((x * 7 + y * 13) % 256, (x * y) % 256, (x ^ y) % 256));
    // QVERIFY returns from this helper alone. On a failed save the test is marked failed, but its
    // caller goes on.
    QVERIFY(image.save(path));
}

} // namespace

// Qt Test calls each slot that ends in _data to fill the table of the slot with the same name,
// then runs that slot once per row. Tests that need a coordinator build their own shell, so no run
// or toast passes from one to the next.
class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    void refusedWhileBusy_data()
    {
        QTest::addColumn<QString>("busy");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("a tidy runs") << "run"
                                     << "Un rangement est en cours : attends qu'il se termine.";
        QTest::newRow("an undo runs") << "undo"
                                      << "Une annulation est en cours : attends qu'elle se termine.";
    }

    void refusedWhileBusy()
    {
        QFETCH(QString, busy);
        QFETCH(QString, sentence);
        RunShell shell;
        // A finished run comes first, so there is something to undo and the refusal can only come
        // from the busy state set next.
        const std::int64_t runID = tidy(shell, "a.txt");
        if (busy == "run")
            shell->setRun(Task());
        else
            shell->setUndoing(true);
        // The refusal changes nothing but the toast: the run is still offered and its file is
        // still where the run put it.
        QVERIFY(!shell->undo(runID, false));
        QCOMPARE(shell.shownToast()->content().message(), sentence);
        QCOMPARE(shell->undoableRun()->id, runID);
        QVERIFY(QFileInfo::exists(shell.tree.path("work/Rangé/a.txt")));
        shell->setRun(std::nullopt);
        shell->setUndoing(false);
    }

    void withoutJournalNothingHappens()
    {
        // Without a journal there is no run to look up, so the undo is refused silently. This
        // differs from the busy refusal, which shows a toast.
        RunShell shell(false);
        QVERIFY(!shell->undo(1, false));
        QVERIFY(!shell->isUndoing());
        QVERIFY(!shell->toastPanel()->isVisible());
    }

    void pressedTwiceUndoesOnce()
    {
        RunShell shell;
        tidy(shell, "a.txt");
        shell->undoLastRun();
        QVERIFY(shell->isUndoing());
        // The view itself is kept, not its content, so that a second toast with the same words
        // would still be noticed.
        ToastView* before = shell.shownToast();
        shell->undoLastRun(); // nothing offered any more: no busy toast either
        QCOMPARE(shell.shownToast(), before);
        QVERIFY(shell.undoToTheEnd());
        QCOMPARE(shell.shownToast()->content(), ToastContent::undone(1, 0));
        // An undo without conflicts shows its toast for 3 seconds, one with conflicts for 5.
        QCOMPARE(shell.shownToast()->content().duration(), 3.0);
        QVERIFY(QFileInfo::exists(shell.tree.path("work/a.txt")));
    }

    void undoFromTheHistoryKeepsTheLastRun()
    {
        RunShell shell;
        const std::int64_t first = tidy(shell, "a.txt");
        const std::int64_t second = tidy(shell, "b.txt", QStringLiteral("Par date"));
        // The older run is undone by its ID, so the newer one must stay both on disk and as the
        // run offered for undo.
        QVERIFY(shell->undo(first, false));
        QVERIFY(shell.undoToTheEnd());
        QCOMPARE(shell->undoableRun()->id, second);
        QCOMPARE(shell->undoableRun()->title, QStringLiteral("Par date"));
        QCOMPARE(shell.shownToast()->content(), ToastContent::undone(1, 0));
        QVERIFY(QFileInfo::exists(shell.tree.path("work/a.txt")));
        QVERIFY(QFileInfo::exists(shell.tree.path("work/Rangé/b.txt")));
        // Two runs and one undo make three changes.
        QCOMPARE(shell->historyChanges(), 3);
    }

    void conflictsOfferTheRunAgain()
    {
        RunShell shell;
        const std::int64_t runID = tidy(shell, "a.txt");
        // The run moved a.txt away, so its old name is free to be taken. The undo must then leave
        // the moved file in place instead of overwriting the new one.
        shell.tree.file("work/a.txt", "a new file took the name"); // the place is taken
        shell->undoLastRun();
        QVERIFY(shell.undoToTheEnd());
        QCOMPARE(shell.shownToast()->content(), ToastContent::undone(0, 1));
        QCOMPARE(shell.shownToast()->content().duration(), 5.0);
        QCOMPARE(shell->undoableRun()->id, runID);
        // One file was moved and none came back, so one is still left to undo.
        QCOMPARE(shell->undoableRun()->count, 1);
        QVERIFY(QFileInfo::exists(shell.tree.path("work/Rangé/a.txt")));
    }

    // The toast tells what this undo put back, whatever the run itself moved: a run of five files
    // undone in one go, a second undo after one that left a file out, and a second undo that finds
    // the file put back by hand already. The undo goes through the tray's menu (at once or after
    // a new launch, where the run's count is not known) or through the history.
    void theToastCountsWhatTheUndoPutBack_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("before");
        QTest::addColumn<ToastContent>("toast");
        QTest::addColumn<QString>("sentence");
        const QString all = QStringLiteral("Rangement annulé, 5 éléments remis en place");
        const QString one = QStringLiteral("Rangement annulé, 1 élément remis en place");
        // Three roads with four situations each give twelve rows. The expected toast does not
        // depend on the road.
        for (const char* road : {"tray", "history", "relaunch"}) {
            QTest::addRow("%s, all five", road) << road << "" << ToastContent::undone(5) << all;
            QTest::addRow("%s, place taken", road)
                << road << "taken" << ToastContent::undone(4, 1)
                << QStringLiteral("Rangement annulé en partie, 1 n'a pas pu revenir");
            // The first undo puts four files back and leaves 3.txt out. The second has just that
            // one to move, so the toast says 1, not 5.
            QTest::addRow("%s, again once the place is free", road)
                << road << "freed" << ToastContent::undone(1) << one;
            // The second undo finds nothing left to move, and with a count of 0 the sentence
            // leaves the number out.
            QTest::addRow("%s, again after putting it back by hand", road)
                << road << "by hand" << ToastContent::undone(0) << QStringLiteral("Rangement annulé");
        }
    }

    void theToastCountsWhatTheUndoPutBack()
    {
        QFETCH(QString, road);
        QFETCH(QString, before);
        QFETCH(ToastContent, toast);
        QFETCH(QString, sentence);
        RunShell shell;
        Plan plan;
        plan.scope = {shell.tree.folder("work")};
        for (int i = 1; i <= 5; ++i)
            plan.operations.append(
                FileOperation::move(shell.tree.file(QStringLiteral("work/%1.txt").arg(i)),
                                    shell.tree.path(QStringLiteral("work/Rangé/%1.txt").arg(i))));
        shell.showPreview(plan);
        QVERIFY(shell.runToTheEnd());
        // The ID is read before any relaunch, so the history road can name the run directly.
        const std::int64_t runID = shell->executor()->journal().latestRun()->id;
        if (road == "relaunch")
            shell.relaunch();
        // A QVERIFY that fails in this lambda leaves the lambda only, which is why each call is
        // followed by a look at currentTestFailed.
        const auto undo = [&] {
            if (road == "history") {
                QVERIFY(shell->undo(runID, false));
            } else {
                // The menu is built afresh for each undo and is gone before the wait below. The
                // undo it triggered belongs to the coordinator, which outlives it.
                Application application(*shell.coordinator, [] {});
                TrayIcon tray(application, shell.coordinator.get());
                QAction* entry = nullptr;
                for (QAction* action : tray.icon()->contextMenu()->actions())
                    if (action->text() == QStringLiteral("Annuler le dernier rangement"))
                        entry = action;
                QVERIFY(entry && entry->isEnabled());
                entry->trigger();
            }
            QVERIFY(shell.undoToTheEnd());
        };

        if (!before.isEmpty()) {
            // For "taken" this file stays and blocks the single undo below. The other two
            // situations undo once against it, then clear it away.
            shell.tree.file("work/3.txt", "a new file took the name");
            if (before != "taken") {
                undo();
                if (QTest::currentTestFailed())
                    return;
                QCOMPARE(shell.shownToast()->content().as<ToastContent::Undone>()->conflicts, 1);
                // Both remaining situations need the name free: "freed" so that the second undo
                // can move the file, "by hand" because QFile::rename does not overwrite an
                // existing file.
                QVERIFY(QFile::remove(shell.tree.path("work/3.txt")));
                if (before == "by hand")
                    QVERIFY(
                        QFile::rename(shell.tree.path("work/Rangé/3.txt"), shell.tree.path("work/3.txt")));
            }
        }
        undo();
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shell.shownToast()->content(), toast);
        QCOMPARE(shell.shownToast()->content().message(), sentence);
        for (int i = 1; i <= 5; ++i) {
            // Only 3.txt in the "taken" row may still be in the run's folder. In the "by hand" row
            // the test itself moved it out.
            const bool left = before == "taken" && i == 3;
            QCOMPARE(QFileInfo::exists(shell.tree.path(QStringLiteral("work/Rangé/%1.txt").arg(i))), left);
        }
    }

    void aFailedUndoOffersTheRunAgain()
    {
        RunShell shell;
        const std::int64_t runID = tidy(shell, "a.txt");
        {
            // The journal loses its steps table under the application.
            SQLite::Database database(shell.tree.path("Quorvane/journal.sqlite").toStdString(),
                                      SQLite::OPEN_READWRITE);
            // The inner block closes this second connection before the undo starts, so the undo
            // meets a missing table and not a locked database.
            database.exec("DROP TABLE step");
        }
        shell->undoLastRun();
        QVERIFY(shell.undoToTheEnd());
        QCOMPARE(shell.shownToast()->content(), ToastContent::failure("L'annulation n'a pas pu se faire."));
        QCOMPARE(shell->undoableRun()->id, runID);
        QCOMPARE(shell.signalNames().last(), QStringLiteral("Quorvane.Error"));
        QCOMPARE(shell.analytics.parameters.last().value("code"), QStringLiteral("undoFailed"));
        // The run is one change and the failed undo another, so the history is told of a failure
        // as well.
        QCOMPARE(shell->historyChanges(), 2);
    }

    void theMenuUndoesTheLastRun()
    {
        RunShell shell;
        Application application(*shell.coordinator, [] {});
        TrayIcon tray(application, shell.coordinator.get());
        // A hidden entry counts as absent, and the search is repeated at each call so that the
        // current state of the menu is read. The prefix is matched from the start with its
        // capital, so "Dernier rangement" does not find "Annuler le dernier rangement".
        const auto action = [&tray](const QString& prefix) -> QAction* {
            for (QAction* action : tray.icon()->contextMenu()->actions())
                if (action->isVisible() && action->text().startsWith(prefix))
                    return action;
            return nullptr;
        };
        QVERIFY(!action("Dernier rangement"));
        // With nothing to undo, the entry that names the last run is gone, while the undo entry
        // stays visible but disabled.
        QVERIFY(!action("Annuler le dernier rangement")->isEnabled());
        tidy(shell, "a.txt");
        QCOMPARE(action("Dernier rangement")->text(),
                 QStringLiteral("Dernier rangement : Par catégorie, 1 élément"));
        QVERIFY(action("Annuler le dernier rangement")->isEnabled());
        action("Annuler le dernier rangement")->trigger();
        QVERIFY(shell.undoToTheEnd());
        QVERIFY(QFileInfo::exists(shell.tree.path("work/a.txt")));
        QVERIFY(!action("Dernier rangement"));
        QVERIFY(!action("Annuler le dernier rangement")->isEnabled());
    }

    void lastRunLabel_data()
    {
        QTest::addColumn<std::optional<QString>>("title");
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<std::optional<QString>>("label");
        QTest::newRow("title and count") << std::optional<QString>("Doublons") << std::optional<int>(12)
                                         << std::optional<QString>("Doublons, 12 éléments");
        QTest::newRow("title alone") << std::optional<QString>("Par date") << std::optional<int>()
                                     << std::optional<QString>("Par date");
        // A title that is present but empty is still joined to the count, hence the leading comma.
        // Only a missing title is left out.
        QTest::newRow("an empty title counts")
            << std::optional<QString>("") << std::optional<int>(1) << std::optional<QString>(", 1 élément");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<int>()
                                 << std::optional<QString>();
    }

    void lastRunLabel()
    {
        QFETCH(std::optional<QString>, title);
        QFETCH(std::optional<int>, count);
        QFETCH(std::optional<QString>, label);
        QCOMPARE(AppMenu::lastRunLabel(UndoableRun{1, count, title}), label);
    }

    // The history passes the moved plus trashed files of a run's summary as the count to report;
    // for renames and conversions it is what the run itself counted as done.
    void historyCountMatchesTheRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("done");
        QTest::newRow("renames") << "rename" << 3;
        // Two conversions are planned, but the one whose copy is not lighter is not counted, which
        // leaves 1.
        QTest::newRow("conversions, one not lighter") << "convert" << 1;
        QTest::newRow("to the Trash") << "trash" << 2;
    }

    void historyCountMatchesTheRun()
    {
        QFETCH(QString, kind);
        QFETCH(int, done);
        RunShell shell;
        Plan plan;
        plan.scope = {shell.tree.folder("work")};
        if (kind == "rename") {
            for (const QString name : {"a", "b", "c"})
                plan.operations.append(FileOperation::rename(shell.tree.file("work/" + name + ".txt"),
                                                             shell.tree.path("work/" + name + "-2026.txt")));
        } else if (kind == "convert") {
            // The large grainy picture gets lighter as a JPEG, while the small flat one is already
            // tiny as a PNG. One conversion of each kind shows that the count follows what was
            // done, not what was planned.
            writeImage(shell.tree.path("work/grande.png"), 600);
            writeImage(shell.tree.path("work/petite.png"), 40, true);
            plan.operations = {FileOperation::convert(shell.tree.path("work/grande.png"),
                                                      shell.tree.path("work/grande.jpg"), 300),
                               FileOperation::convert(shell.tree.path("work/petite.png"),
                                                      shell.tree.path("work/petite.jpg"), 300)};
        } else {
            plan.operations = {FileOperation::trash(shell.tree.file("work/a.txt")),
                               FileOperation::trash(shell.tree.file("work/b.txt"))};
        }
        shell.showPreview(plan);
        QVERIFY(shell.runToTheEnd());
        const QList<RunSummary> summaries = shell->executor()->journal().summaries(1);
        QCOMPARE(summaries.size(), 1);
        // The run's own count and the journal's summary are each compared with the same number, so
        // a mismatch shows which of the two is off.
        QCOMPARE(shell->undoableRun()->count, done);
        QCOMPARE(summaries[0].moved + summaries[0].trashed, done);
    }
};

// The class has Q_OBJECT in a source file, so the generated moc code is included after it, where
// the class is fully defined.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
