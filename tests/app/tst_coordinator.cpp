#include "CoordinatorShell.h"
#include "app/Coordinator.h"
#include "app/FloatingPanel.h"
#include "execution/Journal.h"
#include "ui/preview/PlanPreviewModel.h"
#include "ui/preview/ToastView.h"
#include "ui/preview/WaitingToastView.h"
#include "ui/rosette/PetalLayoutStore.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>
#include <SQLiteCpp/Database.h>

using namespace quorvane;
using namespace quorvane::test;

namespace {

using Shell = CoordinatorShell;

enum class RunEnd
{
    done,      // one move done
    allFailed, // every operation failed
    noStep,    // cut before its first step
    undone,    // done, then undone
};

void writeRun(Journal& journal, RunEnd end)
{
    const std::int64_t id = journal.insertRun(QStringLiteral("Par catégorie"));
    if (end == RunEnd::noStep)
        return;
    Step step;
    step.runId = id;
    step.kind = Step::Kind::move;
    step.source = QStringLiteral("/tmp/facture.pdf");
    step.destination = QStringLiteral("/tmp/Documents/facture.pdf");
    step.state = end == RunEnd::allFailed ? Step::State::failed : Step::State::done;
    journal.insertStep(step);
    if (end == RunEnd::undone)
        journal.markUndone(id);
}

} // namespace

Q_DECLARE_METATYPE(QList<RunEnd>)

class TestCoordinator : public QObject
{
    Q_OBJECT
private slots:
    void startsOnce()
    {
        Shell shell;
        QSignalSpy started(shell.coordinator.get(), &Coordinator::isStartedChanged);
        QVERIFY(!shell->executor());
        shell->start();
        QVERIFY(shell->isStarted());
        QVERIFY(shell->executor());
        QVERIFY(QFile::exists(shell.tree.path("Quorvane/journal.sqlite")));
        QWidget* rosette = shell->rosacePanel()->content();
        QVERIFY(qobject_cast<RosaceView*>(rosette));
        QCOMPARE(shell->rosacePanel()->size(), RosaceView::panelSize());
        const auto executor = shell->executor();
        shell->start();
        QCOMPARE(started.count(), 1);
        QCOMPARE(shell->rosacePanel()->content(), rosette);
        QCOMPARE(shell->executor(), executor);
        // The six panels, and which of them take the keyboard.
        const QList<FloatingPanel*> panels{shell->rosacePanel(),    shell->previewPanel(),
                                           shell->resultsPanel(),   shell->toastPanel(),
                                           shell->quickLookPanel(), shell->barPanel()};
        QStringList taking;
        for (FloatingPanel* panel : panels)
            taking << QString("%1:%2").arg(panel->windowTitle()).arg(panel->takesKeyboard());
        QCOMPARE(taking,
                 QStringList({"Quorvane — rosace:1", "Quorvane — aperçu:1", "Quorvane — résultats:1",
                              "Quorvane — message:0", "Quorvane — coup d'œil:0", "Quorvane — commande:1"}));
    }

    void journalThatCannotOpen_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "text";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("folder is a file") << "folder";
        QTest::newRow("no application folder") << "none";
    }
    void journalThatCannotOpen()
    {
        // The application starts without an executor, leaves the file as it was and still shows
        // the rosette.
        QFETCH(QString, kind);
        TempTree tree;
        QString path = tree.path("Quorvane/journal.sqlite");
        if (kind == "text") {
            tree.file("Quorvane/journal.sqlite", "Ceci n'est pas un Historique.\n");
        } else if (kind == "foreign") {
            tree.folder("Quorvane");
            SQLite::Database other(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            other.exec("CREATE TABLE photos (nom TEXT); INSERT INTO photos VALUES ('plage.jpg')");
        } else if (kind == "folder") {
            tree.file("Quorvane", "un fichier à la place du dossier");
        } else {
            path.clear();
        }
        const QByteArray before = kind == "none" ? QByteArray() : [&] {
            QFile file(kind == "folder" ? tree.path("Quorvane") : path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        Shell shell(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("L'Historique|Dossier de l'application"));
        shell->start();
        QVERIFY(shell->isStarted());
        QVERIFY(!shell->executor());
        QVERIFY(!shell->undoableRun());
        if (kind != "none") {
            QFile file(kind == "folder" ? tree.path("Quorvane") : path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), before);
        }
        shell->toggleRosace();
        QVERIFY(shell->rosacePanel()->isVisible());
    }

    void undoableRunAfterRestart_data()
    {
        QTest::addColumn<QList<RunEnd>>("runs"); // oldest first
        QTest::addColumn<bool>("offered");
        QTest::newRow("empty journal") << QList<RunEnd>{} << false;
        QTest::newRow("newest never undone") << QList<RunEnd>{RunEnd::undone, RunEnd::done} << true;
        QTest::newRow("newest undone, older not") << QList<RunEnd>{RunEnd::done, RunEnd::undone} << false;
        QTest::newRow("newest completed nothing") << QList<RunEnd>{RunEnd::done, RunEnd::allFailed} << false;
        QTest::newRow("newest cut before its first step")
            << QList<RunEnd>{RunEnd::done, RunEnd::noStep} << false;
    }
    void undoableRunAfterRestart()
    {
        QFETCH(QList<RunEnd>, runs);
        QFETCH(bool, offered);
        Shell shell;
        std::int64_t newest = 0;
        {
            Journal journal(shell.tree.path("Quorvane/journal.sqlite"));
            for (RunEnd end : runs)
                writeRun(journal, end);
            if (const auto latest = journal.latestRun())
                newest = latest->id;
        }
        QSignalSpy changed(shell.coordinator.get(), &Coordinator::undoableRunChanged);
        shell->start();
        QCOMPARE(shell->undoableRun().has_value(), offered);
        QCOMPARE(changed.count(), offered ? 1 : 0);
        if (offered) {
            // Restored from the journal alone: its id, no count and no title.
            QCOMPARE(shell->undoableRun()->id, newest);
            QVERIFY(!shell->undoableRun()->count);
            QVERIFY(!shell->undoableRun()->title);
        }
    }

    void notificationOnRealChange()
    {
        Shell shell;
        QSignalSpy label(shell.coordinator.get(), &Coordinator::selectionLabelChanged);
        QSignalSpy choice(shell.coordinator.get(), &Coordinator::pendingChoiceChanged);
        QSignalSpy undoable(shell.coordinator.get(), &Coordinator::undoableRunChanged);
        shell->setSelectionLabel("3 fichiers");
        shell->setSelectionLabel("3 fichiers");
        shell->setPendingChoice(2);
        shell->setPendingChoice(2);
        shell->setPendingChoice(std::nullopt);
        shell->setUndoableRun(std::nullopt);
        shell->setUndoableRun(std::nullopt);
        QCOMPARE(label.count(), 1);
        QCOMPARE(choice.count(), 2);
        QCOMPARE(undoable.count(), 2); // designed to notify on every write
    }

    void idleList()
    {
        Shell shell;
        QStringList done;
        QSignalSpy whenIdle(shell.coordinator.get(), &Coordinator::whenIdleChanged);
        shell->performWhenIdle([&] { done << "tout de suite"; });
        QCOMPARE(done, QStringList{"tout de suite"});
        QCOMPARE(whenIdle.count(), 0);

        const Task run;
        shell->setRun(run);
        shell->performWhenIdle([&] { done << "quitter"; });
        shell->performWhenIdle([&] {
            done << "relancer";
            shell->setUndoing(true); // busy again: the rest of the flush still runs
        });
        shell->performWhenIdle([&] { done << "message"; });
        QCOMPARE(shell->whenIdle(), 3);
        QCOMPARE(whenIdle.count(), 3);
        shell->setRun(run); // the same task: still busy, nothing runs
        QCOMPARE(done.size(), 1);
        shell->setRun(std::nullopt);
        QCOMPARE(done, QStringList({"tout de suite", "quitter", "relancer", "message"}));
        QCOMPARE(shell->whenIdle(), 0);

        // During an undo, and a run assigned none while already none still flushes once idle.
        shell->performWhenIdle([&] { done << "après l'annulation"; });
        shell->setRun(std::nullopt);
        QCOMPARE(done.size(), 4);
        shell->setUndoing(false);
        QCOMPARE(done.last(), QString("après l'annulation"));
    }

    void busyOrShowingPanel()
    {
        Shell shell;
        shell->start();
        QVERIFY(!shell->isBusyOrShowingPanel());
        shell->showBusyToast();
        QVERIFY(shell->toastPanel()->isVisible());
        QVERIFY(!shell->isBusyOrShowingPanel()); // toasts do not count
        shell->toggleRosace();
        QVERIFY(shell->isBusyOrShowingPanel());
        shell->toggleRosace();
        QVERIFY(!shell->rosacePanel()->isVisible());
        shell->setUndoing(true);
        QVERIFY(shell->isBusyOrShowingPanel());
    }

    void closingKeepsPickedWorkBehindANotice()
    {
        Shell shell;
        shell->start();
        shell->toggleRosace();
        const Task analysis, read;
        shell->setAnalysis(analysis);
        shell->setSelectionRead(read);
        shell->setPendingChoice(1);
        // The rosette loses the keyboard while "Par date" is still being planned.
        emit shell->rosacePanel()->resignedKey();
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(shell->isWaitingInBackground());
        QVERIFY(!analysis.isCancelled());
        auto* notice = qobject_cast<WaitingToastView*>(shell->toastPanel()->content());
        QVERIFY(notice);
        QCOMPARE(notice->title(), QString("Par date"));
        QVERIFY(shell->toastPanel()->isVisible());
        QCOMPARE(shell.announcer.texts(), QStringList{"Par date continue. L'aperçu s'ouvrira à la fin."});

        // The plan is refused: the notice becomes a toast with the reason the flow wrote.
        shell->rosace()->setScope("Quorvane ne peut pas ranger cette sélection");
        shell->setPendingChoice(std::nullopt);
        shell->endBackgroundWaitIfDone();
        QVERIFY(!shell->isWaitingInBackground());
        auto* toast = qobject_cast<ToastView*>(shell->toastPanel()->content());
        QVERIFY(toast);
        QCOMPARE(shell.announcer.texts().last(), QString("Quorvane ne peut pas ranger cette sélection"));
    }

    void stoppingTheNotice()
    {
        Shell shell;
        shell->start();
        shell->toggleRosace();
        const Task analysis, usual, rename;
        shell->setAnalysis(analysis);
        shell->setUsualAnalysis(usual);
        shell->setUsualPending(true);
        shell->setRenameAnalysis(rename);
        shell->setRenamePending(true);
        shell->closePanels(true);
        QVERIFY(shell->isWaitingInBackground());
        auto* notice = qobject_cast<WaitingToastView*>(shell->toastPanel()->content());
        QVERIFY(notice);
        QCOMPARE(notice->title(), QString("Comme d'habitude"));
        QTest::mouseClick(reinterpret_cast<QWidget*>(notice->stopButton()), Qt::LeftButton);
        QVERIFY(!shell->isWaitingInBackground());
        QVERIFY(analysis.isCancelled() && usual.isCancelled() && rename.isCancelled());
        QVERIFY(!shell->usualAnalysis() && !shell->renameAnalysis());
        QVERIFY(!shell->isUsualPending() && !shell->isRenamePending());
        QVERIFY(!shell->toastPanel()->isVisible());
    }

    void escapeCancelsTheSelectionsWork()
    {
        Shell shell;
        shell->start();
        shell->toggleRosace();
        const Task analysis, read;
        shell->setAnalysis(analysis);
        shell->setSelectionRead(read);
        shell->setPendingChoice(0);
        shell->setRenameNames(QHash<QString, QString>{{"/tmp/a.pdf", "Facture EDF.pdf"}});
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(shell->handleRosaceKey(&escape));
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(!shell->isWaitingInBackground());
        QVERIFY(!shell->toastPanel()->isVisible());
        QVERIFY(analysis.isCancelled() && read.isCancelled());
        QVERIFY(shell->analysis()); // cancelled, the handle stays
        QVERIFY(!shell->pendingChoice());
        QVERIFY(shell->renameNames()); // proposed names stay for a later preview
        QKeyEvent other(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier); // Ctrl keys are the panel's
        QVERIFY(!shell->handleRosaceKey(&other));
    }

    void anOpenPreviewKeepsTheWork()
    {
        Shell shell;
        shell->start();
        shell->toggleRosace();
        const Task analysis;
        shell->setAnalysis(analysis);
        shell->setPendingChoice(0);
        PlanPreviewModel preview(PlanPreviewContent{});
        shell->setPreview(&preview);
        shell->closePanels(true);
        QVERIFY(!shell->rosacePanel()->isVisible());
        QVERIFY(!shell->isWaitingInBackground());
        QVERIFY(!analysis.isCancelled());
    }

    // "Extension enabled" is our context action installed for the user's file manager, read again
    // when another window becomes active (the user may have removed it meanwhile).
    void contextActionCountsAsTheExtension()
    {
        TempTree home;
        const platform::FileManagerIntegration integration(home.path(), "quorvane");
        Shell shell(std::nullopt, [&](ShellBackends& backends) {
            backends.fileManagerIntegration = &integration;
            backends.fileManager = platform::FileManagerIntegration::FileManager::thunar;
        });
        shell->start();
        QVERIFY(!shell->isFinderExtensionEnabled());
        QCOMPARE(integration.install(platform::FileManagerIntegration::FileManager::thunar), std::nullopt);
        shell->applicationActivated(false);
        QVERIFY(shell->isFinderExtensionEnabled());
        // Without a file manager we know, nothing can be installed: it counts as enabled.
        Shell unknown(std::nullopt,
                      [&](ShellBackends& backends) { backends.fileManagerIntegration = &integration; });
        unknown->start();
        QVERIFY(unknown->isFinderExtensionEnabled());
        // Installed later, once the desktop names its file manager: found then.
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
        qputenv("XDG_CURRENT_DESKTOP", "XFCE");
        unknown->installContextAction();
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        QVERIFY(!unknown->couldNotInstallContextAction());
        QVERIFY(integration.isInstalled(platform::FileManagerIntegration::FileManager::thunar));

        // An installation that fails is said, until one succeeds.
        TempTree blocked;
        blocked.file(".config/Thunar"); // a file where its folder goes
        const platform::FileManagerIntegration failing(blocked.path(), "quorvane");
        Shell broken(std::nullopt, [&](ShellBackends& backends) {
            backends.fileManagerIntegration = &failing;
            backends.fileManager = platform::FileManagerIntegration::FileManager::thunar;
        });
        broken->start();
        QSignalSpy said(broken.coordinator.get(), &Coordinator::couldNotInstallContextActionChanged);
        broken->installContextAction();
        QVERIFY(broken->couldNotInstallContextAction());
        QVERIFY(!broken->isFinderExtensionEnabled());
        QCOMPARE(said.size(), 1);
        QVERIFY(QFile::remove(blocked.path(".config/Thunar")));
        broken->installContextAction();
        QVERIFY(!broken->couldNotInstallContextAction());
        QVERIFY(broken->isFinderExtensionEnabled());
        QCOMPARE(said.size(), 2);
    }

    void layoutPersistence()
    {
        Shell shell;
        shell->start();
        QCOMPARE(shell->layout(), PetalLayout::defaultLayout());
        QCOMPARE(shell->rosace()->petals().size(), shell->layout().items.size());
        for (const RosacePetal& petal : shell->rosace()->petals())
            QVERIFY(!petal.isEnabled);
        QVERIFY(!shell->rosace()->groupPetal()); // the built-in layout has no extensions petal

        // An analysed selection: "Par date" (1) and "Doublons" (4) can be chosen.
        shell->toggleRosace();
        shell->rosace()->modifyPetal(1, [](RosacePetal& p) { p.isEnabled = true; });
        shell->rosace()->modifyPetal(4, [](RosacePetal& p) { p.isEnabled = true; });
        shell->rosace()->setHighlighted(1);
        shell->setPendingChoice(4);

        PetalLayout reordered = shell->layout();
        std::reverse(reordered.items.begin(), reordered.items.end());
        reordered.items.removeLast(); // "Par catégorie" goes
        reordered.items.append(PetalItem::action(PetalAction::extensions));
        QSignalSpy layoutChanged(shell.coordinator.get(), &Coordinator::layoutChanged);
        shell->setLayout(reordered);
        QCOMPARE(layoutChanged.count(), 1);
        QStringList enabled;
        for (const RosacePetal& petal : shell->rosace()->petals())
            if (petal.isEnabled)
                enabled << petal.label;
        QCOMPARE(enabled, QStringList({"Doublons", "Par date"}));
        QCOMPARE(shell->rosace()->groupPetal(), std::optional<int>(reordered.items.size() - 1));
        QVERIFY(!shell->rosace()->petals().last().isEnabled); // new to the rosette
        QVERIFY(!shell->rosace()->highlighted());
        QVERIFY(!shell->pendingChoice());
        QVERIFY(!shell->rosacePanel()->isVisible());

        // Saved on every call; an equal layout does not notify.
        shell.settings.remove(PetalLayoutStore::layoutKey);
        shell->setLayout(reordered);
        QCOMPARE(layoutChanged.count(), 1);
        QVERIFY(shell.settings.contains(PetalLayoutStore::layoutKey));

        // The next start reads it back.
        shell.settings.sync();
        QSettings reread(shell.tree.path("quorvane.conf"), QSettings::IniFormat);
        QCOMPARE(Coordinator::loadPetalLayout(reread), reordered);
    }
};

QTEST_MAIN(TestCoordinator)
#include "tst_coordinator.moc"
