/*
 * Drives the onboarding view as a person would, with clicks, keys and focus, and reads back what
 * it shows, what it says to accessibility and what it asks of the application. A Harness plays the
 * part of the window: it keeps the flow the view reports, counts the actions, and holds folder
 * choices open until a test answers them. Control goes one way in each direction: a test changes
 * the view through setFlow and setStatus, and the view answers through flowEdited and the actions.
 * Tests that need focus or an active window call show() first; the others work on a view that
 * isn't shown. The application's appearance and the installed language are shared by all the
 * tests, so a test that changes the language sets French back.
 */
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "ViewRendering.h"
#include "X11KeyPress.h"
#include "platform/KeyCode.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/KeyCap.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/ToggleSwitch.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/WindowFit.h"
#include "ui/foundation/Wording.h"
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/FinderPage.h"
#include "ui/onboarding/FirstTidyPage.h"
#include "ui/onboarding/IntelligencePage.h"
#include "ui/onboarding/Numbered.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PackBadge.h"
#include "ui/onboarding/PackCard.h"
#include "ui/onboarding/PermissionCard.h"
#include "ui/onboarding/ReadyPage.h"
#include "ui/onboarding/RosacePage.h"
#include "ui/onboarding/ShortcutCard.h"
#include "ui/onboarding/StepBars.h"
#include "ui/onboarding/TokenLabel.h"
#include "ui/onboarding/Way.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace quorvane;
using test::FakeAppearance;
using Step = OnboardingStep;
using platform::Shortcut;
using Rejection = Shortcut::Rejection;
namespace KeyCode = platform::KeyCode;

namespace {

// The view as its window holds it: the flow lives outside and follows every change the view
// reports, and the actions are counted.
struct Harness
{
    // The last flow the view reported, or the starting one.
    OnboardingFlow flow;
    // The status the view was built with. Tests that send a new one through setStatus keep their
    // own copy, and this one doesn't follow.
    OnboardingStatus status;
    // Counts requests to close. The window itself stays open, so a test can go on using the view
    // afterwards.
    int closes = 0;
    // Asked for by a button of the intelligence page, whereas modelDownloads below goes up by
    // itself when that page comes on screen with the model missing.
    int packDownloads = 0;
    int modelDownloads = 0;
    // Searching again goes here; after a refusal the same button leads to automationSettings
    // instead.
    int automationRequests = 0;
    int automationSettings = 0;
    // Counts calls of openExtensionSettings, the action behind "Installer" and its retry.
    int installs = 0;
    // The combinations accepted by the recorder, in order. The view doesn't adopt them: a test has
    // to send them back in a status, as the application would.
    QList<Shortcut> shortcutsSet;
    QList<bool> recordings; // what setShortcutRecording was told, in order
    // The states asked for by clicks on the switch, in order, not the state the switch shows.
    QList<bool> launchAtLoginAsked;
    // Choices asked for and not answered yet, oldest first. They are held by shared pointer
    // because a QPromise can't be copied, and they belong to the harness so that an answer can
    // still come after the view is gone.
    QList<std::shared_ptr<QPromise<FolderChoice>>> folderChoices;
    // Declared last so that it is destroyed first: a view that goes away while recording still
    // calls setShortcutRecording, which writes to the lists above.
    std::unique_ptr<OnboardingView> view;

    // The actions capture this, so a Harness has to stay where it was built; moving one would
    // leave them pointing at the old place.
    explicit Harness(OnboardingFlow start = {}, OnboardingStatus startStatus = {})
        : flow(start)
        , status(startStatus)
    {
        OnboardingActions actions;
        actions.close = [this] { ++closes; };
        actions.downloadPack = [this] { ++packDownloads; };
        actions.downloadModel = [this] { ++modelDownloads; };
        actions.requestAutomation = [this] { ++automationRequests; };
        actions.openAutomationSettings = [this] { ++automationSettings; };
        actions.openExtensionSettings = [this] { ++installs; };
        actions.setShortcut = [this](const Shortcut& shortcut) { shortcutsSet.append(shortcut); };
        actions.setShortcutRecording = [this](bool recording) { recordings.append(recording); };
        actions.setLaunchAtLogin = [this](bool on) { launchAtLoginAsked.append(on); };
        // Hands back a future that is started and not finished, as when a folder dialog is open.
        // Nothing comes through it until answerFolderChoice.
        actions.chooseFolder = [this] {
            auto promise = std::make_shared<QPromise<FolderChoice>>();
            promise->start();
            folderChoices.append(promise);
            return promise->future();
        };
        view = std::make_unique<OnboardingView>(flow, status, actions);
        // The view is also the context object, so the connection goes away with it.
        QObject::connect(view.get(), &OnboardingView::flowEdited, view.get(),
                         [this](const OnboardingFlow& edited) { flow = edited; });
    }

    // Returns false when the window doesn't become active in time. Focus and key tests depend on
    // that, so they check the result before going on.
    bool show()
    {
        WindowFit::keep(view.get()); // placed as our windows are
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    // The titles of the button row in its own order, read from the live buttons and not from
    // pageButtons, so the two can be compared.
    QStringList buttonTitles() const
    {
        QStringList titles;
        for (QAbstractButton* button : view->buttons())
            titles.append(button->text());
        return titles;
    }

    // Answers the oldest pending choice; one must be pending, since takeFirst needs a list that
    // isn't empty. The events are processed before returning so that an answer queued for the view
    // has arrived when the test looks at it.
    void answerFolderChoice(FolderChoice choice)
    {
        auto promise = folderChoices.takeFirst();
        promise->addResult(choice);
        promise->finish();
        QCoreApplication::processEvents();
    }

    // Finds the page by its type anywhere under the view, and gives null when there is none.
    template <typename Page>
    Page* page() const
    {
        return view->findChild<Page*>();
    }

    // Clicks the first button of the row with this title, whether or not the window is shown.
    void press(const QString& title)
    {
        for (QAbstractButton* button : view->buttons()) {
            if (button->text() == title) {
                button->click();
                // Leaves at once: the click may change the page, and with it the buttons being
                // walked through.
                return;
            }
        }
        // Marks the running test as failed but returns from press alone; the calling test goes on
        // with its next line.
        QFAIL(qPrintable(QStringLiteral("no button %1").arg(title)));
    }
};

// A flow that has just reached this page for the first time: current and furthest are the same.
// Once a test goes back, the two differ and the pair is written out instead.
OnboardingFlow at(Step step)
{
    return {step, step};
}

// The rosette's key as the application holds it by default here.
const Shortcut ctrlAltSpace{KeyCode::space, Shortcut::control | Shortcut::option, QStringLiteral("Espace")};

// Whether a label is on its page (hidden labels are left out of what the page says).
bool shows(const QWidget* widget, const QWidget* page)
{
    // isVisibleTo asks whether the widget would be visible if the page were, so the answer is
    // right even when the window hasn't been shown. A null widget counts as not shown.
    return widget && widget->isVisibleTo(page);
}

} // namespace

// Each test builds its own Harness, so counts and flows start afresh. What outlives a test is the
// installed appearance and the language.
class OnboardingViewTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. When a check fails here, Qt Test runs none of them, which is
    // better than comparing layouts made for another screen.
    void initTestCase()
    {
        QVERIFY(test::useLaptopScreen());
        test::useInterfaceFont();
        // The appearance is installed by address, so the member has to live as long as it is in
        // place; cleanupTestCase takes it out before the object is destroyed.
        platform::Appearance::install(&m_appearance);
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // One row for each step, named by its title, so a step added later is covered without touching
    // the table.
    void everyPageShowsItsTitleTopAndButtons_data()
    {
        QTest::addColumn<int>("step");
        for (const Step step : allOnboardingSteps())
            QTest::newRow(qPrintable(title(step))) << int(step);
    }

    void everyPageShowsItsTitleTopAndButtons()
    {
        QFETCH(int, step);
        const Step page = Step(step);
        Harness harness(at(page));
        QVERIFY(harness.show());
        OnboardingView& view = *harness.view;
        // The size is the same on each page: moving through the flow must not resize the window.
        QCOMPARE(view.size(), QSize(960, 572));
        // The first page's title is its two lines, read together.
        QCOMPARE(view.titleLabel()->accessibleName(),
                 page == Step::welcome ? QStringLiteral("Chaque fichier, à sa place.") : title(page));
        // Asked of the accessibility interface, since the role is what lets a screen reader jump
        // to the title.
        QCOMPARE(QAccessible::queryAccessibleInterface(view.titleLabel())->role(), QAccessible::Heading);
        // The symbol stands where the other pages have their step bars; the last page has both.
        QCOMPARE(view.findChildren<AppSymbol*>().size(),
                 page == Step::welcome || page == Step::ready ? 1 : 0);
        QCOMPARE(view.stepBars() != nullptr, page != Step::welcome);
        // The first page has nothing before it, and the last page goes back through its step bars
        // alone.
        QCOMPARE(view.backButton() != nullptr, page != Step::welcome && page != Step::ready);
        QCOMPARE(view.illustration() != nullptr, page != Step::ready);
        // The drawing only repeats what the text says, so a screen reader must not stop on it.
        if (view.illustration())
            QVERIFY(isHiddenFromAccessibility(view.illustration()));
        QStringList expected;
        // No folder has been chosen in a new view, hence the empty choice. The live row has to
        // match what the static function gives for the same values.
        for (const PageButton& button : OnboardingView::pageButtons(page, harness.status, std::nullopt))
            expected.append(button.title);
        QCOMPARE(harness.buttonTitles(), expected);
        // The new page's title takes the focus.
        QTRY_VERIFY(view.titleLabel()->hasFocus());
        // Escape closes the window on every page.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(harness.closes, 1);
        // The default status has its model missing, so putting the intelligence page on screen
        // asks for the download once, without a click. The other pages must not ask.
        QCOMPARE(harness.modelDownloads, page == Step::intelligence ? 1 : 0);
    }

    // Return and Ctrl+[ are sent to the view itself, so they have to work while the title, not a
    // button, has the focus.
    void keysMoveThroughThePages()
    {
        Harness harness;
        QVERIFY(harness.show());
        OnboardingView& view = *harness.view;
        // Ctrl+[ does nothing on the first page; Return presses "Commencer".
        QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(harness.flow, at(Step::welcome));
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(harness.flow, at(Step::finder));
        // The harness heard of the change through flowEdited; the view must agree with what it
        // reported.
        QCOMPARE(view.flow(), harness.flow);
        QTRY_VERIFY(view.titleLabel()->hasFocus());
        QCOMPARE(view.titleLabel()->accessibleName(), title(Step::finder));
        // "Plus tard" has no key: Return presses "Continuer".
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(harness.flow, at(Step::rosace));
        QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier);
        // Going back lowers current alone: rosace stays the furthest page, so the pair is no
        // longer what at() would give.
        QCOMPARE(harness.flow, (OnboardingFlow{Step::finder, Step::rosace}));
        harness.view->backButton()->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::welcome, Step::rosace}));
    }

    // "Plus tard" is pressed on two pages where the other button would ask for something, and
    // neither press may reach an action.
    void laterMovesOnAndAsksForNothing()
    {
        Harness harness(at(Step::finder));
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow, at(Step::rosace));
        // Moves the view from outside, the way its owner would. Both fields are set, so the next
        // advance takes current and furthest on together.
        harness.view->setFlow(at(Step::intelligence));
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow, at(Step::firstTidy));
        // The model's download isn't checked here because the intelligence page asks for it by
        // itself, with no press.
        QCOMPARE(harness.packDownloads, 0);
        QCOMPARE(harness.folderChoices.size(), 0);
    }

    // The flow stands on the second page with the fifth as furthest, so there are bars on both
    // sides of the current one that can be used, and a last one that can't.
    void stepBarsGoBackToPagesReached()
    {
        Harness harness(OnboardingFlow{Step::finder, Step::firstTidy});
        StepBars* bars = harness.view->stepBars();
        QCOMPARE(bars->accessibleName(), QStringLiteral("Étape 2 sur 6"));
        QCOMPARE(bars->bar(Step::rosace)->accessibleName(), QStringLiteral("Étape 3 sur 6, Ton geste"));
        for (const Step step : allOnboardingSteps()) {
            // A bar is enabled up to and including the furthest page: the first five here, and not
            // the sixth.
            QCOMPARE(bars->bar(step)->isEnabled(), step <= Step::firstTidy);
            QCOMPARE(bars->bar(step)->isChecked(), step == Step::finder);
        }
        // Clicking a disabled button does nothing, so the flow must come out unchanged.
        bars->bar(Step::ready)->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::finder, Step::firstTidy}));
        // A bar can also lead forward, as long as the page has been reached. Furthest doesn't
        // move.
        bars->bar(Step::firstTidy)->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::firstTidy, Step::firstTidy}));
        // The bars are asked for again instead of reusing the pointer from before the page change.
        QCOMPARE(harness.view->stepBars()->flow(), harness.flow);
    }

    // Follows one pack from a failure to its installation. The buttons come from the status, so
    // pressing one changes nothing on the page until the application sends a new status.
    void packButtonsFollowTheStatus()
    {
        OnboardingStatus status;
        status.pack = ModelProgress::failed(DownloadProblem::diskFull(1'000));
        Harness harness(at(Step::intelligence), status);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Plus tard", "Réessayer"}));
        harness.press(QStringLiteral("Réessayer"));
        QCOMPARE(harness.packDownloads, 1);
        // Asking for the download stays on the page; moving on takes its own button.
        QCOMPARE(harness.flow, at(Step::intelligence));
        status.pack = ModelProgress::downloading(0.2);
        harness.view->setStatus(status);
        QCOMPARE(harness.buttonTitles(), QStringList{"Continuer"});
        // No badge before the pages that follow the models' page.
        QVERIFY(!harness.view->packBadge()->isVisibleTo(harness.view.get()));
        // The badge tells of the download where the card is no longer in sight, so it appears once
        // the flow is past the intelligence page.
        harness.press(QStringLiteral("Continuer"));
        QVERIFY(harness.view->packBadge()->isVisibleTo(harness.view.get()));
        QCOMPARE(harness.view->packBadge()->accessibleName(), QStringLiteral("Quorvane AI · 20 %"));
        // With the pack installed there is nothing left to tell, and the badge goes.
        status.pack = ModelProgress::installed();
        harness.view->setStatus(status);
        QVERIFY(!harness.view->packBadge()->isVisibleTo(harness.view.get()));
    }

    // On a processor without the instructions the models need, the page offers no download of
    // either model, whatever state they are in, and says why.
    void nothingToFetchOnAnUnsupportedProcessor_data()
    {
        QTest::addColumn<ModelProgress>("pack");
        QTest::newRow("missing") << ModelProgress::missing();
        QTest::newRow("failed") << ModelProgress::failed(DownloadProblem::interrupted(true));
    }
    // Runs for a missing and for a failed pack, two states that would otherwise offer a download
    // button.
    void nothingToFetchOnAnUnsupportedProcessor()
    {
        QFETCH(ModelProgress, pack);
        OnboardingStatus status;
        status.pack = pack;
        // The model gets the same state. When it is missing the page would normally fetch it on
        // sight, so the count of 0 below shows that the processor check comes first.
        status.model = pack;
        status.missingInstructions = {"AVX2"};
        Harness harness(at(Step::intelligence), status);
        QCOMPARE(harness.buttonTitles(), QStringList{"Continuer"});
        QCOMPARE(harness.modelDownloads, 0);
        IntelligencePage* page = harness.page<IntelligencePage>();
        QVERIFY(shows(page->noteLabel(), page));
        // The whole sentence is compared with its wording, then searched for the instruction's
        // name, so a wording that forgot the name would fail too.
        QCOMPARE(page->noteLabel()->plainText(), Wording::unsupportedProcessor({"AVX2"}));
        QVERIFY(page->noteLabel()->plainText().contains(QStringLiteral("AVX2")));
        harness.press(QStringLiteral("Continuer"));
        QCOMPARE(harness.packDownloads, 0);
    }

    // The choice belongs to the view, not to the page, so it has to outlast both a cancelled
    // dialog and a trip to another page.
    void folderChoiceSurvivesPageChanges()
    {
        Harness harness(at(Step::firstTidy));
        harness.press(QStringLiteral("Choisir un dossier"));
        harness.answerFolderChoice(FolderChoice::opened);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Choisir un autre dossier", "Continuer"}));
        // Cancelling the next choice keeps what the first one gave.
        harness.press(QStringLiteral("Choisir un autre dossier"));
        harness.answerFolderChoice(FolderChoice::cancelled);
        QCOMPARE(harness.view->folderChoice(), FolderChoice::opened);
        // Back leads to the intelligence page, where the default status offers "Plus tard";
        // pressing it returns to the tidy page, and the earlier choice must still be there.
        harness.view->backButton()->click();
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow.current, Step::firstTidy);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Choisir un autre dossier", "Continuer"}));
        // A rosette that could not open brings the first buttons back.
        harness.press(QStringLiteral("Choisir un autre dossier"));
        FirstTidyPage* page = harness.page<FirstTidyPage>();
        QVERIFY(!shows(page->busyLabel(), page));
        // Unlike a cancellation, busy replaces the choice: the folder opened before no longer
        // counts and the buttons are those of a first visit.
        harness.answerFolderChoice(FolderChoice::busy);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Plus tard", "Choisir un dossier"}));
        QVERIFY(shows(page->busyLabel(), page));
        // A cancelled choice keeps the sentence.
        harness.press(QStringLiteral("Choisir un dossier"));
        harness.answerFolderChoice(FolderChoice::cancelled);
        QVERIFY(shows(page->busyLabel(), page));
    }

    // The promise lives in the harness and so outlives the view. There is nothing to compare at
    // the end: the test passes when the answer doesn't reach the deleted view.
    void aFolderChoiceEndingAfterTheViewIsGoneIsDropped()
    {
        Harness harness(at(Step::firstTidy));
        harness.press(QStringLiteral("Choisir un dossier"));
        harness.view.reset();
        harness.answerFolderChoice(FolderChoice::opened);
    }

    // Two presses give run 2, and the number is still 2 after leaving the page, so the view keeps
    // it and not the page.
    void replayCountsAndSurvivesPageChanges()
    {
        Harness harness(at(Step::rosace));
        harness.press(QStringLiteral("Rejouer"));
        harness.press(QStringLiteral("Rejouer"));
        harness.view->backButton()->click();
        QCOMPARE(harness.view->demoRun(), 2);
    }

    // The second card becomes the current one when the first is done and its own step isn't: only
    // the "found, action missing" row has installCurrent, with the primary button and the waiting
    // line.
    void finderPageFollowsTheStatus_data()
    {
        QTest::addColumn<AutomationAccess>("automation");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("automationControl"); // a button's title, "…" for the indicator
        QTest::addColumn<bool>("installCurrent");
        QTest::addColumn<QString>("installControl"); // the install button's kind, or empty
        QTest::addColumn<bool>("waiting");
        using A = AutomationAccess;
        QTest::newRow("first visit") << A::notAsked << false << "Chercher" << false << "secondary" << false;
        QTest::newRow("looking") << A::asking << false << "…" << false << "secondary" << false;
        QTest::newRow("found, action missing") << A::granted << false << "" << true << "primary" << true;
        QTest::newRow("both done") << A::granted << true << "" << false << "" << false;
        // The two halves are independent: an installed action shows as done even though no file
        // manager was found.
        QTest::newRow("installed, no file manager found")
            << A::finderUnavailable << true << "Réessayer" << false << "" << false;
        QTest::newRow("refused") << A::denied << false << "Réessayer" << false << "secondary" << false;
    }

    void finderPageFollowsTheStatus()
    {
        QFETCH(AutomationAccess, automation);
        QFETCH(bool, installed);
        QFETCH(QString, automationControl);
        QFETCH(bool, installCurrent);
        QFETCH(QString, installControl);
        QFETCH(bool, waiting);
        // The page follows each new status, whatever it showed before.
        Harness harness(at(Step::finder));
        OnboardingStatus status;
        status.automation = automation;
        status.isFinderExtensionEnabled = installed;
        // Sent to a page built with the default status, so the change goes through the page's
        // update and not its construction.
        harness.view->setStatus(status);
        FinderPage* page = harness.page<FinderPage>();
        QVERIFY(page);

        PermissionCard* card = page->automationCard();
        // Finding the file manager settles the whole first card: done, badge shown, thin border,
        // and no longer current.
        const bool found = automation == AutomationAccess::granted;
        QCOMPARE(card->isCurrent(), !found);
        QCOMPARE(card->isDone(), found);
        QCOMPARE(shows(card->badge(), page), found);
        QCOMPARE(card->detailLabel()->plainText(), Wording::automationHint(automation));
        QCOMPARE(card->borderWidth(), found ? 1.0 : 1.5);
        // The control takes one of three forms: none once found, an indicator with an accessible
        // name while looking, or a button with a title.
        if (automationControl.isEmpty())
            QVERIFY(!card->control());
        else if (automationControl == QStringLiteral("…"))
            QCOMPARE(card->control()->accessibleName(), QStringLiteral("Recherche en cours"));
        else
            QCOMPARE(qobject_cast<QAbstractButton*>(card->control())->text(), automationControl);

        PermissionCard* install = page->extensionCard();
        QCOMPARE(install->isCurrent(), installCurrent);
        QCOMPARE(install->isDone(), installed);
        // The thicker border marks the card to act on: 1.5 when current, 1.0 otherwise, as on the
        // first card.
        QCOMPARE(install->borderWidth(), installCurrent ? 1.5 : 1.0);
        // A card whose turn hasn't come has its title in the secondary colour; one that is current
        // or done has the primary colour.
        QCOMPARE(install->titleLabel()->colorToken(),
                 installCurrent || installed ? Tokens::textPrimary : Tokens::textSecondary);
        if (installControl.isEmpty()) {
            QVERIFY(!install->control());
        } else {
            // Cast to the capsule type, not to the general button, since the primary or secondary
            // kind is in its style.
            auto* button = qobject_cast<CapsuleButton*>(install->control());
            QCOMPARE(button->text(), QStringLiteral("Installer"));
            QCOMPARE(button->style().kind, installControl == QStringLiteral("primary")
                                               ? CapsuleButtonStyle::Kind::primary
                                               : CapsuleButtonStyle::Kind::secondary);
        }
        QCOMPARE(shows(page->waitingLine(), page), waiting);
    }

    // Each button asks once for what it says; a search under way offers no second one.
    void finderPageButtonsAct()
    {
        Harness harness(at(Step::finder));
        FinderPage* page = harness.page<FinderPage>();
        // The control is asked of the card again after each status, because the status decides
        // which control the card holds.
        qobject_cast<QAbstractButton*>(page->automationCard()->control())->click();
        QCOMPARE(harness.automationRequests, 1);
        OnboardingStatus status;
        status.automation = AutomationAccess::asking;
        harness.view->setStatus(status);
        // While a search runs the control is the indicator, so the cast to a button gives null and
        // there is nothing to click twice.
        QVERIFY(!qobject_cast<QAbstractButton*>(page->automationCard()->control()));
        status.automation = AutomationAccess::finderUnavailable;
        harness.view->setStatus(status);
        qobject_cast<QAbstractButton*>(page->automationCard()->control())->click();
        QCOMPARE(harness.automationRequests, 2);
        status.automation = AutomationAccess::denied;
        harness.view->setStatus(status);
        // After a refusal "Réessayer" opens the settings instead of asking again:
        // automationRequests stays at 2 and the other count moves.
        qobject_cast<QAbstractButton*>(page->automationCard()->control())->click();
        QCOMPARE(harness.automationSettings, 1);
        // The install button works although access was refused: the cards don't have to be done in
        // order.
        qobject_cast<QAbstractButton*>(page->extensionCard()->control())->click();
        QCOMPARE(harness.installs, 1);
        // None of these actions moves the flow; the page waits for the status.
        QCOMPARE(harness.flow, at(Step::finder));

        // A failed installation is said in place of the waiting line, and the button tries again.
        status.automation = AutomationAccess::granted;
        harness.view->setStatus(status);
        QVERIFY(shows(page->waitingLine(), page));
        QVERIFY(!shows(page->failureLine(), page));
        status.couldNotInstallExtension = true;
        harness.view->setStatus(status);
        QVERIFY(!shows(page->waitingLine(), page));
        QVERIFY(shows(page->failureLine(), page));
        auto* retry = qobject_cast<QAbstractButton*>(page->extensionCard()->control());
        QCOMPARE(retry->text(), QStringLiteral("Réessayer"));
        retry->click();
        QCOMPARE(harness.installs, 2);
        // Both fields change together, as after a retry that worked, and the sentence about the
        // failure has to go.
        status.couldNotInstallExtension = false;
        status.isFinderExtensionEnabled = true;
        harness.view->setStatus(status);
        QVERIFY(!shows(page->failureLine(), page));
    }

    // Tab goes from the title through the cards' controls to the button row, whatever controls the
    // status showed first.
    void keyboardReachesTheCardsBeforeTheButtons()
    {
        Harness harness(at(Step::finder));
        OnboardingStatus status;
        // With the file manager found, the first card has no control, so the first stop of Tab is
        // "Installer" on the second one. That control came with the status, after the page was
        // built, which is when a tab order can go wrong.
        status.automation = AutomationAccess::granted;
        harness.view->setStatus(status);
        QVERIFY(harness.show());
        QTRY_VERIFY(harness.view->titleLabel()->hasFocus());
        QStringList reached;
        for (int i = 0; i < 4; ++i) {
            // keyClick sends the key to the widget it is given, so each press goes to the one that
            // has the focus now.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached.append(qobject_cast<QAbstractButton*>(QApplication::focusWidget())->text());
        }
        QCOMPARE(reached, (QStringList{"Installer", "Retour", "Plus tard", "Continuer"}));
    }

    // A refused combination is explained while the recorder keeps listening; Escape keeps the key;
    // an accepted combination becomes the rosette's key. The global keys are released exactly while
    // the recorder listens.
    void rosacePageRecordsANewShortcut()
    {
        OnboardingStatus status;
        status.shortcut = ctrlAltSpace;
        Harness harness(at(Step::rosace), status);
        QVERIFY(harness.show());
        RosacePage* page = harness.page<RosacePage>();
        // The row holds a KeyCap while idle and a recorder while listening. The cast tells which
        // one is there, and it is used again below to wait for the key cap's return.
        QCOMPARE(qobject_cast<KeyCap*>(page->shortcutRow()->keys())->keys(), ctrlAltSpace.displayString());
        QCOMPARE(page->shortcutRow()->accessibleName(),
                 QStringLiteral("Le raccourci : %1. Partout, même sans la souris.")
                     .arg(ctrlAltSpace.spokenDescription()));
        QVERIFY(!shows(page->errorLabel(), page));

        page->changeButton()->click();
        QVERIFY(harness.view->isRecordingShortcut());
        // The recorder may come a little after the click, so the pointer is tested before it is
        // used, on each try.
        QTRY_VERIFY(page->recorder() && page->recorder()->isRecording());
        // Told once that recording began: this is the signal on which the application releases its
        // global keys.
        QCOMPARE(harness.recordings, QList<bool>{true});
        QVERIFY(page->shortcutRow()->isActive());
        QVERIFY(!shows(page->changeButton(), page));
        QCOMPARE(page->shortcutRow()->detailLabel()->plainText(),
                 QStringLiteral("Échap pour garder %1.").arg(ctrlAltSpace.displayString()));
        // While listening, the name drops the current key, which would no longer be true of what
        // the row shows.
        QCOMPARE(page->shortcutRow()->accessibleName(), QStringLiteral("Le raccourci"));

        // K alone would take an application's key.
        test::pressX11Key(page->recorder(), 40, Qt::Key_K, {}, QStringLiteral("k"));
        QCOMPARE(harness.view->shortcutRejection(), Rejection::needsControlOrOption);
        QVERIFY(shows(page->errorLabel(), page));
        QCOMPARE(page->errorLabel()->plainText(),
                 Wording::shortcutRejection(Rejection::needsControlOrOption));
        // A refusal doesn't end the recording, so recordings has gained nothing and another
        // combination can be tried at once.
        QVERIFY(page->recorder()->isRecording());

        // Escape keeps the key and the sentence; the keyboard goes back to the change button.
        QTRY_VERIFY(page->recorder()->hasFocus());
        // The recorder must have the focus first, hence the wait just above. Escape ends the
        // recording without setting a key.
        test::pressX11Key(page->recorder(), KeyCode::escape, Qt::Key_Escape, {});
        QCOMPARE(harness.recordings, (QList<bool>{true, false}));
        QVERIFY(!harness.view->isRecordingShortcut());
        QTRY_VERIFY(qobject_cast<KeyCap*>(page->shortcutRow()->keys()));
        // The recorder that had the focus is gone, so the focus has to be put somewhere useful.
        QVERIFY(page->changeButton()->hasFocus());
        QVERIFY(harness.shortcutsSet.isEmpty());
        QVERIFY(shows(page->errorLabel(), page));

        // The next change starts with no sentence; Ctrl+Alt+K is accepted.
        page->changeButton()->click();
        QVERIFY(!shows(page->errorLabel(), page));
        QTRY_VERIFY(page->recorder() && page->recorder()->isRecording());
        test::pressX11Key(page->recorder(), 40, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // An accepted combination ends the recording by itself: one true and one false for each of
        // the two attempts.
        QCOMPARE(harness.recordings, (QList<bool>{true, false, true, false}));
        // One entry in all: neither the refused K nor Escape set anything.
        QCOMPARE(harness.shortcutsSet.size(), 1);
        // 40 is the native code handed to the key press, and it has to come through unchanged.
        QCOMPARE(harness.shortcutsSet.first().keyCode, 40);
        QCOMPARE(harness.shortcutsSet.first().modifiers, Shortcut::control | Shortcut::option);
        // The key cap shows what the application made of it.
        status.shortcut = harness.shortcutsSet.first();
        // The view shows the new key only once it comes back in a status, so a key the application
        // couldn't take isn't shown as taken.
        harness.view->setStatus(status);
        QTRY_COMPARE(qobject_cast<KeyCap*>(page->shortcutRow()->keys())->keys(),
                     status.shortcut.displayString());
    }

    // Two things can fill the same line: a refusal by the recorder and an error from the
    // application. When both are there the refusal wins, as it concerns what the user has just
    // done.
    void rosaceErrorLine_data()
    {
        QTest::addColumn<std::optional<Rejection>>("rejection");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<std::optional<QString>>("expected");
        const QString taken = Wording::shortcutTaken(QStringLiteral("Ctrl+Alt+Espace"));
        const QString reserved = Wording::shortcutRejection(Rejection::reservedBySystem);
        QTest::newRow("nothing") << std::optional<Rejection>() << std::optional<QString>()
                                 << std::optional<QString>();
        QTest::newRow("the application's error")
            << std::optional<Rejection>() << std::optional(taken) << std::optional(taken);
        QTest::newRow("a refusal over the error")
            << std::optional(Rejection::reservedBySystem) << std::optional(taken) << std::optional(reserved);
    }

    void rosaceErrorLine()
    {
        QFETCH(std::optional<Rejection>, rejection);
        QFETCH(std::optional<QString>, error);
        QFETCH(std::optional<QString>, expected);
        // The rule is checked first as a plain function, then on a real page, where the error
        // comes in through the status and the refusal through the view.
        QCOMPARE(RosacePage::errorLine(rejection, error), expected);
        OnboardingStatus status;
        status.shortcutError = error;
        Harness harness(at(Step::rosace), status);
        harness.view->setShortcutRejection(rejection);
        RosacePage* page = harness.page<RosacePage>();
        QCOMPARE(shows(page->errorLabel(), page), expected.has_value());
        if (expected)
            QCOMPARE(page->errorLabel()->plainText(), *expected);
    }

    // However the user leaves the page while the recorder listens, the recording ends at once and
    // the global keys come back.
    void leavingTheRosacePageEndsTheRecording_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Continuer") << "Continuer";
        QTest::newRow("back") << "back";
        QTest::newRow("step bar") << "step bar";
        QTest::newRow("window closed") << "closed";
    }

    // The global keys are released while the recorder listens, so a way out that forgot to end the
    // recording would leave the application without them.
    void leavingTheRosacePageEndsTheRecording()
    {
        QFETCH(QString, way);
        Harness harness(at(Step::rosace));
        QVERIFY(harness.show());
        harness.page<RosacePage>()->changeButton()->click();
        // Waits until the recording has been announced; leaving earlier would not test anything.
        QTRY_COMPARE(harness.recordings, QList<bool>{true});
        if (way == QStringLiteral("Continuer"))
            harness.press(way);
        else if (way == QStringLiteral("back"))
            harness.view->backButton()->click();
        else if (way == QStringLiteral("step bar"))
            harness.view->stepBars()->bar(Step::welcome)->click();
        else
            harness.view.reset();
        // Checked right after the page is left, without waiting, and with exactly one false: the
        // end is neither late nor told twice. For "closed" that last entry is written while the
        // view is being destroyed.
        QCOMPARE(harness.recordings, (QList<bool>{true, false}));
        // In the "closed" row there is no view left to ask.
        if (harness.view) {
            QVERIFY(!harness.view->isRecordingShortcut());
            QVERIFY(harness.flow.current != Step::rosace);
        }
    }

    // Empty strings and a fraction of -1 mean that the part isn't shown. A fraction of 0 is still
    // a bar, which is why 0 can't serve as the mark.
    void packCardFollowsThePack_data()
    {
        QTest::addColumn<ModelProgress>("pack");
        QTest::addColumn<int>("badge");
        QTest::addColumn<QString>("statusLine");
        QTest::addColumn<double>("barFraction"); // -1: no progress block
        QTest::addColumn<QString>("note");
        const QString later = QStringLiteral("Tu pourras l'ajouter ou le retirer plus tard, dans Général.");
        // Shown while bytes arrive and also while the file is verified, as both go on when the
        // window is closed.
        const QString background =
            QStringLiteral("Le téléchargement continue en arrière-plan : tu peux passer à "
                           "la suite, et même fermer cette fenêtre.");
        using B = PackCard::Badge;
        QTest::newRow("missing") << ModelProgress::missing() << int(B::recommended) << "" << -1.0 << later;
        QTest::newRow("downloading") << ModelProgress::downloading(0.25) << int(B::none) << "" << 0.25
                                     << background;
        // -0.5 gives a bar at 0 and, in the next row, 1.5 gives a full one: the card limits the
        // fraction before it draws.
        QTest::newRow("below 0") << ModelProgress::downloading(-0.5) << int(B::none) << "" << 0.0
                                 << background;
        QTest::newRow("above 1") << ModelProgress::downloading(1.5) << int(B::none) << "" << 1.0
                                 << background;
        // Verifying has no fraction to show, so its sentence takes the place of the bar.
        QTest::newRow("verifying") << ModelProgress::verifying() << int(B::none) << Wording::verifyingFile()
                                   << -1.0 << background;
        QTest::newRow("disk full") << ModelProgress::failed(DownloadProblem::diskFull(1'234'000'000))
                                   << int(B::recommended)
                                   << Wording::downloadProblem(DownloadProblem::diskFull(1'234'000'000))
                                   << -1.0 << later;
        QTest::newRow("interrupted") << ModelProgress::failed(DownloadProblem::interrupted(true))
                                     << int(B::recommended) << Wording::downloadInterrupted(true) << -1.0
                                     << later;
        QTest::newRow("installed") << ModelProgress::installed() << int(B::installed) << "" << -1.0 << "";
    }

    void packCardFollowsThePack()
    {
        QFETCH(ModelProgress, pack);
        QFETCH(int, badge);
        QFETCH(QString, statusLine);
        QFETCH(double, barFraction);
        QFETCH(QString, note);
        OnboardingStatus status;
        status.packSize = 3'400'000'000;
        // Built with the default pack and given the row's pack afterwards, so the card has to
        // update parts it already shows.
        Harness harness(at(Step::intelligence), status);
        status.pack = pack;
        harness.view->setStatus(status);
        IntelligencePage* page = harness.page<IntelligencePage>();
        PackCard* card = page->packCard();
        QCOMPARE(card->accessibleName(), QStringLiteral("Quorvane AI"));
        QCOMPARE(int(PackCard::badge(pack)), badge);
        QWidget* shownBadge = card->badgeWidget();
        // No widget at all for "none", not a hidden one.
        QCOMPARE(shownBadge != nullptr, badge != int(PackCard::Badge::none));
        if (shownBadge)
            QVERIFY(shows(shownBadge, card));
        QCOMPARE(shows(card->statusLabel(), card), !statusLine.isEmpty());
        if (!statusLine.isEmpty()) {
            QCOMPARE(card->statusLabel()->plainText(), statusLine);
            // Only a failure is in the danger colour; verifying uses the same label in the
            // secondary colour.
            QCOMPARE(card->statusLabel()->colorToken(),
                     pack.kind == ModelProgress::Kind::failed ? Tokens::textDanger : Tokens::textSecondary);
        }
        QCOMPARE(shows(card->progressBar(), card), barFraction >= 0);
        if (barFraction >= 0) {
            QCOMPARE(card->progressBar()->fraction(), barFraction);
            // The text is expected from the limited fraction, the one the bar shows, so the two
            // can't disagree for a value outside the range.
            QCOMPARE(card->progressText()->text(), Wording::downloadProgress(status.packSize, barFraction));
        }
        QCOMPARE(shows(page->noteLabel(), page), !note.isEmpty());
        if (!note.isEmpty())
            QCOMPARE(page->noteLabel()->plainText(), note);
    }

    // Only a missing model is fetched, each time the page comes on screen.
    void modelDownloadStartsOnlyWhenMissing_data()
    {
        QTest::addColumn<ModelProgress>("model");
        QTest::addColumn<int>("downloads");
        QTest::newRow("missing") << ModelProgress::missing() << 1;
        QTest::newRow("downloading") << ModelProgress::downloading(0.1) << 0;
        QTest::newRow("verifying") << ModelProgress::verifying() << 0;
        QTest::newRow("failed") << ModelProgress::failed(DownloadProblem::corrupted()) << 0;
        QTest::newRow("installed") << ModelProgress::installed() << 0;
    }

    // The view starts one page further and goes back, so the download comes from the page being
    // entered and not from the view being built.
    void modelDownloadStartsOnlyWhenMissing()
    {
        QFETCH(ModelProgress, model);
        QFETCH(int, downloads);
        OnboardingStatus status;
        status.model = model;
        Harness harness(at(Step::firstTidy), status);
        harness.view->backButton()->click();
        QCOMPARE(harness.modelDownloads, downloads);
        // A status change on the page starts nothing more.
        status.pack = ModelProgress::downloading(0.5);
        harness.view->setStatus(status);
        QCOMPARE(harness.modelDownloads, downloads);
    }

    void readyPageFollowsTheStatus_data()
    {
        QTest::addColumn<LaunchAtLogin>("launchAtLogin");
        QTest::addColumn<bool>("couldNotChange");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("approval");
        QTest::newRow("off") << LaunchAtLogin::off << false << false << false;
        QTest::newRow("on") << LaunchAtLogin::on << false << true << false;
        // Waiting for approval counts as on for the switch, since the user has asked for it; the
        // button then leads to the approval that is still needed.
        QTest::newRow("waiting for approval") << LaunchAtLogin::needsApproval << false << true << true;
        QTest::newRow("change failed") << LaunchAtLogin::off << true << false << false;
    }

    void readyPageFollowsTheStatus()
    {
        QFETCH(LaunchAtLogin, launchAtLogin);
        QFETCH(bool, couldNotChange);
        QFETCH(bool, switchOn);
        QFETCH(bool, approval);
        OnboardingStatus status;
        status.shortcut = ctrlAltSpace;
        status.searchShortcut = Shortcut{
            KeyCode::space, Shortcut::control | Shortcut::option | Shortcut::shift, QStringLiteral("Espace")};
        status.pack = ModelProgress::downloading(0.42);
        // Starts from the default status and gets two in a row, so the launch at login fields
        // arrive as a change to a page already there.
        Harness harness(OnboardingFlow{Step::ready, Step::ready});
        harness.view->setStatus(status);
        status.launchAtLogin = launchAtLogin;
        status.couldNotChangeLaunchAtLogin = couldNotChange;
        harness.view->setStatus(status);
        ReadyPage* page = harness.page<ReadyPage>();
        QCOMPARE(page->launchAtLoginSwitch()->isChecked(), switchOn);
        QCOMPARE(shows(page->approvalButton(), page), approval);
        QCOMPARE(shows(page->errorLabel(), page), couldNotChange);
        // A click asks for the other state; the switch waits for the application's answer.
        page->launchAtLoginSwitch()->click();
        // The request is the opposite of what was shown, and the line after it checks that the
        // switch hasn't moved by itself. A refused change therefore never looks accepted.
        QCOMPARE(harness.launchAtLoginAsked, QList<bool>{!switchOn});
        QCOMPARE(page->launchAtLoginSwitch()->isChecked(), switchOn);

        // The same card pointers are read again after the next status, so the page has to update
        // its cards in place and not replace them.
        const QList<ShortcutCard*> cards = page->shortcutCards();
        QCOMPARE(cards.size(), 4);
        // The first card has the rosette's key and the third the search key.
        QCOMPARE(cards.at(0)->keys(), ctrlAltSpace.displayString());
        QCOMPARE(cards.at(2)->keys(), status.searchShortcut.displayString());
        // A key changed on the rosette page shows here too.
        status.shortcut = Shortcut{KeyCode::r, Shortcut::control | Shortcut::option, QStringLiteral("R")};
        harness.view->setStatus(status);
        QCOMPARE(cards.at(0)->keys(), status.shortcut.displayString());
        // This page has room for the long form of the badge; the other pages use the short one, as
        // in "Quorvane AI · 20 %" above.
        QCOMPARE(page->packBadge()->accessibleName(),
                 QStringLiteral("Quorvane AI se télécharge en arrière-plan · 42 %"));
    }

    // The last page: the cards of a row are as tall as the tallest, keys at the top; its step bars go
    // back; Return presses "Commencer à ranger", which closes the window.
    void readyPageLayoutAndButtons()
    {
        OnboardingStatus status;
        status.shortcut = ctrlAltSpace;
        Harness harness(OnboardingFlow{Step::ready, Step::ready}, status);
        QVERIFY(harness.show());
        ReadyPage* page = harness.page<ReadyPage>();
        const QList<ShortcutCard*> cards = page->shortcutCards();
        // Each card is compared with the first one, which covers the whole row and the ones under
        // it.
        for (ShortcutCard* card : cards) {
            QCOMPARE(card->height(), cards.first()->height());
            QCOMPARE(card->keyCap()->y(), cards.first()->keyCap()->y());
            // The part of the name before the first comma and space must be the keys, so a screen
            // reader says them before their purpose.
            QCOMPARE(card->accessibleName().section(QStringLiteral(", "), 0, 0), card->keys());
        }
        // The title that takes the focus belongs to the page itself here, and the view has to hand
        // out that same label.
        QVERIFY(harness.view->titleLabel() == page->titleLabel());
        QTest::keyClick(harness.view.get(), Qt::Key_Return);
        QCOMPARE(harness.closes, 1);
        // Still possible after the close was asked for, since the harness only counts it. Going
        // back keeps ready as the furthest page.
        harness.view->stepBars()->bar(Step::firstTidy)->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::firstTidy, Step::ready}));
    }

    void numberedStepsAreReadOnce()
    {
        Numbered step(12, QStringLiteral("Valide le plan."));
        QCOMPARE(step.accessibleName(), QStringLiteral("12. Valide le plan."));
        // No accessible children: the number and the sentence are in the name already and would
        // otherwise be read a second time.
        QCOMPARE(QAccessible::queryAccessibleInterface(&step)->childCount(), 0);
        Harness harness(at(Step::firstTidy));
        QCOMPARE(harness.view->findChildren<Numbered*>().size(), 3);
        QCOMPARE(harness.view->findChildren<Numbered*>().first()->accessibleName(),
                 QStringLiteral("1. Choisis un dossier"));
    }

    // The pages read in English once English is installed.
    void pagesAreTranslated()
    {
        // The language is installed before the views are built, so their texts are made in English
        // from the start.
        QVERIFY(Translations::install(QStringLiteral("en")));
        Harness finder(at(Step::finder));
        QCOMPARE(finder.page<FinderPage>()->automationCard()->titleLabel()->plainText(),
                 QStringLiteral("Find your file manager"));
        Harness ready(OnboardingFlow{Step::ready, Step::ready});
        QCOMPARE(ready.page<ReadyPage>()->startButton()->text(), QStringLiteral("Start tidying"));
        Harness welcome;
        QCOMPARE(welcome.view->titleLabel()->accessibleName(), QStringLiteral("Every file, in its place."));
        // The other tests compare French texts, so French has to be back before this one ends.
        QVERIFY(Translations::install(QStringLiteral("fr")));
    }

    // Every page as a person sees it, light and dark, and the states worth a look.
    void renders_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<OnboardingStatus>("status");
        QTest::addColumn<QString>("state");
        // A base with the keys set and a download under way; the rows below copy it and change
        // what their state needs.
        OnboardingStatus usual;
        usual.shortcut = ctrlAltSpace;
        usual.searchShortcut = Shortcut{
            KeyCode::space, Shortcut::control | Shortcut::option | Shortcut::shift, QStringLiteral("Espace")};
        usual.packSize = 3'398'849'248;
        usual.pack = ModelProgress::downloading(0.37);
        for (const Step step : allOnboardingSteps())
            QTest::newRow(qPrintable(QString::number(number(step)))) << int(step) << usual << QString();
        // found is changed again further down. A row stores a copy of the status, so the earlier
        // rows keep the value they were given.
        OnboardingStatus found = usual;
        found.automation = AutomationAccess::granted;
        QTest::newRow("file manager found") << int(Step::finder) << found << QStringLiteral("found");
        // Copied before the extension is enabled below, so the failure goes with an action that is
        // still missing.
        OnboardingStatus failedInstall = found;
        failedInstall.couldNotInstallExtension = true;
        QTest::newRow("install failed")
            << int(Step::finder) << failedInstall << QStringLiteral("install_failed");
        found.isFinderExtensionEnabled = true;
        QTest::newRow("both done") << int(Step::finder) << found << QStringLiteral("done");
        // A file manager that reads the action only as it starts, and whose folder the key cannot read.
        found.quitToShowAction = QStringLiteral("thunar -q");
        QTest::newRow("done, to restart") << int(Step::finder) << found << QStringLiteral("restart");
        OnboardingStatus asks = usual;
        // Tried on the three pages numbered 1, 3 and 6, with one state name for all; the number
        // keeps their pictures apart.
        asks.keyReadsFileManagerFolder = false;
        for (const Step step : {Step::welcome, Step::rosace, Step::ready})
            QTest::newRow(qPrintable(QStringLiteral("%1, the key asks for a folder").arg(number(step))))
                << int(step) << asks << QStringLiteral("folder_asked");
        OnboardingStatus taken = usual;
        taken.shortcutError = Wording::shortcutTaken(ctrlAltSpace.displayString());
        QTest::newRow("key taken") << int(Step::rosace) << taken << QStringLiteral("taken");
        OnboardingStatus failed = usual;
        failed.pack = ModelProgress::failed(DownloadProblem::diskFull(1'234'000'000));
        QTest::newRow("pack failed") << int(Step::intelligence) << failed << QStringLiteral("failed");
        failed.pack = ModelProgress::installed();
        QTest::newRow("pack installed") << int(Step::intelligence) << failed << QStringLiteral("installed");
        OnboardingStatus refused = usual;
        refused.launchAtLogin = LaunchAtLogin::needsApproval;
        // Set together with the wait for approval, so the page is drawn with its error and its
        // approval button at once, the fullest it gets in these rows.
        refused.couldNotChangeLaunchAtLogin = true;
        QTest::newRow("launch at login refused") << int(Step::ready) << refused << QStringLiteral("refused");
    }

    // Each is checked for what a person would see amiss, in French and in English: words cut off,
    // parts outside the window, controls on top of each other, a control without its focus ring.
    void renders()
    {
        QFETCH(int, step);
        QFETCH(OnboardingStatus, status);
        QFETCH(QString, state);
        // A failing check returns from the test in the middle of the loops, so French is put back
        // by a guard and not by a last line.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        // Four pictures for each row: two languages times two colour schemes.
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")})
            for (const bool dark : {false, true}) {
                QVERIFY(Translations::install(language));
                m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
                // With ready as the furthest page, each step bar is enabled and is drawn and
                // checked as a control that can be used.
                Harness harness(OnboardingFlow{Step(step), Step::ready}, status);
                QVERIFY(harness.show());
                // The one state that a status can't give by itself: the recorder has to be opened
                // by a click and then given a refusal.
                if (state == QStringLiteral("taken")) {
                    // Recording, after a refused combination.
                    harness.page<RosacePage>()->changeButton()->click();
                    QTRY_VERIFY(harness.page<RosacePage>()->recorder()->isRecording());
                    harness.view->setShortcutRejection(Rejection::needsControlOrOption);
                }
                // Past the fade and the layout's pass.
                QTest::qWait(50);
                // The state is added with its underscore only when there is one: page 2, found,
                // dark, English gives onboarding_2_found_dark_en.png, and the plain page gives
                // onboarding_2_dark_en.png.
                const QString name =
                    QStringLiteral("onboarding_%1%2_%3_%4.png")
                        .arg(number(Step(step)))
                        .arg(state.isEmpty() ? QString() : QLatin1Char('_') + state)
                        .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
                // Saved before the faults are looked for, so a failing row leaves its picture to
                // look at.
                QVERIFY(test::render(harness.view.get()).save(test::outputPath(name)));
                // A recorder listening is drawn with its accent border, focused or not.
                const QStringList faults =
                    test::layoutFaults(harness.view.get()) +
                    test::focusRingFaults(harness.view.get(), [](const QWidget* control) {
                        // Tells the focus check which controls look focused on purpose; a recorder
                        // that isn't listening gets no exception.
                        const auto* recorder = qobject_cast<const ShortcutRecorder*>(control);
                        return recorder && recorder->isRecording();
                    });
                // The faults of both checks are joined in one message under the picture's name, so
                // a single run shows them all for that picture.
                QVERIFY2(faults.isEmpty(),
                         qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
            }
    }

private:
    // Shared by the tests. renders sets the scheme before it builds each view, and the last scheme
    // set stays in place afterwards.
    FakeAppearance m_appearance;
};

// Starts a QApplication, which widgets, focus and key events need.
QTEST_MAIN(OnboardingViewTest)
#include "tst_onboarding_view.moc"
