#include "FakeAppearance.h"
#include "ViewRendering.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PackBadge.h"
#include "ui/onboarding/StepBars.h"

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

namespace {

// The view as its window holds it: the flow lives outside and follows every change the view
// reports, and the actions are counted.
struct Harness
{
    OnboardingFlow flow;
    OnboardingStatus status;
    int closes = 0;
    int packDownloads = 0;
    int modelDownloads = 0;
    QList<std::shared_ptr<QPromise<FolderChoice>>> folderChoices;
    std::unique_ptr<OnboardingView> view;

    explicit Harness(OnboardingFlow start = {}, OnboardingStatus startStatus = {})
        : flow(start)
        , status(startStatus)
    {
        OnboardingActions actions;
        actions.close = [this] { ++closes; };
        actions.downloadPack = [this] { ++packDownloads; };
        actions.downloadModel = [this] { ++modelDownloads; };
        actions.chooseFolder = [this] {
            auto promise = std::make_shared<QPromise<FolderChoice>>();
            promise->start();
            folderChoices.append(promise);
            return promise->future();
        };
        view = std::make_unique<OnboardingView>(flow, status, actions);
        QObject::connect(view.get(), &OnboardingView::flowEdited, view.get(),
                         [this](const OnboardingFlow& edited) { flow = edited; });
    }

    bool show()
    {
        view->show();
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    QStringList buttonTitles() const
    {
        QStringList titles;
        for (QAbstractButton* button : view->buttons())
            titles.append(button->text());
        return titles;
    }

    void answerFolderChoice(FolderChoice choice)
    {
        auto promise = folderChoices.takeFirst();
        promise->addResult(choice);
        promise->finish();
        QCoreApplication::processEvents();
    }

    void press(const QString& title)
    {
        for (QAbstractButton* button : view->buttons()) {
            if (button->text() == title) {
                button->click();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no button %1").arg(title)));
    }
};

OnboardingFlow at(Step step)
{
    return {step, step};
}

} // namespace

class OnboardingViewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::useInterfaceFont();
        platform::Appearance::install(&m_appearance);
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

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
        QCOMPARE(view.size(), QSize(960, 572));
        QCOMPARE(view.titleLabel()->accessibleName(), title(page));
        QCOMPARE(QAccessible::queryAccessibleInterface(view.titleLabel())->role(), QAccessible::Heading);
        // The symbol stands where the other pages have their step bars; the last page has neither.
        QCOMPARE(view.findChildren<AppSymbol*>().size(), page == Step::welcome ? 1 : 0);
        QCOMPARE(view.stepBars() != nullptr, page != Step::welcome && page != Step::ready);
        QCOMPARE(view.backButton() != nullptr, page != Step::welcome && page != Step::ready);
        QCOMPARE(view.illustration() != nullptr, page != Step::ready);
        if (view.illustration())
            QVERIFY(isHiddenFromAccessibility(view.illustration()));
        QStringList expected;
        for (const PageButton& button : OnboardingView::pageButtons(page, harness.status, std::nullopt))
            expected.append(button.title);
        QCOMPARE(harness.buttonTitles(), expected);
        // The new page's title takes the focus.
        QTRY_VERIFY(view.titleLabel()->hasFocus());
        // Escape closes the window on every page.
        QTest::keyClick(&view, Qt::Key_Escape);
        QCOMPARE(harness.closes, 1);
        QCOMPARE(harness.modelDownloads, page == Step::intelligence ? 1 : 0);
    }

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
        QCOMPARE(view.flow(), harness.flow);
        QTRY_VERIFY(view.titleLabel()->hasFocus());
        QCOMPARE(view.titleLabel()->accessibleName(), title(Step::finder));
        // "Plus tard" has no key: Return presses "Continuer".
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(harness.flow, at(Step::rosace));
        QTest::keyClick(&view, Qt::Key_BracketLeft, Qt::ControlModifier);
        QCOMPARE(harness.flow, (OnboardingFlow{Step::finder, Step::rosace}));
        harness.view->backButton()->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::welcome, Step::rosace}));
    }

    void laterMovesOnAndAsksForNothing()
    {
        Harness harness(at(Step::finder));
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow, at(Step::rosace));
        harness.view->setFlow(at(Step::intelligence));
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow, at(Step::firstTidy));
        QCOMPARE(harness.packDownloads, 0);
        QCOMPARE(harness.folderChoices.size(), 0);
    }

    void stepBarsGoBackToPagesReached()
    {
        Harness harness(OnboardingFlow{Step::finder, Step::firstTidy});
        StepBars* bars = harness.view->stepBars();
        QCOMPARE(bars->accessibleName(), QStringLiteral("Étape 2 sur 6"));
        QCOMPARE(bars->bar(Step::rosace)->accessibleName(), QStringLiteral("Étape 3 sur 6, Ton geste"));
        for (const Step step : allOnboardingSteps()) {
            QCOMPARE(bars->bar(step)->isEnabled(), step <= Step::firstTidy);
            QCOMPARE(bars->bar(step)->isChecked(), step == Step::finder);
        }
        bars->bar(Step::ready)->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::finder, Step::firstTidy}));
        bars->bar(Step::firstTidy)->click();
        QCOMPARE(harness.flow, (OnboardingFlow{Step::firstTidy, Step::firstTidy}));
        QCOMPARE(harness.view->stepBars()->flow(), harness.flow);
    }

    void packButtonsFollowTheStatus()
    {
        OnboardingStatus status;
        status.pack = ModelProgress::failed(DownloadProblem::diskFull(1'000));
        Harness harness(at(Step::intelligence), status);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Plus tard", "Réessayer"}));
        harness.press(QStringLiteral("Réessayer"));
        QCOMPARE(harness.packDownloads, 1);
        QCOMPARE(harness.flow, at(Step::intelligence));
        status.pack = ModelProgress::downloading(0.2);
        harness.view->setStatus(status);
        QCOMPARE(harness.buttonTitles(), QStringList{"Continuer"});
        // No badge before the pages that follow the models' page.
        QVERIFY(!harness.view->packBadge()->isVisibleTo(harness.view.get()));
        harness.press(QStringLiteral("Continuer"));
        QVERIFY(harness.view->packBadge()->isVisibleTo(harness.view.get()));
        QCOMPARE(harness.view->packBadge()->accessibleName(), QStringLiteral("Quorvane AI · 20 %"));
        status.pack = ModelProgress::installed();
        harness.view->setStatus(status);
        QVERIFY(!harness.view->packBadge()->isVisibleTo(harness.view.get()));
    }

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
        harness.view->backButton()->click();
        harness.press(QStringLiteral("Plus tard"));
        QCOMPARE(harness.flow.current, Step::firstTidy);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Choisir un autre dossier", "Continuer"}));
        // A rosette that could not open brings the first buttons back.
        harness.press(QStringLiteral("Choisir un autre dossier"));
        harness.answerFolderChoice(FolderChoice::busy);
        QCOMPARE(harness.buttonTitles(), (QStringList{"Plus tard", "Choisir un dossier"}));
    }

    void aFolderChoiceEndingAfterTheViewIsGoneIsDropped()
    {
        Harness harness(at(Step::firstTidy));
        harness.press(QStringLiteral("Choisir un dossier"));
        harness.view.reset();
        harness.answerFolderChoice(FolderChoice::opened);
    }

    void replayCountsAndSurvivesPageChanges()
    {
        Harness harness(at(Step::rosace));
        harness.press(QStringLiteral("Rejouer"));
        harness.press(QStringLiteral("Rejouer"));
        harness.view->backButton()->click();
        QCOMPARE(harness.view->demoRun(), 2);
    }

    // Every page as a person sees it, light and dark.
    void renders()
    {
        OnboardingStatus status;
        status.pack = ModelProgress::downloading(0.37);
        for (const bool dark : {false, true}) {
            m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
            for (const Step step : allOnboardingSteps()) {
                Harness harness(OnboardingFlow{step, Step::ready}, status);
                QVERIFY(harness.show());
                // Past the fade.
                QTest::qWait(10);
                const QString name = QStringLiteral("onboarding_%1_%2.png")
                                         .arg(number(step))
                                         .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
                QVERIFY(test::render(harness.view.get()).save(test::outputPath(name)));
            }
        }
    }

private:
    FakeAppearance m_appearance;
};

QTEST_MAIN(OnboardingViewTest)
#include "tst_onboarding_view.moc"
