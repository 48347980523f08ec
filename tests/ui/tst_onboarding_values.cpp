/*
 * Checks the values behind the onboarding pages without building a widget: the order of the steps,
 * the moves of the flow, the equality of two statuses, the badge's text, the buttons of a page and
 * the geometry of the symbol. Four of the tests read a table: a slot ending in _data fills rows,
 * Qt Test then runs the slot of the same name once per row, and QFETCH reads the cells by column
 * name. The flows under test are made by replaying moves, the expected ones are written out field
 * by field, so the two sides don't share the code being checked.
 */
#include "ui/onboarding/AppSymbol.h"
#include "ui/onboarding/OnboardingFlow.h"
#include "ui/onboarding/OnboardingStatus.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/PackBadge.h"

#include <QTest>

using namespace quorvane;

// The test tables hold their cells by meta type, so the column types that are not Qt's own are
// declared here. The macro specialises a Qt template, so it has to stand at global scope with the
// full type names.
Q_DECLARE_METATYPE(quorvane::OnboardingFlow)
Q_DECLARE_METATYPE(quorvane::OnboardingStatus)
Q_DECLARE_METATYPE(quorvane::ModelProgress)
Q_DECLARE_METATYPE(std::optional<quorvane::FolderChoice>)

namespace {

using Step = OnboardingStep;

// Sets both fields directly, without the flow's operations, so that a mistake in advance or back
// can't also slip into the expected value. Nothing here checks that current is at or before
// furthest: the caller has to give a sensible pair.
OnboardingFlow flowOf(Step current, Step furthest)
{
    return {current, furthest};
}

// A flow built the way the window builds it: from the start, by its own operations.
OnboardingFlow walked(const QList<std::function<void(OnboardingFlow&)>>& moves)
{
    // A default flow is on the first page with nothing further reached; the "start" row checks
    // exactly that.
    OnboardingFlow flow;
    // The moves act one after the other on the same flow, so the furthest page builds up across
    // them.
    for (const auto& move : moves)
        move(flow);
    return flow;
}

// These lambdas capture nothing and turn into std::function inside the braces of a row, which lets
// a row read as a list of moves.
const auto advance = [](OnboardingFlow& flow) { flow.advance(); };
const auto back = [](OnboardingFlow& flow) { flow.back(); };
// Makes a move that carries its target. The step is captured by value because the move runs after
// this call has returned.
auto go(Step step)
{
    return [step](OnboardingFlow& flow) { flow.go(step); };
}

} // namespace

// Holds no members, so the tests share no state and can run alone or in another order.
class OnboardingValuesTest : public QObject
{
    Q_OBJECT
private slots:
    // The flow compares pages with < and <=, and the tables below carry steps as integers, so both
    // the order and the way back from a raw value have to hold for each step.
    void stepsAreOrderedAndNumbered()
    {
        const QList<Step> steps = allOnboardingSteps();
        QCOMPARE(steps.size(), 6);
        for (int i = 0; i < steps.size(); ++i) {
            QCOMPARE(number(steps[i]), i + 1);
            QCOMPARE(onboardingStep(rawValue(steps[i])), steps[i]);
            // The first step has no predecessor to compare with.
            if (i > 0)
                QVERIFY(steps[i - 1] < steps[i]);
            QVERIFY(!title(steps[i]).isEmpty());
        }
        // A raw value that belongs to no step gives nothing, rather than a step outside the
        // enumeration.
        QCOMPARE(onboardingStep(-1), std::nullopt);
        QCOMPARE(onboardingStep(6), std::nullopt);
        QCOMPARE(title(Step::ready), QStringLiteral("C'est prêt."));
    }

    // The moves run here, while the table is filled; flowMoves only compares the results.
    void flowMoves_data()
    {
        QTest::addColumn<OnboardingFlow>("flow");
        QTest::addColumn<OnboardingFlow>("expected");
        QTest::newRow("start") << walked({}) << flowOf(Step::welcome, Step::welcome);
        QTest::newRow("back on the first page changes nothing")
            << walked({back}) << flowOf(Step::welcome, Step::welcome);
        // Five advances go from the first of the six pages to the last; the sixth and seventh must
        // leave both fields alone.
        QTest::newRow("advance on the last page changes nothing")
            << walked({advance, advance, advance, advance, advance, advance, advance})
            << flowOf(Step::ready, Step::ready);
        // Three advances reach the fourth page, intelligence, and two steps back land on finder.
        // Only current goes down.
        QTest::newRow("back keeps the furthest page")
            << walked({advance, advance, advance, back, back}) << flowOf(Step::finder, Step::intelligence);
        QTest::newRow("a page reached can be gone to")
            << walked({advance, advance, advance, back, back, go(Step::intelligence)})
            << flowOf(Step::intelligence, Step::intelligence);
        // firstTidy is one page past the furthest, so the move is refused as a whole: current
        // stays on finder instead of stopping at intelligence.
        QTest::newRow("a page not reached cannot")
            << walked({advance, advance, advance, back, back, go(Step::firstTidy)})
            << flowOf(Step::finder, Step::intelligence);
        // From finder, one advance gives rosace, which is still before intelligence. Setting
        // furthest to the new current page here would take away a page already reached.
        QTest::newRow("advance before the furthest page leaves it")
            << walked({advance, advance, advance, back, back, advance})
            << flowOf(Step::rosace, Step::intelligence);
        QTest::newRow("going to the current page changes nothing")
            << walked({advance, go(Step::finder)}) << flowOf(Step::finder, Step::finder);
    }

    void flowMoves()
    {
        QFETCH(OnboardingFlow, flow);
        QFETCH(OnboardingFlow, expected);
        QCOMPARE(flow, expected);
        // The first two rows end on the welcome page and expect true, the others expect false.
        QCOMPARE(flow.isFirst(), flow.current == Step::welcome);
        // The invariant of the flow, checked after each sequence of moves: the current page is at
        // most the furthest one.
        QVERIFY(flow.current <= flow.furthest);
    }

    // The limit is inclusive: the furthest page itself can be gone to, the page right after it
    // cannot.
    void canGoStopsAtTheFurthestPage()
    {
        const OnboardingFlow flow = flowOf(Step::finder, Step::intelligence);
        QVERIFY(flow.canGo(Step::welcome));
        QVERIFY(flow.canGo(Step::intelligence));
        QVERIFY(!flow.canGo(Step::firstTidy));
    }

    // Each unequal row changes one detail, often deep inside a nested value, so an equality that
    // skips that detail fails on a row that names it.
    void statusEquality_data()
    {
        QTest::addColumn<OnboardingStatus>("a");
        QTest::addColumn<OnboardingStatus>("b");
        QTest::addColumn<bool>("equal");
        OnboardingStatus base;
        QTest::newRow("same") << base << base << true;
        // Assigning a null string still gives the optional a value. "No error" and "an error with
        // no text" are therefore two different statuses.
        OnboardingStatus emptyError = base;
        emptyError.shortcutError = QString();
        QTest::newRow("no error against an empty one") << base << emptyError << false;
        // The change is made in model here and in pack below, so that both fields take part in the
        // equality.
        OnboardingStatus half = base, more = base;
        half.model = ModelProgress::downloading(0.5);
        more.model = ModelProgress::downloading(0.51);
        QTest::newRow("fractions differ") << half << more << false;
        // The same kind of failure with 10 and 11 bytes missing: comparing the kinds alone would
        // call them equal.
        OnboardingStatus full = base, fuller = base;
        full.pack = ModelProgress::failed(DownloadProblem::diskFull(10));
        fuller.pack = ModelProgress::failed(DownloadProblem::diskFull(11));
        QTest::newRow("missing bytes differ") << full << fuller << false;
        // interrupted and corrupted differ by the problem; interrupted and started have the same
        // problem and differ by whether bytes were kept.
        OnboardingStatus interrupted = base, corrupted = base, started = base;
        interrupted.pack = ModelProgress::failed(DownloadProblem::interrupted(true));
        corrupted.pack = ModelProgress::failed(DownloadProblem::corrupted());
        started.pack = ModelProgress::failed(DownloadProblem::interrupted(false));
        QTest::newRow("problems differ") << interrupted << corrupted << false;
        QTest::newRow("bytes kept or not") << interrupted << started << false;
        // The key code and modifiers stay those of base, so the key's label has to count by
        // itself.
        OnboardingStatus otherKey = base;
        otherKey.searchShortcut.key = QStringLiteral("R");
        QTest::newRow("search keys differ") << base << otherKey << false;
    }

    void statusEquality()
    {
        QFETCH(OnboardingStatus, a);
        QFETCH(OnboardingStatus, b);
        QFETCH(bool, equal);
        // The result of == is compared, not the two statuses, because QCOMPARE(a, b) could not
        // express the rows that must differ.
        QCOMPARE(a == b, equal);
    }

    // An empty text stands for a pack that has nothing to say in the badge.
    void packBadgeText_data()
    {
        QTest::addColumn<ModelProgress>("pack");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<QString>("text");
        // The percentage is cut, not rounded: 0.999 is 99.9 %, and showing 100 would announce the
        // end too early.
        QTest::newRow("0.999 reads 99") << ModelProgress::downloading(0.999) << false << "Quorvane AI · 99 %";
        // A fraction outside 0 to 1 is brought back to the nearest end: -0.5 reads 0 % and, below,
        // 1.5 reads 100 %.
        QTest::newRow("below 0 reads 0") << ModelProgress::downloading(-0.5) << false << "Quorvane AI · 0 %";
        QTest::newRow("above 1 reads 100")
            << ModelProgress::downloading(1.5) << false << "Quorvane AI · 100 %";
        QTest::newRow("long") << ModelProgress::downloading(0.42) << true
                              << "Quorvane AI se télécharge en arrière-plan · 42 %";
        // Verifying has no percentage and reads the same in both lengths.
        QTest::newRow("verifying") << ModelProgress::verifying() << false << "Vérification du fichier";
        QTest::newRow("verifying, long") << ModelProgress::verifying() << true << "Vérification du fichier";
        QTest::newRow("missing") << ModelProgress::missing() << false << QString();
        QTest::newRow("failed") << ModelProgress::failed(DownloadProblem::interrupted(true)) << true
                                << QString();
        QTest::newRow("installed") << ModelProgress::installed() << false << QString();
    }

    void packBadgeText()
    {
        QFETCH(ModelProgress, pack);
        QFETCH(bool, isLong);
        QFETCH(QString, text);
        // No text and an empty text compare alike here, which lets the table use a plain string
        // column.
        QCOMPARE(PackBadge::text(pack, isLong).value_or(QString()), text);
    }

    // The step travels as an int, since its type isn't declared as a meta type above. Titles are
    // in the order the row returns them, and defaultIndex counts from 0 in that order.
    void pageButtons_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<OnboardingStatus>("status");
        QTest::addColumn<std::optional<FolderChoice>>("folderChoice");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<int>("defaultIndex"); // -1: nothing takes Return
        const std::optional<FolderChoice> none;
        // The finder page is complete with two things: access granted and the extension enabled.
        // knownOnly and actionOnly each take one away, and either lack brings "Plus tard" back.
        OnboardingStatus ready;
        ready.automation = AutomationAccess::granted;
        ready.isFinderExtensionEnabled = true;
        OnboardingStatus knownOnly = ready;
        knownOnly.isFinderExtensionEnabled = false;
        OnboardingStatus actionOnly = ready;
        actionOnly.automation = AutomationAccess::finderUnavailable;
        QTest::newRow("welcome") << int(Step::welcome) << OnboardingStatus() << none
                                 << QStringList{"Commencer"} << 0;
        QTest::newRow("file manager ready")
            << int(Step::finder) << ready << none << QStringList{"Continuer"} << 0;
        QTest::newRow("context action missing")
            << int(Step::finder) << knownOnly << none << QStringList{"Plus tard", "Continuer"} << 1;
        QTest::newRow("file manager unknown")
            << int(Step::finder) << actionOnly << none << QStringList{"Plus tard", "Continuer"} << 1;
        QTest::newRow("rosace") << int(Step::rosace) << OnboardingStatus() << none
                                << QStringList{"Rejouer", "Continuer"} << 1;
        // Changes the pack alone, so the rows for the intelligence page differ by nothing else.
        const auto withPack = [](const ModelProgress& pack) {
            OnboardingStatus status;
            status.pack = pack;
            return status;
        };
        QTest::newRow("pack missing") << int(Step::intelligence) << withPack(ModelProgress::missing()) << none
                                      << QStringList{"Plus tard", "Télécharger Quorvane AI"} << 1;
        // Bytes kept give "Reprendre", as there is something to resume; a failure with nothing
        // kept gives "Réessayer". The rows below go through both cases.
        QTest::newRow("pack interrupted")
            << int(Step::intelligence) << withPack(ModelProgress::failed(DownloadProblem::interrupted(true)))
            << none << QStringList{"Plus tard", "Reprendre"} << 1;
        QTest::newRow("pack unreached, bytes kept")
            << int(Step::intelligence) << withPack(ModelProgress::failed(DownloadProblem::noConnection(true)))
            << none << QStringList{"Plus tard", "Reprendre"} << 1;
        QTest::newRow("pack unreached, nothing kept")
            << int(Step::intelligence)
            << withPack(ModelProgress::failed(DownloadProblem::noConnection(false))) << none
            << QStringList{"Plus tard", "Réessayer"} << 1;
        // Without its second argument diskFull behaves as if no bytes were kept; the next row
        // passes true and gets the other title.
        QTest::newRow("disk full") << int(Step::intelligence)
                                   << withPack(ModelProgress::failed(DownloadProblem::diskFull(5))) << none
                                   << QStringList{"Plus tard", "Réessayer"} << 1;
        QTest::newRow("disk full, bytes kept")
            << int(Step::intelligence) << withPack(ModelProgress::failed(DownloadProblem::diskFull(5, true)))
            << none << QStringList{"Plus tard", "Reprendre"} << 1;
        QTest::newRow("corrupted") << int(Step::intelligence)
                                   << withPack(ModelProgress::failed(DownloadProblem::corrupted())) << none
                                   << QStringList{"Plus tard", "Réessayer"} << 1;
        QTest::newRow("downloading") << int(Step::intelligence) << withPack(ModelProgress::downloading(0.1))
                                     << none << QStringList{"Continuer"} << 0;
        QTest::newRow("installed") << int(Step::intelligence) << withPack(ModelProgress::installed()) << none
                                   << QStringList{"Continuer"} << 0;
        QTest::newRow("no folder yet") << int(Step::firstTidy) << OnboardingStatus() << none
                                       << QStringList{"Plus tard", "Choisir un dossier"} << 1;
        QTest::newRow("folder opened")
            << int(Step::firstTidy) << OnboardingStatus() << std::optional(FolderChoice::opened)
            << QStringList{"Choisir un autre dossier", "Continuer"} << 1;
        // A busy rosette counts as no folder opened: the buttons are those of the "no folder yet"
        // row.
        QTest::newRow("rosette busy")
            << int(Step::firstTidy) << OnboardingStatus() << std::optional(FolderChoice::busy)
            << QStringList{"Plus tard", "Choisir un dossier"} << 1;
        // The last page has nothing in the shared button row, so no index can take Return.
        QTest::newRow("ready") << int(Step::ready) << ready << none << QStringList{} << -1;
    }

    void pageButtons()
    {
        QFETCH(int, step);
        QFETCH(OnboardingStatus, status);
        QFETCH(std::optional<FolderChoice>, folderChoice);
        QFETCH(QStringList, titles);
        QFETCH(int, defaultIndex);
        // The buttons come from the three values alone, which is why no view is needed here. The
        // cast is valid because the rows store real steps.
        const QList<PageButton> buttons = OnboardingView::pageButtons(Step(step), status, folderChoice);
        QStringList shown;
        int returnKey = -1;
        for (int i = 0; i < buttons.size(); ++i) {
            shown.append(buttons[i].title);
            // These two kinds answer to Return. For "Plus tard", "Reprendre" the first is skipped
            // and the second sets the index to 1; with neither kind present the index stays -1.
            if (buttons[i].kind == PageButton::Kind::advance || buttons[i].kind == PageButton::Kind::primary)
                returnKey = i;
            // "Plus tard" only ever moves on.
            if (buttons[i].kind == PageButton::Kind::later)
                QCOMPARE(buttons[i].action, PageButton::Action::advance);
        }
        QCOMPARE(shown, titles);
        QCOMPARE(returnKey, defaultIndex);
    }

    void appSymbolGeometry()
    {
        // In a 48-wide frame the regular symbol spans 3.84 to 44.16 across and 2.4 to 36 down.
        QRectF regular;
        // Uniting with a null rectangle gives the other one, so the first bar sets the bounds and
        // the origin isn't drawn in.
        for (const AppSymbol::Bar& bar : AppSymbol::regularBars())
            regular |= AppSymbol::barRect(bar, 48);
        // The fractions of the width are 0.08 and 0.92 across, 0.05 and 0.75 down. QCOMPARE allows
        // for floating point error on doubles, so the products need not be exact.
        QCOMPARE(regular.left(), 3.84);
        QCOMPARE(regular.right(), 44.16);
        QCOMPARE(regular.top(), 2.4);
        QCOMPARE(regular.bottom(), 36.0);
        // The drawing depends on the width alone: the small one reaches 0.875 of it.
        QRectF small;
        for (const AppSymbol::Bar& bar : AppSymbol::smallBars())
            small |= AppSymbol::barRect(bar, 16);
        QCOMPARE(small.bottom(), 14.0);
        // A width of 0 gives a null rectangle, not a bar of zero size at some offset.
        QCOMPARE(AppSymbol::barRect(AppSymbol::regularBars()[2], 0), QRectF());
    }
};

// Starts a QCoreApplication, without a GUI. A test that creates a widget can't go in this program;
// it belongs with the view's tests.
QTEST_GUILESS_MAIN(OnboardingValuesTest)
#include "tst_onboarding_values.moc"
