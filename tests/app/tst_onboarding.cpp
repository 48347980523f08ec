/*
 * Drives the first-run onboarding under Qt Test, from the launch decision through page reports,
 * folder choice, automation checks and the window's own words to the folder and download states it
 * shows. Most cases build a ModelShell, whose fake services record what the model asks of them and
 * let the test choose the answers; cases about the rosette, shortcuts or file manager put a
 * CoordinatorShell beside it. The cases share no state: the model, the temporary folders and the
 * spies are locals, declared so that whatever a callback reaches outlives its caller. Work that
 * finishes on another thread or in the event loop is awaited with QTRY or qWaitFor before its
 * result is compared.
 */
#include "CoordinatorShell.h"
#include "FakeGlobalKeys.h"
#include "FakeLoginItem.h"
#include "TempTree.h"
#include "app/Application.h"
#include "app/FloatingPanel.h"
#include "app/GeneralController.h"
#include "app/ModelStateProgress.h"
#include "app/ShortcutRoles.h"
#include "app/Updates.h"
#include "app/onboarding/DestinationsController.h"
#include "app/onboarding/OnboardingModel.h"
#include "app/onboarding/OnboardingWindow.h"
#include "intelligence/controller/Intelligence.h"
#include "intelligence/usual/DestinationStore.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/art/Bubble.h"
#include "ui/onboarding/art/ContextMenuCard.h"
#include "ui/onboarding/art/OnboardingArt.h"

#include <QAbstractButton>
#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>

using namespace quorvane;
using test::CoordinatorShell;
using test::FakeGlobalKeys;
using test::TempTree;
using Step = OnboardingStep;

// The data tables store these types in QVariant through addColumn, and QFETCH reads them back,
// which needs them known to the meta-type system.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(quorvane::ModelProgress)
Q_DECLARE_METATYPE(quorvane::platform::FileManagerIntegration::FileManager)

namespace {

// A model over user defaults in a temporary folder, with windows, statistics, the window count,
// the folder picker, the rosette and the file manager check all in the test's hands.
struct ModelShell
{
    // Stands before `settings`, which takes its file path from it; members are built in this order
    // and destroyed in reverse, so the folder outlives the settings that write into it.
    TempTree tree;
    // An explicit INI file inside the temporary folder, so that the shown key never reaches the
    // settings of the user who runs the tests and each shell starts without it.
    QSettings settings{tree.path("quorvane.conf"), QSettings::IniFormat};
    QList<StatisticsEvent> reported;
    // Raised and lowered by the windowOpened and windowClosed services alone, so it tells whether
    // the model announced its window, independently of what window() returns.
    int windowCount = 0;
    // The next folder the picker answers (none: dismissed), and the rosette's answer.
    std::optional<QString> pickedFolder;
    bool rosetteOpens = true;
    QList<std::pair<QString, QPoint>> rosettes;
    // Tests may replace it after construction, because the service below looks it up at each call.
    // It can run off the main thread, so what a replacement shares with the test needs care.
    std::function<AutomationAccess(bool)> check = [](bool) { return AutomationAccess::granted; };
    // Last, so that it goes first: it waits for the checks under way, which call `check`.
    std::unique_ptr<OnboardingModel> model;

    // The services capture `this`, so the shell has to stay where it was built for as long as its
    // model lives.
    ModelShell()
    {
        OnboardingModel::Services services;
        services.settings = &settings;
        services.report = [this](const StatisticsEvent& event) { reported.append(event); };
        // Only the minimum size is set here. launchDecision later compares minimum and maximum,
        // which can agree only if the model itself fixes the size of the window it was given.
        services.makeWindow = [] {
            auto* window = new QWidget;
            window->resize(960, 572);
            window->setMinimumSize(960, 572);
            return window;
        };
        services.checkAutomation = [this](bool asking) { return check(asking); };
        // Answers before returning, with no dialog. An empty optional stands for a dismissed
        // picker.
        services.pickFolder = [this](QWidget*, std::function<void(std::optional<QString>)> done) {
            done(pickedFolder);
        };
        // The call is recorded before the answer is given, so a refused opening is listed in
        // `rosettes` as well.
        services.openRosace = [this](const QString& folder, const QPoint& at) {
            rosettes.append({folder, at});
            return rosetteOpens;
        };
        services.windowOpened = [this] { ++windowCount; };
        // Stops at zero, so a closing announced without an opening leaves the count at 0 instead
        // of -1.
        services.windowClosed = [this] { windowCount = std::max(windowCount - 1, 0); };
        model = std::make_unique<OnboardingModel>(std::move(services));
    }

    // Keeps the order of the reports and their repeats: going back to a page and forward again
    // yields that page twice. Events of other kinds are passed over.
    QList<MeasuredOnboardingStep> stepsViewed() const
    {
        QList<MeasuredOnboardingStep> steps;
        for (const StatisticsEvent& event : reported)
            if (const auto* viewed = std::get_if<StatisticsEvent::OnboardingStepViewed>(&event.value))
                steps.append(viewed->step);
        return steps;
    }
    int completions() const
    {
        return int(std::count(reported.begin(), reported.end(),
                              StatisticsEvent{StatisticsEvent::Plain::onboardingCompleted}));
    }
    // Spins the event loop until the choice is made. If the wait runs out it returns a cast -1
    // instead of calling result(), which would block on an unfinished future; the caller's
    // comparison then fails and the test goes on to end.
    FolderChoice choose()
    {
        QFuture<FolderChoice> future = model->chooseFolder();
        if (!QTest::qWaitFor([&] { return future.isFinished(); }))
            return FolderChoice(-1);
        return future.result();
    }
};

} // namespace

// Qt Test runs the private slots as separate cases, and a slot whose name ends in `_data` fills
// the table for the slot it is named after. There are no member variables, so nothing passes from
// one case to the next.
class OnboardingTest : public QObject
{
    Q_OBJECT
private slots:
    // One row per reason to open or hold back the window. An absent key and a stored false both
    // count as not yet shown; a stored true, a launch that is not the default one, or a request
    // that arrives early each suffice to refuse.
    void launchDecision_data()
    {
        QTest::addColumn<std::optional<bool>>("stored");
        QTest::addColumn<bool>("isDefaultLaunch");
        QTest::addColumn<bool>("linkBeforeWindow");
        QTest::addColumn<bool>("opens");
        QTest::newRow("first ordinary launch") << std::optional<bool>() << true << false << true;
        QTest::newRow("stored false") << std::optional(false) << true << false << true;
        QTest::newRow("a later launch") << std::optional(true) << true << false << false;
        QTest::newRow("started to hand files over") << std::optional<bool>() << false << false << false;
        QTest::newRow("files arrive before the window") << std::optional<bool>() << true << true << false;
    }

    // Runs one row through Application and checks the results together: the window, its count, the
    // stored key, the reported step and the hold on update prompts must all agree with `opens`.
    void launchDecision()
    {
        QFETCH(std::optional<bool>, stored);
        QFETCH(bool, isDefaultLaunch);
        QFETCH(bool, linkBeforeWindow);
        QFETCH(bool, opens);
        ModelShell shell;
        if (stored)
            shell.settings.setValue(OnboardingModel::shownKey(), *stored);
        // Through the application's start-up sequence, as the program runs it.
        CoordinatorShell coordinator;
        // Declared after the shell and the coordinator, so it goes first: it is handed a raw
        // pointer to the shell's model and a reference to the coordinator's object.
        Application application(*coordinator, [] {});
        application.setOnboarding(shell.model.get());
        application.startUp(isDefaultLaunch);
        // Nothing opens before the launch is over.
        QVERIFY(!shell.model->window());
        if (linkBeforeWindow)
            application.deliver({platform::InstanceRequest::Command::openPaths, {}});
        // startUp leaves the opening to the event loop, so the loop must turn before the window
        // can exist. The second call handles events posted meanwhile.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        QCOMPARE(shell.model->window() != nullptr, opens);
        QCOMPARE(shell.windowCount, opens ? 1 : 0);
        // The sequence made the software updates: inert without a feed, and keeping a found update
        // back while the first-run window shows.
        QVERIFY(application.updates());
        // The updates object exists but has no controller behind it, so the next check exercises
        // the holding-back rule alone.
        QVERIFY(!application.updates()->controller());
        QCOMPARE(application.updates()->letsFrameworkShow(true), !opens);
        // The key is stored only by a window shown; refused launches offer it again next time.
        QCOMPARE(shell.settings.value(OnboardingModel::shownKey()).toBool(), opens || stored.value_or(false));
        // Showing the window reports its first page at once, without the user having moved. A
        // refused launch reports nothing.
        QCOMPARE(shell.stepsViewed(),
                 opens ? QList{MeasuredOnboardingStep::welcome} : QList<MeasuredOnboardingStep>());
        if (opens) {
            QWidget* window = shell.model->window();
            QCOMPARE(window->windowTitle(), QStringLiteral("Bienvenue dans Quorvane"));
            QCOMPARE(window->minimumSize(), window->maximumSize());
            // Showing it again only brings it to the front.
            shell.model->showWindow();
            QCOMPARE(shell.model->window(), window);
            QCOMPARE(shell.windowCount, 1);
            QCOMPARE(shell.stepsViewed().size(), 1);
        }
    }

    // Walks the flow from welcome: two advances give access and rosace, back gives access, go
    // gives rosace, and the last advance gives understanding. That makes five changes after the
    // opening and six reported steps, since showing the window reported welcome first.
    void pagesAreReportedAndCompletionOnlyOnTheLastPage()
    {
        ModelShell shell;
        shell.model->showWindow();
        QSignalSpy flowChanges(shell.model.get(), &OnboardingModel::flowChanged);
        // A copy: moving it changes nothing in the model until setFlow hands it back, which is why
        // a setFlow follows each move.
        OnboardingFlow flow = shell.model->flow();
        for (int i = 0; i < 2; ++i) {
            flow.advance();
            shell.model->setFlow(flow);
        }
        flow.back();
        shell.model->setFlow(flow);
        flow.go(Step::rosace);
        shell.model->setFlow(flow);
        flow.advance();
        shell.model->setFlow(flow);
        // The same flow again: stored without a signal or a report.
        shell.model->setFlow(flow);
        // The spy was attached after showWindow, so it counts the five moves and not the opening;
        // the sixth setFlow passes an equal flow and adds none.
        QCOMPARE(flowChanges.size(), 5);
        using M = MeasuredOnboardingStep;
        QCOMPARE(shell.stepsViewed(),
                 (QList{M::welcome, M::access, M::rosace, M::access, M::rosace, M::understanding}));
        // Closing before the last page reports no completion.
        shell.model->window()->close();
        QCOMPARE(shell.completions(), 0);
        // The model lets go of the window within close() itself, with no turn of the event loop in
        // between.
        QCOMPARE(shell.model->window(), nullptr);
        QCOMPARE(shell.windowCount, 0);

        // A fresh shell, so that the counts start at zero. The flow is put on the last page before
        // the window exists, and closing there is what reports the completion.
        ModelShell last;
        last.model->setFlow({Step::ready, Step::ready});
        last.model->showWindow();
        last.model->window()->close();
        QCOMPARE(last.completions(), 1);
        QCOMPARE(last.windowCount, 0);
    }

    // Goes through the outcomes in order: no window, picker dismissed, rosette opened, rosette
    // refused. The `rosettes` list shows whether the model got as far as asking for a rosette.
    void folderChoice()
    {
        ModelShell shell;
        // No window: cancelled, and no picker.
        shell.pickedFolder = shell.tree.folder("Téléchargements");
        QCOMPARE(shell.choose(), FolderChoice::cancelled);
        QVERIFY(shell.rosettes.isEmpty());

        shell.model->showWindow();
        // With the window open, an empty answer is now the only reason left for the cancellation.
        shell.pickedFolder.reset();
        QCOMPARE(shell.choose(), FolderChoice::cancelled);
        QVERIFY(shell.rosettes.isEmpty());

        shell.pickedFolder = shell.tree.folder("Téléchargements");
        QCOMPARE(shell.choose(), FolderChoice::opened);
        QCOMPARE(shell.rosettes.size(), 1);
        QCOMPARE(shell.rosettes[0].first, *shell.pickedFolder);
        // The rosette is asked for at the centre of the onboarding window, frame included, in
        // screen coordinates.
        QCOMPARE(shell.rosettes[0].second, shell.model->window()->frameGeometry().center());

        // The folder is picked as before, but a false from openRosace turns the choice into busy
        // instead of opened.
        shell.rosetteOpens = false;
        QCOMPARE(shell.choose(), FolderChoice::busy);
    }

    void folderChoiceOpensTheRosetteOnTheFolder()
    {
        // The coordinator's own refusal while its rosette shows, and its opening on the folder.
        CoordinatorShell coordinator;
        // Uses a real coordinator in place of ModelShell's recorder, so the true and false that
        // openRosace returns come from the coordinator's own state.
        coordinator->start();
        const QString folder = coordinator.tree.folder("Bazar");
        coordinator.tree.file("Bazar/facture.pdf");
        OnboardingModel::Services services;
        // Only the services this path needs are filled in; the model shows its window and chooses
        // a folder with the settings, reports and window counts left empty.
        services.makeWindow = [] { return new QWidget; };
        services.pickFolder = [folder](QWidget*, std::function<void(std::optional<QString>)> done) {
            done(folder);
        };
        services.openRosace = [&](const QString& chosen, const QPoint& at) {
            return coordinator->openRosace(chosen, at, RosaceSource::onboarding);
        };
        OnboardingModel model(std::move(services));
        model.showWindow();
        auto choose = [&] {
            QFuture<FolderChoice> future = model.chooseFolder();
            if (!QTest::qWaitFor([&] { return future.isFinished(); }))
                return FolderChoice(-1);
            return future.result();
        };
        QCOMPARE(choose(), FolderChoice::opened);
        QVERIFY(coordinator->rosacePanel()->isVisible());
        // The panel is visible as soon as the choice returns, while the selection may be filled
        // later, hence the retry. The single file in the folder should be what ends up selected.
        QTRY_COMPARE(coordinator->selection(), QStringList{folder + QStringLiteral("/facture.pdf")});
        // Nothing has closed the rosette since the first choice, so the coordinator refuses a
        // second one.
        QCOMPARE(choose(), FolderChoice::busy);
    }

    // Holds a request inside its check to look at the state in between, then lets it finish and
    // runs a plain refresh with a different answer.
    void automation()
    {
        // What the checks reach outlives the model, which waits for them; a check held back is let go
        // however the test ends.
        QList<bool> asked;
        // Atomic because the check polls it on another thread while the main thread sets it.
        std::atomic<bool> release = false;
        AutomationAccess answer = AutomationAccess::granted;
        ModelShell shell;
        // Declared after the shell, so it runs before the shell is destroyed. A failed comparison
        // returns early; without this the model's destructor would wait for a check that still
        // loops on `release`.
        const auto letGo = qScopeGuard([&] { release = true; });
        shell.check = [&](bool asking) {
            asked.append(asking);
            while (!release)
                QThread::msleep(1);
            return answer;
        };
        QSignalSpy changes(shell.model.get(), &OnboardingModel::automationChanged);
        shell.model->requestAutomation();
        QCOMPARE(shell.model->automation(), AutomationAccess::asking);
        // A refresh never overrides a request that runs.
        QFuture<void> refresh = shell.model->refreshAutomation();
        // The refresh comes back already finished because no second check was started, as `asked`
        // confirms below with its single entry.
        QVERIFY(refresh.isFinished());
        release = true;
        QTRY_COMPARE(shell.model->automation(), AutomationAccess::granted);
        QCOMPARE(asked, QList{true});
        // One change to asking and one to granted; the refused refresh in between added none.
        QCOMPARE(changes.size(), 2);

        // Changed only after the first answer has arrived, so no check is reading it at this
        // moment.
        answer = AutomationAccess::finderUnavailable;
        refresh = shell.model->refreshAutomation();
        QTRY_VERIFY(refresh.isFinished());
        QCOMPARE(shell.model->automation(), AutomationAccess::finderUnavailable);
        // The flag tells the two paths apart: a request passes true, a refresh passes false.
        QCOMPARE(asked, (QList{true, false}));
    }

    // The model goes while its checks run: it waits for them, so that none calls a service of its
    // owner once it is gone, and their answers are dropped.
    void aModelGoneWaitsForItsChecks()
    {
        // Lets the test continue only once a check has really begun, so that the model is
        // destroyed with work under way and not before it starts.
        QSemaphore started;
        std::atomic<int> ended = 0;
        OnboardingModel::Services services;
        services.checkAutomation = [&](bool) {
            started.release();
            // Long enough for reset() below to be reached while the check still sleeps, so a
            // destructor that did not wait would leave `ended` short of 2.
            QThread::msleep(200);
            ++ended;
            return AutomationAccess::granted;
        };
        auto model = std::make_unique<OnboardingModel>(std::move(services));
        // The order matters: a refresh started during a request runs no check, as automation()
        // shows, so requesting first would give one check and not the two counted below.
        QFuture<void> refresh = model->refreshAutomation();
        model->requestAutomation();
        QVERIFY(started.tryAcquire(1, 10'000));
        model.reset();
        // Read straight after reset(), with no other wait, so both checks must have ended inside
        // the model's destructor.
        QCOMPARE(ended.load(), 2);
        // Gives any answer still queued the chance to arrive, now that the model it was meant for
        // is gone.
        QCoreApplication::processEvents();
        QVERIFY(refresh.isFinished());
        QVERIFY(refresh.isCanceled());
    }

    // Links a real window to a coordinator with fake keys and a file manager integration rooted in
    // a temporary home. It checks the status the window builds, then the actions its pages
    // trigger, then the watch for the context action.
    void windowBuildsTheStatusAndActsOnTheShell()
    {
        FakeGlobalKeys keys;
        TempTree home;
        // Declared before the coordinator, which is given its address, and so destroyed after it.
        const platform::FileManagerIntegration integration(home.path(), QStringLiteral("quorvane"));
        CoordinatorShell coordinator(std::nullopt, [&](ShellBackends& backends) {
            backends.globalKeys = &keys;
            backends.fileManagerIntegration = &integration;
            backends.fileManager = platform::FileManagerIntegration::FileManager::nautilus;
        });
        coordinator->start();
        ShortcutRoles& roles = *coordinator->shortcutRoles();
        QVERIFY(roles.registration(ShortcutRole::rosace));
        QVERIFY(roles.registration(ShortcutRole::search));

        ModelShell shell;
        // The lambda is called on the spot to fill in the sources before the window's constructor
        // runs; whatever the sources capture is declared earlier in the test.
        OnboardingWindow window(*shell.model, [&] {
            OnboardingWindow::Sources sources;
            sources.coordinator = coordinator.coordinator.get();
            sources.installContextAction = [&] {
                QCOMPARE(integration.install(platform::FileManagerIntegration::FileManager::nautilus),
                         std::nullopt);
            };
            return sources;
        }());
        OnboardingStatus status = window.view()->status();
        QCOMPARE(status.shortcut, roles.shortcut(ShortcutRole::rosace));
        QCOMPARE(status.searchShortcut, roles.shortcut(ShortcutRole::search));
        QCOMPARE(status.isFinderExtensionEnabled, false);
        QCOMPARE(status.destinationCount, 0);
        QVERIFY(status.modelSize > 0);

        // Recording a shortcut: neither key fires; afterwards both are held again, once.
        OnboardingActions actions = window.actions();
        // Both keys are released while a shortcut is recorded, otherwise pressing a combination
        // already in use would fire it instead of being recorded.
        actions.setShortcutRecording(true);
        QVERIFY(keys.held.isEmpty());
        actions.setShortcutRecording(false);
        QCOMPARE(keys.held.size(), 2);
        const int attempts = int(keys.attempts.size());
        actions.setShortcutRecording(false);
        // Ending a recording that is not running must not register the keys again. `held` would
        // still show 2 either way, so the number of attempts is compared.
        QCOMPARE(keys.attempts.size(), attempts);

        // A new rosette key from the page becomes the status's.
        platform::Shortcut chosen = roles.shortcut(ShortcutRole::rosace);
        chosen.keyCode = 15;
        chosen.key = QStringLiteral("R");
        // Changes the key alone and keeps the rest of the current shortcut; the status must pick
        // it up without the window being rebuilt.
        actions.setShortcut(chosen);
        QCOMPARE(window.view()->status().shortcut, chosen);

        // The file manager page looks for the context action every second until it is there.
        window.show();
        QVERIFY(!window.isPollingContextAction());
        shell.model->setFlow({Step::finder, Step::finder});
        QCOMPARE(window.view()->flow().current, Step::finder);
        // Looking begins with the page, not with the window: it was off on the page shown before.
        QVERIFY(window.isPollingContextAction());
        QVERIFY(integration.install(platform::FileManagerIntegration::FileManager::nautilus) == std::nullopt);
        // The action is installed behind the window's back, so only the poll can notice it. Three
        // seconds leave room for more than one tick of a one-second timer.
        QTRY_VERIFY_WITH_TIMEOUT(window.view()->status().isFinderExtensionEnabled, 3000);
        QVERIFY(!window.isPollingContextAction());
        // Beside the page, the drawn context menu now offers the installed action.
        auto* art = window.view()->illustration()->findChild<OnboardingArt*>();
        QVERIFY(art && art->contextMenu());
        QVERIFY(art->contextMenu()->isInstalled());
        QCOMPARE(window.view()->buttons().size(), 1);
        QCOMPARE(window.view()->buttons()[0]->text(), QStringLiteral("Continuer"));
        // Leaving the page after removing it again does not look any more.
        QVERIFY(integration.remove(platform::FileManagerIntegration::FileManager::nautilus) == std::nullopt);
        // The action is gone again, which on the file manager page would restart the search.
        // Moving on first shows that the page, and not just the missing action, decides whether
        // the window polls.
        shell.model->setFlow({Step::rosace, Step::rosace});
        coordinator->refreshFinderExtensionEnabled();
        QVERIFY(!window.isPollingContextAction());
        // "Installer" from the page: installed, and the status follows.
        shell.model->setFlow({Step::finder, Step::rosace});
        // Goes through the installContextAction source given above. No event loop runs before the
        // status is read, so the poll cannot be what finds the action here.
        window.actions().openExtensionSettings();
        coordinator->refreshFinderExtensionEnabled();
        QVERIFY(window.view()->status().isFinderExtensionEnabled);
    }

    // The first-run window promises what the user's file manager lets Quorvane do: the rosette's
    // key reads the folder of Nautilus's window only (with the others it asks for a folder, and the
    // files go through the context action), and Thunar shows the installed action only once it has
    // been quit and opened again.
    void wordsFollowTheFileManager_data()
    {
        using FileManager = platform::FileManagerIntegration::FileManager;
        QTest::addColumn<FileManager>("manager");
        QTest::addColumn<bool>("keyReadsFolder");
        QTest::addColumn<bool>("restart");
        QTest::newRow("nautilus") << FileManager::nautilus << true << false;
        QTest::newRow("dolphin") << FileManager::dolphin << false << false;
        QTest::newRow("nemo") << FileManager::nemo << false << false;
        QTest::newRow("caja") << FileManager::caja << false << false;
        // Thunar alone sets `restart`, and nautilus alone sets `keyReadsFolder`; the other three
        // share false for both, so neither column can stand in for the other.
        QTest::newRow("thunar") << FileManager::thunar << false << true;
    }
    // Gathers the words of four pages for one file manager and looks for phrases that must be
    // present exactly when the row's flag says so.
    void wordsFollowTheFileManager()
    {
        using FileManager = platform::FileManagerIntegration::FileManager;
        QFETCH(FileManager, manager);
        QFETCH(bool, keyReadsFolder);
        QFETCH(bool, restart);
        TempTree home;
        const platform::FileManagerIntegration integration(home.path(), QStringLiteral("quorvane"));
        CoordinatorShell coordinator(std::nullopt, [&](ShellBackends& backends) {
            backends.fileManagerIntegration = &integration;
            backends.fileManager = manager;
        });
        coordinator->start();
        ModelShell shell;
        // The words of one page, as a window opened on it shows them.
        const auto words = [&](Step step) {
            // The flow is set before the window is built, so the window opens on that page and
            // never has to be shown.
            shell.model->setFlow({step, step});
            OnboardingWindow window(*shell.model, [&] {
                OnboardingWindow::Sources sources;
                sources.coordinator = coordinator.coordinator.get();
                return sources;
            }());
            QStringList texts;
            // Text is collected from accessible names, so a phrase missing there fails the case
            // even if it were painted on the page.
            for (const QWidget* widget : window.findChildren<QWidget*>())
                if (!widget->accessibleName().isEmpty())
                    texts.append(widget->accessibleName());
            // Some pages may have no illustration, and an illustration may have no bubble, so each
            // link is tested before its text is added.
            if (const QWidget* illustration = window.view()->illustration())
                if (const auto* art = illustration->findChild<OnboardingArt*>(); art && art->bubble())
                    texts.append(art->bubble()->text());
            // Joined with line breaks, so a phrase cannot match by accident across the ends of two
            // widgets' texts.
            return texts.join(QLatin1Char('\n'));
        };
        QCOMPARE(words(Step::ready)
                     .contains(QStringLiteral("Sur le dossier ouvert dans le gestionnaire de fichiers.")),
                 keyReadsFolder);
        QCOMPARE(words(Step::rosace).contains(QStringLiteral("puis ouvre la rosace")), keyReadsFolder);
        QCOMPARE(
            words(Step::welcome)
                .contains(
                    QStringLiteral("Clic droit ou %1, sur des fichiers")
                        .arg(coordinator->shortcutRoles()->shortcut(ShortcutRole::rosace).displayString())),
            keyReadsFolder);

        // Automation is granted and the action installed before the page is read, so what it says
        // is about a finished set-up; only the need for a restart still varies.
        shell.model->requestAutomation();
        QTRY_COMPARE(shell.model->automation(), AutomationAccess::granted);
        QVERIFY(integration.install(manager) == std::nullopt);
        // The coordinator is told to look again; the installation was made directly through the
        // integration.
        coordinator->refreshFinderExtensionEnabled();
        const QString installed = words(Step::finder);
        // The two phrases exclude each other: Nautilus gets the finished message, Thunar gets the
        // command that quits it.
        QCOMPARE(installed.contains(QStringLiteral("C'est fait : le clic droit propose Quorvane")), !restart);
        QCOMPARE(installed.contains(QStringLiteral("thunar -q")), restart);
    }

    // Feeds the window two stored folders, one full of screenshots and one deleted since, and
    // waits for the controller to describe them.
    void windowLoadsTheUsualFolders()
    {
        TempTree tree;
        Intelligence::Settings settings;
        // The folder is what gives this Intelligence a destination store; the next case leaves it
        // out and gets none.
        settings.directory = tree.path();
        Intelligence intelligence(settings);
        const std::shared_ptr<DestinationStore> store = intelligence.destinationStore();
        QVERIFY(store);
        const QString captures = tree.folder("Captures");
        // Four screenshots, numbered 01 to 04, beside one text file: the folder still counts as
        // receiving screenshots, so a stray file does not hide its main content.
        for (int i = 0; i < 4; ++i)
            tree.file(QStringLiteral("Captures/Screenshot from 2026-01-0%1 10-00-00.png").arg(i + 1));
        tree.file("Captures/notes.txt");
        const QString gone = tree.folder("Ancien");
        store->add(captures);
        store->add(gone);
        // Removed only after being added, so the store still lists a path that no longer exists on
        // disk.
        QVERIFY(QDir(gone).removeRecursively());

        ModelShell shell;
        OnboardingWindow window(*shell.model, [&] {
            OnboardingWindow::Sources sources;
            sources.intelligence = &intelligence;
            return sources;
        }());
        window.show();
        DestinationsController& destinations = *window.destinations();
        QTRY_COMPARE(destinations.rows().size(), 2);
        QCOMPARE(window.view()->status().destinationCount, 2);
        // The row stays in the list and is marked as missing instead of being dropped, which the
        // count of 2 above relies on.
        QTRY_VERIFY(destinations.rows()[1].isMissing);
        const DestinationRow& first = destinations.rows()[0];
        QCOMPARE(first.name, QStringLiteral("Captures"));
        QCOMPARE(first.receives, DestinationRow::Receives::screenshots);
        QVERIFY(!first.isMissing);
        QCOMPARE(destinations.rows()[1].name, QStringLiteral("Ancien"));
        QVERIFY(!destinations.couldNotLoad());
    }

    void windowFollowsTheModelsAndLaunchAtLogin()
    {
        // Without a model folder: no store, and a download fails at once as interrupted.
        Intelligence intelligence{Intelligence::Settings{}};
        // Stands in for the system's login item and outlives the window, whose general controller
        // refers to it.
        test::FakeLoginItem loginItem;
        ModelShell shell;
        shell.model->setFlow({Step::intelligence, Step::intelligence});
        OnboardingWindow window(*shell.model, [&] {
            OnboardingWindow::Sources sources;
            sources.intelligence = &intelligence;
            // A factory, not a ready object: the window receives its own controller through the
            // returned unique_ptr.
            sources.makeGeneral = [&] {
                return std::make_unique<GeneralController>(loginItem, std::nullopt);
            };
            return sources;
        }());
        window.show();
        // Without a store the list reports that it could not load, and the window shows a count of
        // 0 instead of failing.
        QVERIFY(window.destinations()->couldNotLoad());
        QCOMPARE(window.view()->status().destinationCount, 0);
        QCOMPARE(window.view()->status().pack, ModelProgress::missing());
        QCOMPARE(window.view()->status().packSize, Intelligence::packSize());
        window.actions().downloadPack();
        // False means that no bytes were kept. The state is compared right after the action, so
        // this failure comes without a turn of the event loop.
        QCOMPARE(window.view()->status().pack, ModelProgress::failed(DownloadProblem::interrupted(false)));
        QCOMPARE(window.view()->buttons().constLast()->text(), QStringLiteral("Réessayer"));

        window.actions().setLaunchAtLogin(true);
        QCOMPARE(window.view()->status().launchAtLogin, LaunchAtLogin::on);
        // Makes the next change fail once. Switching off then has to leave the status on and raise
        // the flag, so the page shows the real state and not the one asked for.
        loginItem.nextFailure = platform::LoginItem::Failure{};
        window.actions().setLaunchAtLogin(false);
        QVERIFY(window.view()->status().couldNotChangeLaunchAtLogin);
        QCOMPARE(window.view()->status().launchAtLogin, LaunchAtLogin::on);
    }

    void destinationsController()
    {
        TempTree tree;
        const QString photos = tree.folder("Photos");
        // Three pictures out of four, one with its extension in capitals: enough for the folder to
        // be described as receiving photos.
        for (const char* name : {"a.jpg", "b.JPG", "c.heic", "d.pdf"})
            tree.file(QStringLiteral("Photos/%1").arg(QLatin1String(name)));
        const QString empty = tree.folder("Vide");
        // Each call of the picker takes one answer: first a dismissal, then three paths with
        // `photos` twice. The list holds nothing for a third call, and takeFirst on an empty list
        // is invalid.
        QList<std::optional<QStringList>> answers{std::nullopt, QStringList{photos, empty, photos}};
        DestinationsController controller([&] { return answers.takeFirst(); });

        // No store: nothing to read, and the flag stays for good.
        QSignalSpy flagged(&controller, &DestinationsController::couldNotLoadChanged);
        controller.reload();
        QVERIFY(controller.couldNotLoad());
        QVERIFY(controller.rows().isEmpty());
        controller.reload();
        // Two reloads but one signal: the flag was already raised at the second, so nothing
        // changed.
        QCOMPARE(flagged.size(), 1);

        auto store = std::make_shared<DestinationStore>(tree.path("dossiers.sqlite"));
        controller.setStore(store);
        // A dismissed picker adds nothing.
        controller.addFolders();
        QCOMPARE(store->all().size(), 0);
        // Attached before the folders are added, so the end of their pass cannot be missed.
        QSignalSpy passes(&controller, &DestinationsController::passFinished);
        controller.addFolders();
        // A folder chosen twice is stored once; the rows follow the store's order.
        QCOMPARE(controller.rows().size(), 2);
        QCOMPARE(controller.rows()[0].path, photos);
        // Rows appear at once from the store, while their contents are read by a pass that ends
        // later; until then `receives` is empty.
        QCOMPARE(controller.rows()[0].receives, std::nullopt);
        QTRY_COMPARE(passes.size(), 1);
        QCOMPARE(controller.rows()[0].receives, DestinationRow::Receives::photos);
        // An empty folder stays without a kind even after the pass, so an empty optional can mean
        // either not yet read or nothing to tell.
        QCOMPARE(controller.rows()[1].receives, std::nullopt);

        // A reload keeps what the last pass found until the next pass says otherwise.
        store->setDescription(QStringLiteral("Les vacances"), controller.rows()[0].id);
        // The new description is in the rows as soon as reload() returns, whereas the photos kind
        // is carried over from the earlier pass. Clearing it would make the row flicker until the
        // second pass ended.
        controller.reload();
        QCOMPARE(controller.rows()[0].description, QStringLiteral("Les vacances"));
        QCOMPARE(controller.rows()[0].receives, DestinationRow::Receives::photos);
        QTRY_COMPARE(passes.size(), 2);
    }

    // Pairs each model state with the progress the page should show. Fractions, byte counts and
    // the kept-bytes flag must come through unchanged, so interrupted and noConnection appear with
    // both values of the flag.
    void modelStatesShowCaseForCase_data()
    {
        QTest::addColumn<ModelState>("state");
        QTest::addColumn<ModelProgress>("progress");
        using Problem = ModelState::Problem;
        QTest::newRow("downloading") << ModelState::downloading(0.51) << ModelProgress::downloading(0.51);
        QTest::newRow("disk full") << ModelState::failed(Problem::diskFull(42))
                                   << ModelProgress::failed(DownloadProblem::diskFull(42));
        // Differs from the row above only in the second argument, which catches a conversion that
        // passes on the size and loses the flag.
        QTest::newRow("disk full, bytes kept") << ModelState::failed(Problem::diskFull(42, true))
                                               << ModelProgress::failed(DownloadProblem::diskFull(42, true));
        QTest::newRow("refused, bytes kept") << ModelState::failed(Problem::refused(true))
                                             << ModelProgress::failed(DownloadProblem::refused(true));
        QTest::newRow("interrupted") << ModelState::failed(Problem::interrupted(true))
                                     << ModelProgress::failed(DownloadProblem::interrupted(true));
        QTest::newRow("interrupted, nothing kept")
            << ModelState::failed(Problem::interrupted(false))
            << ModelProgress::failed(DownloadProblem::interrupted(false));
        QTest::newRow("no connection") << ModelState::failed(Problem::noConnection(true))
                                       << ModelProgress::failed(DownloadProblem::noConnection(true));
        QTest::newRow("no connection, nothing kept")
            << ModelState::failed(Problem::noConnection(false))
            << ModelProgress::failed(DownloadProblem::noConnection(false));
        QTest::newRow("corrupted") << ModelState::failed(Problem::corrupted())
                                   << ModelProgress::failed(DownloadProblem::corrupted());
        QTest::newRow("missing") << ModelState::missing() << ModelProgress::missing();
        QTest::newRow("verifying") << ModelState::verifying() << ModelProgress::verifying();
        QTest::newRow("installed") << ModelState::installed() << ModelProgress::installed();
    }

    // Compares whole values, so a right case with a wrong payload fails too.
    void modelStatesShowCaseForCase()
    {
        QFETCH(ModelState, state);
        QFETCH(ModelProgress, progress);
        QCOMPARE(modelProgress(state), progress);
    }

    // Changes one field at a time on a copy, so a different hash can come only from that field. A
    // row whose kind or missing mark changed must not hash as it did before.
    void rowHashFeedsEveryField()
    {
        DestinationRow row{1, "Photos", "~/Photos", {}, std::nullopt, false};
        DestinationRow other = row;
        other.receives = DestinationRow::Receives::photos;
        QVERIFY(qHash(row) != qHash(other));
        // Starts again from the original; otherwise the changed `receives` alone would keep the
        // hashes apart and `isMissing` would go untested.
        other = row;
        other.isMissing = true;
        QVERIFY(qHash(row) != qHash(other));
        // Equal rows must hash alike, or lookups in hashed containers would fail.
        QCOMPARE(qHash(row), qHash(DestinationRow(row)));
    }
};

// Creates the application object before the slots run, which the widgets built here need. The moc
// output is included below because the Q_OBJECT class is defined in a source file and not in a
// header.
QTEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
