/*
 * Checks the onboarding illustrations: the timeline of the rosette demonstration, the pieces and
 * captions of each page's scene, and the words drawn in French and English, and it saves pictures
 * to look at. Most timing runs on a ManualClock that moves only when a test advances it, so states
 * can be checked to the millisecond; the tests that mount a whole OnboardingView pass no such
 * clock and wait for real events. The look comes from one FakeAppearance installed for the whole
 * run and reset before each row. The installed language is shared too, so a test that changes it
 * puts French back itself.
 */
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "ManualClock.h"
#include "ViewRendering.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/WindowFit.h"
#include "ui/onboarding/OnboardingView.h"
#include "ui/onboarding/art/Bubble.h"
#include "ui/onboarding/art/ContextMenuCard.h"
#include "ui/onboarding/art/FileManagerCard.h"
#include "ui/onboarding/art/FloatingCard.h"
#include "ui/onboarding/art/OnboardingArt.h"
#include "ui/onboarding/art/RenameCard.h"
#include "ui/onboarding/art/RosaceDemo.h"

#include <QAccessible>
#include <QBuffer>
#include <QPainter>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <QTest>
#include <QXmlStreamReader>
#include <chrono>
#include <memory>

using namespace quorvane;
using namespace std::chrono_literals;
using test::FakeAppearance;
using test::ManualClock;
using Step = OnboardingStep;

// Stands outside every namespace, as the macro requires, and before the test class, whose data
// columns and QFETCH calls carry this type through QVariant.
Q_DECLARE_METATYPE(quorvane::OnboardingStatus)

namespace {

// Stands for "no petal" and "no menu" in integer data columns, where an optional would be awkward
// to write. It cannot clash with a real value, since petal positions start at 0 and a menu's
// installed flag is 0 or 1.
constexpr int none = -1;

// Both ends included.
using Range = QPair<double, double>;

// Flattens an optional petal position so that QCOMPARE can set it against a table's integer and
// print both on failure: an empty optional gives -1, a first petal gives 0.
int orNone(std::optional<int> value)
{
    return value.value_or(none);
}

// The built-in layout with "Par catégorie" moved or taken off.
PetalLayout layoutWithSortByTypeAt(int index)
{
    PetalLayout layout = PetalLayout::defaultLayout();
    // Sorting by type sits at position 0 in the default layout, so placing another action there
    // takes it off the rosette. With an index of 2 it is placed at 2 instead, and the tests then
    // expect 2 to be the first position that holds it.
    if (index == none)
        layout.place(PetalItem::action(PetalAction::bySubject), 0);
    else
        layout.place(PetalItem::action(PetalAction::byType), index);
    return layout;
}

// A rosette demonstration on its own, already shown, with the clock that drives it. Time zero of
// the timeline is therefore the construction of this object, and a test must set the appearance it
// wants before that.
struct Demo
{
    // Declared before the view, which receives it by reference: members are built in this order
    // and destroyed in reverse, so the clock is there for the view's whole life.
    ManualClock clock;
    // Held by pointer so that a test can destroy the view alone and then ask the clock whether
    // anything is still waiting.
    std::unique_ptr<RosaceDemo> view;

    explicit Demo(const PetalLayout& layout = PetalLayout::defaultLayout())
        : view(std::make_unique<RosaceDemo>(layout, 0, false, clock))
    {
        view->show();
    }
};

// Sets the three fields that the scenes vary most and leaves the others at their defaults. Rows
// that need another folder behaviour or a restart command change the returned copy.
OnboardingStatus statusWith(AutomationAccess automation, bool extensionOn)
{
    OnboardingStatus status;
    status.automation = automation;
    status.isFinderExtensionEnabled = extensionOn;
    status.shortcut = platform::Shortcut::defaultRosace();
    return status;
}

} // namespace

// Each slot with a _data partner runs once per row of that table, and the column names and types
// there must match the QFETCH lines exactly, or the row fails when it runs.
class OnboardingArtTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failed check returns from here at once, and Qt Test then runs none of the test
        // functions, so no layout is measured on an unexpected screen.
        QVERIFY(test::useLaptopScreen());
        test::useInterfaceFont();
        platform::Appearance::install(&m_appearance);
    }
    // The installed appearance is a member of this object, so it is taken out before the object
    // goes away.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    // Runs before every row of a data-driven test as well as before every function, so reduced
    // motion, a dark scheme or more contrast set by one row does not reach the next. It does not
    // touch the language.
    void init() { m_appearance.set({}); }

    // ---- The rosette demonstration -----------------------------------------------------------------

    // Where the demonstration stands a given time after it is shown, with each motion set.
    void demonstrationTimeline_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("target");
        QTest::addColumn<Range>("opacity");
        QTest::addColumn<Range>("scale");
        QTest::addColumn<Range>("highlight");
        QTest::addColumn<bool>("over"); // nothing left to wait for

        // The hidden look is transparent and slightly small, at a scale of 0.96. Rows in this
        // table give the state after a single advance from zero, and ranges with equal ends ask
        // for an exact value.
        QTest::newRow("hidden at once")
            << false << 0 << false << none << Range{0, 0} << Range{0.96, 0.96} << Range{0, 0} << false;
        QTest::newRow("still hidden just before the instant")
            << false << 79 << false << none << Range{0, 0} << Range{0.96, 0.96} << Range{0, 0} << false;
        // The wait before the reveal is 80 ms. At that instant the view already counts as shown,
        // while opacity and scale have not yet moved.
        QTest::newRow("the reveal starts from the hidden look")
            << false << 80 << true << none << Range{0, 0} << Range{0.96, 0.96} << Range{0, 0} << false;
        QTest::newRow("growing and fading in on the spring")
            << false << 200 << true << none << Range{0.2, 0.99} << Range{0.965, 0.9995} << Range{0, 0}
            << false;
        // The spring starts at 80 ms and lasts 400 ms, so 479 is the last millisecond without a
        // highlight. The upper limit of 1.02 leaves room for the scale to overshoot its final size
        // a little.
        QTest::newRow("no highlight before the spring's duration")
            << false << 479 << true << none << Range{0.9, 1} << Range{0.99, 1.02} << Range{0, 0} << false;
        // 80 + 400 = 480: the target is chosen at this instant, with the highlight's own progress
        // still at 0.
        QTest::newRow("the first petal is highlighted after it")
            << false << 480 << true << 0 << Range{0.9, 1} << Range{0.99, 1.02} << Range{0, 0} << false;
        // Halfway through the highlight's fade, 60 ms of 120. The lower limit of 0.5 asks for a
        // curve that is at least as far along as a straight line would be.
        QTest::newRow("the highlight fades in on the curve")
            << false << 540 << true << 0 << Range{0.9, 1} << Range{0.99, 1.02} << Range{0.5, 0.999} << false;
        // 480 + 120 = 600: the highlight is complete, yet the demonstration still counts as
        // running, so the end of the highlight must not be taken for the end of all motion.
        QTest::newRow("the highlight is complete after the fast duration")
            << false << 600 << true << 0 << Range{0.9, 1} << Range{0.99, 1.02} << Range{1, 1} << false;
        QTest::newRow("at rest") << false << 2000 << true << 0 << Range{1, 1} << Range{1, 1} << Range{1, 1}
                                 << true;

        // With reduced motion the scale is 1 from the start and stays there in each of these rows;
        // only opacity changes.
        QTest::newRow("reduced: hidden without scaling")
            << true << 0 << false << none << Range{0, 0} << Range{1, 1} << Range{0, 0} << false;
        QTest::newRow("reduced: only fades in")
            << true << 110 << true << none << Range{0.05, 0.99} << Range{1, 1} << Range{0, 0} << false;
        QTest::newRow("reduced: no highlight before the short spring")
            << true << 159 << true << none << Range{0.9, 1} << Range{1, 1} << Range{0, 0} << false;
        // The highlight comes at 160 ms here instead of 480. The next row wants it complete and
        // everything at rest at 250 ms, which leaves at most 90 ms for its fade.
        QTest::newRow("reduced: highlight")
            << true << 160 << true << 0 << Range{0.9, 1} << Range{1, 1} << Range{0, 0} << false;
        QTest::newRow("reduced: over within a quarter of a second")
            << true << 250 << true << 0 << Range{1, 1} << Range{1, 1} << Range{1, 1} << true;
    }

    void demonstrationTimeline()
    {
        QFETCH(bool, reduced);
        QFETCH(int, ms);
        QFETCH(bool, shown);
        QFETCH(int, target);
        QFETCH(Range, opacity);
        QFETCH(Range, scale);
        QFETCH(Range, highlight);
        QFETCH(bool, over);

        // Has to come before the Demo, whose constructor shows the view and so starts the timeline
        // with the motion setting in force.
        m_appearance.setReduceMotion(reduced);
        Demo demo;
        demo.clock.advance(std::chrono::milliseconds(ms));
        const RosaceDemo& view = *demo.view;
        QCOMPARE(view.isShown(), shown);
        QCOMPARE(orNone(view.target()), target);
        // The small margin forgives rounding in the animated values, so a range of 1 to 1 accepts
        // 1 - 1e-12 but refuses 0.999.
        const auto within = [](double value, Range range) {
            return value >= range.first - 1e-9 && value <= range.second + 1e-9;
        };
        QVERIFY2(within(view.opacity(), opacity), qPrintable(QString::number(view.opacity())));
        QVERIFY2(within(view.scale(), scale), qPrintable(QString::number(view.scale())));
        QVERIFY2(within(view.highlightProgress(), highlight),
                 qPrintable(QString::number(view.highlightProgress())));
        // The end is checked from both sides: the view says it is no longer running, and the clock
        // holds no pending wait. Before the end both must say the opposite, so a wait left behind
        // or one lost too early fails.
        QCOMPARE(!view.isRunning(), over);
        QCOMPARE(demo.clock.pendingCount() == 0, over);
    }

    void highlightsTheFirstSortByTypePetal_data()
    {
        QTest::addColumn<int>("position");
        QTest::newRow("first, as built in") << 0;
        QTest::newRow("third") << 2;
        QTest::newRow("not on the rosette: revealed, never highlighted") << none;
    }

    // The position serves as both input and expected result: the layout is built with sorting by
    // type there, and the target must be that same position. For -1 the rosette still has to
    // appear in full, with no target and no wait left over.
    void highlightsTheFirstSortByTypePetal()
    {
        QFETCH(int, position);
        Demo demo(layoutWithSortByTypeAt(position));
        // Two seconds is well past the last motion, which the timeline table also takes as the
        // state at rest.
        demo.clock.advance(2s);
        QVERIFY(demo.view->isShown());
        QCOMPARE(demo.view->opacity(), 1.0);
        QCOMPARE(orNone(demo.view->target()), position);
        QCOMPARE(demo.clock.pendingCount(), 0);
    }

    // Two replays within half a second: each hides the rosette at once, only the last highlights.
    void replayStartsAgainFromTheHiddenLook()
    {
        // Counted from the first showing, the replays begin at 200 ms and 400 ms. The interrupted
        // runs would have highlighted at 480 ms and 680 ms, and the last one is due at 400 + 480 =
        // 880 ms.
        Demo demo;
        demo.clock.advance(200ms);
        QVERIFY(demo.view->isShown());
        demo.view->setRun(1);
        QVERIFY(!demo.view->isShown());
        QCOMPARE(demo.view->opacity(), 0.0);
        demo.clock.advance(200ms);
        demo.view->setRun(2);
        QVERIFY(!demo.view->isShown());
        // The first replay would have highlighted 480 ms after it began.
        demo.clock.advance(300ms);
        // Now at 700 ms, past the time of both interrupted highlights. The last replay is 300 ms
        // old, so it is revealed, but a target here could only come from a wait that was not
        // cancelled.
        QVERIFY(demo.view->isShown());
        QCOMPARE(orNone(demo.view->target()), none);
        // 300 + 179 = 479 ms into the last replay, one millisecond short of the highlight; the
        // next step completes the 480.
        demo.clock.advance(179ms);
        QCOMPARE(orNone(demo.view->target()), none);
        demo.clock.advance(1ms);
        QCOMPARE(orNone(demo.view->target()), 0);

        // The same number again changes nothing.
        demo.clock.advance(2s);
        // The rosette is at rest and the number is already 2. A restart would hide it at once and
        // schedule a wait, and the two checks below would see either.
        demo.view->setRun(2);
        QVERIFY(demo.view->isShown());
        QCOMPARE(demo.clock.pendingCount(), 0);
    }

    // Hiding the view cancels its waits, and showing it plays the demonstration from the
    // beginning, not from where it stopped.
    void leavingStopsAndComingBackReplays()
    {
        Demo demo;
        demo.clock.advance(300ms);
        demo.view->hide();
        QVERIFY(!demo.view->isRunning());
        QCOMPARE(demo.clock.pendingCount(), 0);
        // Stopped at 300 ms, the highlight would have come at 480 ms. Going two seconds further
        // proves that it was cancelled and not merely late.
        demo.clock.advance(2s);
        QCOMPARE(orNone(demo.view->target()), none);

        // A run number changed while away is played on the way back, from the hidden look.
        demo.view->setRun(5);
        // A new number given to a hidden view starts nothing; the replay waits for the view to be
        // shown.
        QCOMPARE(demo.clock.pendingCount(), 0);
        demo.view->show();
        QVERIFY(!demo.view->isShown());
        demo.clock.advance(480ms);
        QCOMPARE(orNone(demo.view->target()), 0);

        // Gone while running: nothing is left waiting.
        demo.view->setRun(6);
        // Shows that the replay really is under way, without which the count of zero after the
        // view is destroyed would prove nothing.
        QVERIFY(demo.clock.pendingCount() > 0);
        demo.view.reset();
        QCOMPARE(demo.clock.pendingCount(), 0);
    }

    // ---- The pane ---------------------------------------------------------------------------------

    void scenes_data()
    {
        // Expected scene for each page and status. An empty caption means that the page has no
        // bubble, and the menu column holds 0 for a menu without the action and 1 for a menu with
        // it.
        QTest::addColumn<Step>("step");
        QTest::addColumn<OnboardingStatus>("status");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("demos");
        QTest::addColumn<int>("menuInstalled"); // -1: no menu

        const OnboardingStatus plain = statusWith(AutomationAccess::notAsked, false);
        const QString key = platform::Shortcut::defaultRosace().displayString();
        QTest::newRow("welcome") << Step::welcome << plain
                                 << QStringLiteral("Clic droit ou %1, sur des fichiers").arg(key) << 1
                                 << none;
        // These four kinds of access share one caption: until access is granted, the page speaks
        // only of finding the file manager.
        for (const auto& [name, access] :
             {std::pair{"not asked", AutomationAccess::notAsked},
              std::pair{"asking", AutomationAccess::asking}, std::pair{"denied", AutomationAccess::denied},
              std::pair{"no file manager", AutomationAccess::finderUnavailable}})
            QTest::newRow(qPrintable(QStringLiteral("finder, %1").arg(QLatin1String(name))))
                << Step::finder << statusWith(access, false)
                << QStringLiteral("Quorvane repère ton gestionnaire de fichiers, une seule fois") << 0 << 0;
        // The two inputs act separately: the menu shows the action as soon as the extension is on,
        // while the caption still depends on the access, which has not been asked for.
        QTest::newRow("finder, action installed before the file manager is known")
            << Step::finder << statusWith(AutomationAccess::notAsked, true)
            << QStringLiteral("Quorvane repère ton gestionnaire de fichiers, une seule fois") << 0 << 1;
        QTest::newRow("finder, known, action missing")
            << Step::finder << statusWith(AutomationAccess::granted, false)
            << QStringLiteral("Installe l'action : elle s'affichera au clic droit") << 0 << 0;
        QTest::newRow("finder, known, action installed")
            << Step::finder << statusWith(AutomationAccess::granted, true)
            << QStringLiteral("C'est fait : le clic droit propose Quorvane") << 0 << 1;
        QTest::newRow("rosace") << Step::rosace << plain << key << 1 << none;
        // With a file manager that does not publish its folder, the files go through its menu.
        OnboardingStatus asks = plain;
        // Changes the captions of the welcome and rosace pages only in their wording; the number
        // of demonstrations stays the same.
        asks.keyReadsFileManagerFolder = false;
        QTest::newRow("welcome, the key asks for a folder")
            << Step::welcome << asks
            << QStringLiteral("Clic droit sur des fichiers, ou %1 puis un dossier").arg(key) << 1 << none;
        QTest::newRow("rosace, the key asks for a folder")
            << Step::rosace << asks << QStringLiteral("Clic droit, puis « Ranger avec Quorvane »") << 1
            << none;
        OnboardingStatus restart = statusWith(AutomationAccess::granted, true);
        // A command here changes the caption of the installed state to one that asks for a
        // restart. The caption does not quote the command itself.
        restart.quitToShowAction = QStringLiteral("thunar -q");
        QTest::newRow("finder, installed, the file manager to restart")
            << Step::finder << restart
            << QStringLiteral("C'est fait : relance ton gestionnaire de fichiers pour le voir") << 0 << 1;
        QTest::newRow("intelligence") << Step::intelligence << plain << QString() << 0 << none;
        QTest::newRow("first tidy") << Step::firstTidy << plain
                                    << QStringLiteral("Ctrl+Z ou l'historique : tout se défait") << 0 << none;
        QTest::newRow("ready") << Step::ready << plain << QString() << 0 << none;
    }

    // The pane's colour and backdrop, which the pane keeps as drawn while its cards animate: drawn
    // again, at both pixel ratios, after a change of appearance and of size, the pane is exactly
    // the colour with the picture over it, filling the pane.
    void backdropAsDrawn()
    {
        ManualClock clock;
        // The ready page has no pieces, as scenes() checks, so a drawing of this pane holds
        // nothing but the backdrop and can be compared with it pixel by pixel.
        OnboardingArt art(Step::ready, OnboardingStatus{}, 0, nullptr, &clock);
        // Paints the expected picture from scratch, without the pane. It captures the pane by
        // reference, so each call uses the size the pane has at that moment.
        const auto direct = [&art](qreal ratio) {
            QImage image(art.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.fillRect(art.rect(), Tokens::background.color());
            QSvgRenderer picture(QStringLiteral(":/onboarding/OnboardingBackdrop.svg"));
            const QSizeF natural = picture.defaultSize();
            // The larger of the two ratios makes the picture cover the pane, with the excess cut
            // off evenly on both sides. For a pane of 400 by 600 and a picture of 800 by 600, the
            // ratios are 0.5 and 1; 1 wins, and the left edge lies at (400 - 800) / 2 = -200.
            const QSizeF filled =
                natural * std::max(art.width() / natural.width(), art.height() / natural.height());
            picture.render(&painter, QRectF(QPointF((art.width() - filled.width()) / 2,
                                                    (art.height() - filled.height()) / 2),
                                            filled));
            return image;
        };
        const auto drawn = [&art](qreal ratio) {
            QImage image(art.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::transparent);
            art.render(&image);
            return image;
        };
        art.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
        for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
            m_appearance.setScheme(scheme);
            // Going back to 1 after 2 makes sure that a backdrop kept for one pixel ratio is not
            // reused for the other.
            for (const qreal ratio : {1.0, 2.0, 1.0}) {
                QCOMPARE(drawn(ratio), direct(ratio));
                // The same comparison again with nothing changed in between, so that the backdrop
                // as kept is checked as well as the one just drawn.
                QCOMPARE(drawn(ratio), direct(ratio));
            }
        }
        // Changes the proportions as well as the size, so the picture has to be scaled and centred
        // anew. The ratio changes too, from the 1 drawn last to 2.
        art.resize(OnboardingView::columnWidth + 31, OnboardingView::viewHeight - 17);
        QCOMPARE(drawn(2), direct(2));
    }

    // Each page's scene: its caption, demonstrations and menu, every piece inside the pane, and the
    // caption clear of the cards wherever it is not meant to stand in front of them.
    void scenes()
    {
        QFETCH(Step, step);
        QFETCH(OnboardingStatus, status);
        QFETCH(QString, caption);
        QFETCH(int, demos);
        QFETCH(int, menuInstalled);

        ManualClock clock;
        OnboardingArt art(step, status, 0, nullptr, &clock);
        art.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
        art.show();
        // The caption is checked twice, as computed for the page and as written in the bubble.
        // Both an absent caption and an absent bubble count as empty text here.
        QCOMPARE(OnboardingArt::caption(step, status).value_or(QString()), caption);
        QCOMPARE(art.bubble() ? art.bubble()->text() : QString(), caption);
        QCOMPARE(art.demos().size(), demos);
        QCOMPARE(art.contextMenu() ? int(art.contextMenu()->isInstalled()) : none, menuInstalled);

        // The order of this list matters below: on the rosace page the window comes first and the
        // demonstration second, and a bubble, where there is one, comes last.
        const QList<QRectF> pieces = art.pieceRects();
        QCOMPARE(pieces.isEmpty(), step == Step::ready);
        for (const QRectF& piece : pieces)
            QVERIFY2(QRectF(art.rect()).contains(piece), qPrintable(QStringLiteral("%1,%2 %3×%4")
                                                                        .arg(piece.x())
                                                                        .arg(piece.y())
                                                                        .arg(piece.width())
                                                                        .arg(piece.height())));
        if (step == Step::rosace) {
            // The highlighted petal, at the top of the demonstration, leaves the window's list of
            // files uncovered.
            const QRectF window = pieces.at(0);
            const QRectF demo = pieces.at(1);
            // The middle third of the demonstration's width and its upper half. For a
            // demonstration of 300 by 300 at the origin, that is x from 100 to 200 and y from 0 to
            // 150.
            const QRectF topPetal(demo.center().x() - demo.width() / 6, demo.top(), demo.width() / 3,
                                  demo.height() / 2);
            QVERIFY2(!window.intersects(topPetal), qPrintable(QStringLiteral("window bottom %1, petal top %2")
                                                                  .arg(window.bottom())
                                                                  .arg(topPetal.top())));
        }
        // The rosace page is left out because its caption may stand in front of the cards.
        // Elsewhere each piece has to end at or above the top of the bubble; touching is allowed.
        if (art.bubble() && step != Step::rosace) {
            const QRectF bubble = pieces.last();
            for (const QRectF& piece : pieces.first(pieces.size() - 1))
                QVERIFY(piece.bottom() <= bubble.top());
        }
    }

    // The status changes the finder scene and the captions in place: the pieces stay, and a
    // demonstration under way is not restarted.
    void statusChangesInPlace()
    {
        ManualClock clock;
        OnboardingArt finder(Step::finder, statusWith(AutomationAccess::notAsked, false), 0, nullptr, &clock);
        finder.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
        // The addresses are kept to show later that the same menu and bubble were updated, not
        // replaced by new ones.
        ContextMenuCard* menu = finder.contextMenu();
        Bubble* bubble = finder.bubble();
        finder.setStatus(statusWith(AutomationAccess::granted, false));
        QCOMPARE(finder.bubble()->text(),
                 QStringLiteral("Installe l'action : elle s'affichera au clic droit"));
        QVERIFY(!menu->isInstalled());
        finder.setStatus(statusWith(AutomationAccess::granted, true));
        QCOMPARE(finder.contextMenu(), menu);
        QCOMPARE(finder.bubble(), bubble);
        QVERIFY(menu->isInstalled());
        QCOMPARE(bubble->text(), QStringLiteral("C'est fait : le clic droit propose Quorvane"));
        // The longer caption is centred again.
        QVERIFY(std::abs(finder.pieceRects().last().center().x() - finder.width() / 2.0) <= 0.5);

        OnboardingArt welcome(Step::welcome, statusWith(AutomationAccess::notAsked, false), 0, nullptr,
                              &clock);
        welcome.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
        welcome.show();
        clock.advance(2s);
        // Starts from the pane's present status so that the shortcut is the only difference.
        OnboardingStatus changed = welcome.status();
        changed.shortcut = platform::Shortcut::fallbackRosace();
        welcome.setStatus(changed);
        QVERIFY(welcome.bubble()->text().contains(changed.shortcut.displayString()));
        // The clock has not moved since the status changed, so a restarted demonstration would
        // still be hidden and without a target.
        QVERIFY(welcome.demos().first()->isShown());
        QCOMPARE(orNone(welcome.demos().first()->target()), 0);
    }

    // A new demonstration number replays the rosette over the file-manager window, which stays.
    void replayLeavesTheRestOfTheScene()
    {
        ManualClock clock;
        OnboardingArt art(Step::rosace, statusWith(AutomationAccess::granted, true), 0, nullptr, &clock);
        art.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
        art.show();
        clock.advance(2s);
        const QList<QRectF> before = art.pieceRects();
        art.setDemoRun(1);
        RosaceDemo* demo = art.demos().first();
        QCOMPARE(demo->run(), 1);
        QVERIFY(!demo->isShown());
        // The rosette is hidden again at this point, yet the rectangles are equal: they describe
        // the layout of the pieces, not the state of their animation.
        QCOMPARE(art.pieceRects(), before);
        clock.advance(480ms);
        QCOMPARE(orNone(demo->target()), 0);
    }

    // Mounted as the first-run window's illustration side: it follows the view's status and
    // replays, and assistive technologies skip all of it.
    void mountedBesideThePages()
    {
        OnboardingActions actions;
        OnboardingView view(OnboardingFlow{Step::rosace, Step::rosace},
                            statusWith(AutomationAccess::granted, false), actions);
        view.setPageFactories({}, &OnboardingArt::mount);
        view.show();
        auto* art = view.illustration()->findChild<OnboardingArt*>();
        QVERIFY(art);
        QCOMPARE(art->step(), Step::rosace);
        // The size is retried because the view lays itself out through the event loop, not
        // necessarily by the time show() returns.
        QTRY_COMPARE(art->size(), QSize(OnboardingView::columnWidth, OnboardingView::viewHeight));

        OnboardingStatus changed = view.status();
        changed.shortcut = platform::Shortcut::fallbackRosace();
        view.setStatus(changed);
        // On this page the caption is the shortcut alone, so the whole text is compared. The
        // status was given to the view, not to the pane, which must have received it from there.
        QCOMPARE(art->bubble()->text(), changed.shortcut.displayString());
        view.replayDemo();
        QCOMPARE(art->demos().first()->run(), 1);

        QVERIFY(isHiddenFromAccessibility(art));
        // Goes through all descendants, not just direct children, so a widget added deep inside a
        // card is covered as well.
        for (QWidget* piece : art->findChildren<QWidget*>()) {
            QVERIFY2(isHiddenFromAccessibility(piece), piece->metaObject()->className());
            // An interface must exist, but report itself invisible and without a name; the class
            // name in the message tells which piece failed.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(piece);
            QVERIFY2(accessible && accessible->state().invisible &&
                         accessible->text(QAccessible::Name).isEmpty(),
                     piece->metaObject()->className());
        }
    }

    // ---- Pictures ---------------------------------------------------------------------------------

    // Every scene as a person sees it, light and dark, at one and two device pixels per pixel, the
    // demonstrations at rest; the file-manager page in its three looks and under more contrast.
    void renders_data()
    {
        // The row names become part of the picture file names, so they use underscores and a
        // leading page number that keeps the files in page order.
        QTest::addColumn<Step>("step");
        QTest::addColumn<OnboardingStatus>("status");
        QTest::addColumn<bool>("contrast");
        const OnboardingStatus plain = statusWith(AutomationAccess::notAsked, false);
        QTest::newRow("1_welcome") << Step::welcome << plain << false;
        QTest::newRow("2_finder_unknown") << Step::finder << plain << false;
        QTest::newRow("2_finder_missing")
            << Step::finder << statusWith(AutomationAccess::granted, false) << false;
        QTest::newRow("2_finder_installed")
            << Step::finder << statusWith(AutomationAccess::granted, true) << false;
        QTest::newRow("2_finder_contrast")
            << Step::finder << statusWith(AutomationAccess::granted, true) << true;
        QTest::newRow("3_rosace") << Step::rosace << plain << false;
        QTest::newRow("4_intelligence") << Step::intelligence << plain << false;
        QTest::newRow("5_first_tidy") << Step::firstTidy << plain << false;
        QTest::newRow("6_ready") << Step::ready << plain << false;
    }

    // Compares no pixels: it checks that each picture has the expected size and could be saved,
    // and the look is left to a person.
    void renders()
    {
        QFETCH(Step, step);
        QFETCH(OnboardingStatus, status);
        QFETCH(bool, contrast);
        for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
            m_appearance.setScheme(scheme);
            m_appearance.setIncreasedContrast(contrast);
            ManualClock clock;
            OnboardingArt art(step, status, 0, nullptr, &clock);
            art.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
            art.show();
            // Brings any demonstration to rest before the picture is taken, so that it does not
            // catch the middle of an animation.
            clock.advance(2s);
            for (const int ratio : {1, 2}) {
                const QImage image = test::render(&art, ratio);
                QCOMPARE(image.size(), art.size() * ratio);
                const QString name =
                    QStringLiteral("onboarding_art_%1_%2@%3x.png")
                        .arg(QLatin1String(QTest::currentDataTag()), test::schemeName(scheme))
                        .arg(ratio);
                QVERIFY(image.save(test::outputPath(name)));
            }
        }
    }

    // The words each page's illustration draws are those of the interface's language: in English,
    // a word drawn as in French is one both languages write alike, or a sample file name that the
    // file manager's window and the renaming card show as a device gave it, in every language.
    void picturesSpeakTheInterfaceLanguage()
    {
        // Builds a new pane on each call, so its texts are made in the language installed at that
        // moment, and returns the words in the order they are drawn.
        const auto drawnWords = [](Step step) {
            ManualClock clock;
            OnboardingArt art(step, statusWith(AutomationAccess::granted, true), 0, nullptr, &clock);
            art.resize(OnboardingView::columnWidth, OnboardingView::viewHeight);
            art.show();
            clock.advance(2s);
            // Drawn as vector commands, whose text stays text.
            QBuffer svg;
            svg.open(QIODevice::WriteOnly);
            QSvgGenerator generator;
            generator.setOutputDevice(&svg);
            generator.setSize(art.size());
            art.render(&generator);
            svg.close();
            QStringList words;
            QXmlStreamReader reader(svg.data());
            while (!reader.atEnd()) {
                // Text in child elements is joined to its parent's, so a text split into spans
                // counts as one entry. Reading it also moves the reader past the end of the
                // element.
                if (reader.readNext() == QXmlStreamReader::StartElement &&
                    reader.name() == QLatin1String("text"))
                    words.append(reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed());
            }
            words.removeAll(QString());
            return words;
        };
        // Numbers, keys, the sample names shown as they are, words spelt alike, and the context
        // action, whose name is the same in every language.
        const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        QStringList shared{QStringLiteral("Documents"), QStringLiteral("Images, documents,"),
                           QStringLiteral("Ctrl+C"), QStringLiteral("F2"),
                           QStringLiteral("Ranger avec Quorvane")};
        for (const FileManagerCard::Row& row : FileManagerCard::rows())
            shared.append(row.name);
        // Only the name before renaming is shared. A new name that is drawn the same in both
        // languages fails, unless the list or the digits rule covers it.
        for (const RenameCard::Pair& pair : RenameCard::pairs())
            shared.append(pair.before);
        // A failed check returns from the test at once, so the guard, not a last line, brings
        // French back for the tests that follow.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        for (const Step step : allOnboardingSteps()) {
            QVERIFY(Translations::install(QStringLiteral("fr")));
            const QStringList french = drawnWords(step);
            QVERIFY(Translations::install(QStringLiteral("en")));
            const QStringList english = drawnWords(step);
            // The words are compared without regard to position, so the equal count is what
            // notices a text that is drawn in one language only.
            QCOMPARE(english.size(), french.size());
            QCOMPARE(english.isEmpty(), step == Step::ready);
            for (const QString& word : english)
                QVERIFY2(!french.contains(word) || shared.contains(word) || digits.match(word).hasMatch(),
                         qPrintable(QStringLiteral("%1: « %2 »").arg(number(step)).arg(word)));
        }
    }

    // The whole first-run window with its pages and their illustrations, to see them side by side,
    // in French and in English, checked for what a person would see amiss.
    void windowRenders()
    {
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")})
            for (const auto scheme : {platform::ColorScheme::light, platform::ColorScheme::dark}) {
                QVERIFY(Translations::install(language));
                m_appearance.setScheme(scheme);
                for (const Step step : allOnboardingSteps()) {
                    // No manual clock is given here, so the fade and the demonstrations run in
                    // real time and have to be waited for.
                    OnboardingView view(OnboardingFlow{step, Step::ready},
                                        statusWith(AutomationAccess::granted, false), OnboardingActions());
                    view.setPageFactories({}, &OnboardingArt::mount);
                    WindowFit::keep(&view); // placed as our windows are
                    view.show();
                    // Past the fade and the demonstrations.
                    QTest::qWait(300);
                    // Pages may come without an illustration or without a demonstration; then the
                    // wait above is all there is.
                    if (auto* art =
                            view.illustration() ? view.illustration()->findChild<OnboardingArt*>() : nullptr)
                        for (RosaceDemo* demo : art->demos())
                            QTRY_VERIFY(!demo->isRunning());
                    const QString name = QStringLiteral("onboarding_window_art_%1_%2_%3.png")
                                             .arg(number(step))
                                             .arg(test::schemeName(scheme), language);
                    // Saved before the layout is examined, so that a picture is there to look at
                    // when a fault is reported.
                    QVERIFY(test::render(&view, 1).save(test::outputPath(name)));
                    const QStringList faults = test::layoutFaults(&view) + test::focusRingFaults(&view);
                    QVERIFY2(faults.isEmpty(),
                             qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
                }
            }
    }

private:
    // Shared by all tests, which change it directly; init() brings it back to its defaults.
    FakeAppearance m_appearance;
};

// Provides main() with the application object that widgets need. The moc output is included after
// it because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(OnboardingArtTest)
#include "tst_onboarding_art.moc"
