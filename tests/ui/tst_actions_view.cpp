/*
 * Drives the petal editor with hand-built mouse, drag and drop events, then checks its rows, its
 * drawing, its cards and its pictures. Each test builds its own host, which hands every layout the
 * view commits back to that view, so a change goes from the event through the view and the host
 * before the rows show it. A drag test runs in a fixed order: start the drag, move over a target,
 * drop, then let the event loop run, because the commit comes later than the drop. The fake
 * appearance and the temporary folders are shared by all tests, and the picture test puts scheme
 * and language back when it ends.
 */
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/actions/ActionDetail.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionTile.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/AddCard.h"
#include "ui/actions/AddableItemCard.h"
#include "ui/actions/PetalDragState.h"
#include "ui/actions/PetalSettings.h"
#include "ui/actions/RosacePreview.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/WindowFit.h"

#include <QAccessible>
#include <QDrag>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QtTest>
#include <cmath>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;
using quorvane::test::TempTree;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The tests rely on where these stand in the default layout: byDate is at index 1, and extensions
// is absent, so it is offered as a card.
const PetalItem byType = PetalItem::action(PetalAction::byType);
const PetalItem byDate = PetalItem::action(PetalAction::byDate);
const PetalItem extensions = PetalItem::action(PetalAction::extensions);

// A point of the rosette drawing `distance` pixels from its centre, at `degrees` (0 to the right,
// clockwise).
QPointF onPreview(double degrees, double distance)
{
    // Widget coordinates grow downwards, so a positive sine moves down and the angles run
    // clockwise. The centre is (132, 132): at -90 degrees and distance 80 the point is (132, 52),
    // straight above it.
    const double radians = degrees * M_PI / 180;
    return {132 + distance * std::cos(radians), 132 + distance * std::sin(radians)};
}

// The centre of petal `index` of `count` on the drawing.
QPointF petalCentre(int index, int count)
{
    // Petal 0 points straight up and the others follow clockwise. Index 2 of 6 gives 120 - 90 = 30
    // degrees, about (201.3, 172). The factor is 360.0 so that a count such as 7 is not cut to
    // whole degrees.
    return onPreview(index * 360.0 / count - 90, 80);
}

// The caller owns the result and must keep it alive while events use it, since a drag event only
// holds a plain pointer to its data.
std::unique_ptr<QMimeData> payloadOf(const QString& payload)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(payload);
    return data;
}

} // namespace

// A host like the Actions tab: it keeps the layout and the pending draft, takes every layout the
// editor hands over and passes it back.
class Host
{
public:
    // Both callbacks capture this, so a Host must stay where it was built: a moved one would leave
    // the view calling into the old object.
    explicit Host(const PetalLayout& layout, const std::optional<ActionDraft>& draft = std::nullopt)
        : current(layout)
        , pending(draft)
    {
        view = std::make_unique<ActionsView>(
            layout,
            [this](const PetalLayout& l) {
                // A failed QVERIFY returns from this lambda only. A layout with a forbidden number
                // of petals marks the test as failed and is neither stored, reported nor passed
                // back.
                QVERIFY(PetalLayout::petalCountRange.contains(l.items.size()));
                current = l;
                reported.append(l);
                view->setLayout(l);
            },
            draft,
            [this] {
                ++draftsShown;
                // Emptied before it is passed on, so the view receives no draft here.
                // pendingDraftOpensTheForm checks that passing none leaves the form and the count
                // as they are.
                pending.reset();
                view->setDraft(pending);
            });
        view->resize(760, 1000);
    }

    PetalLayout current;
    std::optional<ActionDraft> pending;
    QList<PetalLayout> reported;
    int draftsShown = 0;
    // Declared last, so it is destroyed first, while the members its callbacks write to still
    // exist.
    std::unique_ptr<ActionsView> view;

    // Looks the tile up at each call, so a test that asks again after a commit gets the tile now
    // at that index. The index must be within the list.
    ActionTile* row(int index) const { return view->tiles().at(index); }

    // Presses on `source` and moves far enough to start a drag; the payload the drag carries.
    QString startDrag(QWidget* source)
    {
        // The pointer goes from (20, 10) to (50, 10), 30 pixels, well past Qt's default start
        // distance of 10. No release is sent, so the view still counts the item as dragged when
        // this returns, until a drop, a click or clear() ends it.
        const QPoint from(20, 10);
        QTest::mousePress(source, Qt::LeftButton, {}, from);
        const QPoint to = from + QPoint(30, 0);
        // A move has no button of its own: the button that caused the event is NoButton, and the
        // held left button appears in the second argument.
        QMouseEvent move(QEvent::MouseMove, to, source->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(source, &move);
        // sendEvent delivers before it returns, so a drag the move started can be looked up at
        // once among the window's descendants. Without one the result is an empty string. Each
        // test starts a single drag per host, so there is no older one to be found instead.
        const auto* drag = view->window()->findChild<QDrag*>();
        return drag && drag->mimeData() ? drag->mimeData()->text() : QString();
    }

    // Drag enter and move events over `target` at `at`: whether the target takes the drag there.
    static bool dragOver(QWidget* target, const QPointF& at, const QMimeData& data)
    {
        // An enter the target refuses ends the check, as in a real drag, where no moves follow. Qt
        // creates drag events as not accepted, so a true result means that the target took them.
        // toPoint() rounds: (201.3, 172) becomes (201, 172).
        QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &move);
        return move.isAccepted();
    }

    // Call it after a dragOver that the same widget accepted, since in a real drag Qt delivers a
    // drop only to a widget that took the enter. The drop point may differ from the one moved
    // over.
    static bool drop(QWidget* target, const QPointF& at, const QMimeData& data)
    {
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
};

class ActionsViewTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    // Several tests ask for the folder "Factures" again, so the tree has to cope with a name it
    // has already handed out.
    TempTree m_tree;

private slots:
    void initTestCase()
    {
        // When a check fails here, Qt Test runs none of the tests.
        QVERIFY(test::useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    // Takes the pointer back so that none to m_appearance stays installed once the test object is
    // destroyed.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // ---- Drag and drop -----------------------------------------------------------------------------

    void rowOntoRowSwapsThem()
    {
        Host host(PetalLayout::defaultLayout());
        // A copy, because the host overwrites current as soon as the commit arrives.
        const PetalLayout before = host.current;
        host.view->show();
        QCOMPARE(host.startDrag(host.row(1)), QStringLiteral("byDate"));
        QCOMPARE(host.view->drag().dragged(), byDate);

        // The hand-built events carry their own data, so they do not depend on how long the QDrag
        // lives.
        const auto payload = payloadOf(byDate.id());
        QVERIFY(Host::dragOver(host.row(4), QPointF(3, 3), *payload));
        QCOMPARE(host.view->drag().target(), std::optional<int>(4));
        QVERIFY(host.row(4)->isDropTarget());
        QVERIFY(!host.row(1)->isDropTarget());
        // The drawing shows the swap already; the count and the list keep the stored layout.
        QCOMPARE(host.view->preview()->layout().items.at(4), byDate);
        QCOMPARE(host.view->preview()->target(), std::optional<int>(4));
        QCOMPARE(host.view->countLabel()->text(), QStringLiteral("Ta rosace · 6 pétales"));
        QCOMPARE(host.view->layout(), before);

        // Dropped far from the point moved over: the row as a whole is the target, whatever the
        // position in it.
        QVERIFY(Host::drop(host.row(4), QPointF(200, 20), *payload));
        // Idle at once; the commit comes on a later turn.
        QCOMPARE(host.view->drag().dragged(), std::nullopt);
        QCOMPARE(host.view->drag().target(), std::nullopt);
        QVERIFY(host.reported.isEmpty());
        // Runs the event loop until the host has been called. Items 1 and 4 have then changed
        // places and the size is the same, so nothing was inserted or lost.
        QTRY_COMPARE(host.reported.size(), 1);
        QCOMPARE(host.current.items.at(4), byDate);
        QCOMPARE(host.current.items.at(1), before.items.at(4));
        QCOMPARE(host.current.items.size(), before.items.size());
        QVERIFY(!host.row(4)->isDropTarget());
    }

    // The item's own place accepts both the move and the drop, yet never becomes a target and
    // causes no commit. That differs from a drop that lands nowhere, which is refused.
    void ownPlaceChangesNothing()
    {
        Host host(PetalLayout::defaultLayout());
        host.view->show();
        host.startDrag(host.row(2));
        const auto payload = payloadOf(host.current.items.at(2).id());
        QVERIFY(Host::dragOver(host.row(2), QPointF(5, 5), *payload));
        QCOMPARE(host.view->drag().target(), std::nullopt);
        QVERIFY(!host.row(2)->isDropTarget());
        // Its own petal on the drawing is no target either.
        QVERIFY(Host::dragOver(host.view->preview(), petalCentre(2, 6), *payload));
        QCOMPARE(host.view->drag().target(), std::nullopt);
        QVERIFY(Host::drop(host.view->preview(), petalCentre(2, 6), *payload));
        // A commit would arrive on a later turn, so the loop has to run before the list is
        // checked. Checked at once, it would be empty even with a commit on its way.
        QTest::qWait(20);
        QVERIFY(host.reported.isEmpty());
    }

    void cardOntoThePreviewReplacesThePetal()
    {
        Host host(PetalLayout::defaultLayout());
        host.view->show();
        // The first card is the one for extensions as long as the default layout leaves that
        // action out. The cast gives null for another kind of card, which the next check catches.
        auto* card = qobject_cast<AddableItemCard*>(host.view->cards().first());
        QVERIFY(card);
        QCOMPARE(card->item(), extensions);
        QCOMPARE(host.startDrag(card->card()), QStringLiteral("extensions"));
        const auto payload = payloadOf(QStringLiteral("extensions"));
        const PetalItem third = host.current.items.at(2);
        // Petal 3 of 6 is centred 30 degrees below the right-hand side.
        QVERIFY(Host::dragOver(host.view->preview(), petalCentre(2, 6), *payload));
        QCOMPARE(host.view->preview()->target(), std::optional<int>(2));
        QCOMPARE(host.view->preview()->layout().items.at(2), extensions);
        QVERIFY(Host::drop(host.view->preview(), petalCentre(2, 6), *payload));
        // The host records the layout and passes it back within one callback, so once the size is
        // 1 the view already has the new layout and its cards can be read.
        QTRY_COMPARE(host.reported.size(), 1);
        QCOMPARE(host.current.items.at(2), extensions);
        QCOMPARE(host.current.items.size(), 6);
        // The former petal 3 is offered again, the dropped action no longer.
        QList<PetalItem> offered;
        // The list also holds cards of other kinds, for which the cast gives null and which are
        // skipped.
        for (QWidget* widget : host.view->cards())
            if (auto* c = qobject_cast<AddableItemCard*>(widget))
                offered.append(c->item());
        QVERIFY(offered.contains(third));
        QVERIFY(!offered.contains(extensions));
    }

    void dropsThatLandNowhere_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::newRow("the centre") << QPointF(132, 132);
        // Both this point and the next lie in the direction of petal 0, at distances 44 and 115. A
        // petal's centre is at 80, so only the distance keeps them off the petal.
        QTest::newRow("in the hole") << onPreview(-90, 44);
        QTest::newRow("beyond the petals") << onPreview(-90, 115);
        QTest::newRow("outside the drawing") << QPointF(300, 10);
    }

    void dropsThatLandNowhere()
    {
        QFETCH(QPointF, at);
        Host host(PetalLayout::defaultLayout());
        host.view->show();
        host.startDrag(host.row(0));
        const auto payload = payloadOf(byType.id());
        QVERIFY(Host::dragOver(host.view->preview(), at, *payload)); // a move, with no target
        QCOMPARE(host.view->drag().target(), std::nullopt);
        // The refusal is what tells these points from the dragged petal's own place: there the
        // target is empty too, but the drop is accepted. Refused or not, the drop ends the drag.
        QVERIFY(!Host::drop(host.view->preview(), at, *payload));
        QCOMPARE(host.view->drag().dragged(), std::nullopt);
        QTest::qWait(20);
        QVERIFY(host.reported.isEmpty());
    }

    void foreignTextIsRefused()
    {
        Host host(PetalLayout::defaultLayout());
        host.view->show();
        // No drag of the editor: text naming an action is refused everywhere.
        const auto payload = payloadOf(QStringLiteral("extensions"));
        QVERIFY(!Host::dragOver(host.view->preview(), petalCentre(1, 6), *payload));
        QVERIFY(!Host::dragOver(host.row(1), QPointF(5, 5), *payload));
        QCOMPARE(host.view->drag().target(), std::nullopt);

        // A payload that names nothing available (an action deleted meanwhile) is dropped silently.
        host.startDrag(host.row(0));
        // A fresh random identifier matches no action of the layout. A drag of the editor is under
        // way this time, so the move and the drop are accepted, but nothing is committed.
        const auto unknown = payloadOf(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        QVERIFY(Host::dragOver(host.row(3), QPointF(5, 5), *unknown));
        QVERIFY(Host::drop(host.row(3), QPointF(5, 5), *unknown));
        QTest::qWait(20);
        QVERIFY(host.reported.isEmpty());
    }

    void aDragLetGoElsewhereEndsAtTheNextClick()
    {
        Host host(PetalLayout::defaultLayout());
        host.view->show();
        // The selection survives the drag and is only hidden on the drawing meanwhile: index 1
        // before, none during, 1 again after the click.
        host.view->setSelected(byDate);
        QCOMPARE(host.view->preview()->selected(), std::optional<int>(1));
        host.startDrag(host.row(3));
        const auto payload = payloadOf(host.current.items.at(3).id());
        QVERIFY(Host::dragOver(host.row(0), QPointF(5, 5), *payload));
        // While something is dragged the drawing marks no selected petal.
        QCOMPARE(host.view->preview()->selected(), std::nullopt);
        // Leaving a row clears the target and brings the stored layout back on the drawing, but
        // the item still counts as dragged, since it may enter another target next.
        QDragLeaveEvent leave;
        QApplication::sendEvent(host.row(0), &leave);
        QCOMPARE(host.view->drag().target(), std::nullopt);
        QVERIFY(host.view->drag().dragged().has_value());
        QCOMPARE(host.view->preview()->layout(), host.current);
        // The count label is plain text, so the click has no effect of its own that could explain
        // the end of the drag.
        QTest::mouseClick(host.view->countLabel(), Qt::LeftButton);
        QCOMPARE(host.view->drag().dragged(), std::nullopt);
        QCOMPARE(host.view->preview()->selected(), std::optional<int>(1));
    }

    // ---- The pending draft and the "À ajouter" column ----------------------------------------------

    void pendingDraftOpensTheForm()
    {
        FileFilter filter;
        filter.nameContains = QStringLiteral("facture");
        const ActionDraft draft =
            ActionDraft::make(QStringLiteral("Facture"), filter, std::nullopt, std::nullopt);
        Host host(PetalLayout::defaultLayout(), draft);
        // Not before the view comes on screen.
        QCOMPARE(host.view->form(), nullptr);
        host.view->show();
        QVERIFY(host.view->form());
        QCOMPARE(host.view->form()->nameWordsField()->text(), QStringLiteral("facture"));
        QCOMPARE(host.view->form()->nameField()->text(), QStringLiteral("Facture"));
        QCOMPARE(host.view->creating(), draft);
        QCOMPARE(host.draftsShown, 1);
        QCOMPARE(host.pending, std::nullopt);

        // A second draft while the view shows replaces the form; none does nothing.
        host.view->form()->reject();
        // Waits for the form to be gone, so that the second draft starts from a view that is
        // creating nothing.
        QTRY_COMPARE(host.view->creating(), std::nullopt);
        const ActionDraft second = ActionDraft::make(QStringLiteral("Devis"), {}, std::nullopt, std::nullopt);
        host.view->setDraft(second);
        QCOMPARE(host.draftsShown, 2);
        QCOMPARE(host.view->creating(), second);
        host.view->setDraft(std::nullopt);
        QCOMPARE(host.draftsShown, 2);
    }

    void sentenceFollowsTheCount()
    {
        // The default six plus extensions make seven, which leaves one place free. The custom
        // action saved below takes it, and at eight the sentence says that the rosette is full.
        PetalLayout seven = PetalLayout::defaultLayout();
        seven.add(extensions);
        QCOMPARE(seven.items.size(), 7);
        Host host(seven);
        QVERIFY(host.view->addSentence()->text().startsWith(
            QStringLiteral("Un clic la met dans un pétale libre.")));
        host.view->show();
        PetalLayout withAction = seven;
        const CustomAction made{
            QUuid::createUuid(), QStringLiteral("Factures"), {}, m_tree.folder("Factures"), false};
        withAction.saveCustomAction(made, std::nullopt);
        // Given straight to the view, not through a commit, so host.current still holds the seven
        // items.
        host.view->setLayout(withAction);
        QCOMPARE(host.view->countLabel()->text(), QStringLiteral("Ta rosace · 8 pétales"));
        QAccessibleInterface* count = QAccessible::queryAccessibleInterface(host.view->countLabel());
        QCOMPARE(count->role(), QAccessible::Heading);
        QCOMPARE(count->text(QAccessible::Name), QStringLiteral("Ta rosace · 8 pétales"));
        QVERIFY(host.view->addSentence()->text().startsWith(QStringLiteral("Ta rosace est pleine")));
        // The creation card comes last, after the templates; a template named like an action is not
        // offered.
        QCOMPARE(host.view->cards().last(), host.view->createCard());
        for (QWidget* widget : host.view->cards())
            if (auto* card = qobject_cast<AddCard*>(widget))
                QVERIFY(card->content().title != QStringLiteral("Factures"));
        // The card still opens a form with the rosette full, and its name is empty, since neither
        // a draft nor a template fills it.
        host.view->createCard()->click();
        QVERIFY(host.view->form());
        QCOMPARE(host.view->form()->nameField()->text(), QString());
    }

    // ---- Pictures ----------------------------------------------------------------------------------

    // Every appearance in each language: the English sentences are not the French ones' length. The
    // notice of a stored layout that did not read whole, at its longest, in each language. A custom
    // action with a long name and a folder six levels deep, in each language: every row's title and
    // detail whole or ended with « … », none cut or run into another, and its settings' header the
    // same.
    void rendering_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("longName");
        // Two schemes and a notice for each of two languages make six rows. With the two long-name
        // rows below, the test draws eight pictures.
        for (const QString& language : {QStringLiteral("fr"), QStringLiteral("en")}) {
            for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
                QTest::addRow("%s, %s", qPrintable(test::schemeName(scheme)), qPrintable(language))
                    << scheme << language << false << false;
            QTest::addRow("light, %s, with the storage notice", qPrintable(language))
                << ColorScheme::light << language << true << false;
        }
        QTest::newRow("long name, light, fr") << ColorScheme::light << QStringLiteral("fr") << false << true;
        QTest::newRow("long name, dark, en") << ColorScheme::dark << QStringLiteral("en") << false << true;
    }

    void rendering()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        QFETCH(bool, notice);
        QFETCH(bool, longName);
        m_appearance.setScheme(scheme);
        QVERIFY(Translations::install(language));
        // A failed check returns from the test at once, so the restoring is left to a guard that
        // runs on every way out from here. The other tests compare French sentences and would fail
        // in English. The host is created later and so destroyed first, before the language
        // changes back.
        const auto restore = qScopeGuard([this] {
            Translations::install(QStringLiteral("fr"));
            m_appearance.setScheme(ColorScheme::light);
        });
        PetalLayout layout = PetalLayout::defaultLayout();
        const CustomAction made =
            longName
                ? CustomAction{QUuid::createUuid(),
                               QStringLiteral("Ranger les factures du trimestre dernier"),
                               {},
                               m_tree.folder(QStringLiteral(
                                   "Comptabilité/Exercice 2025/Fournisseurs/Quatrième trimestre/"
                                   "Pièces justificatives des achats de bureau/"
                                   "Dernier niveau de classement des factures reçues")),
                               false}
                : CustomAction{
                      QUuid::createUuid(), QStringLiteral("Factures"), {}, m_tree.folder("Factures"), false};
        // The saved action becomes the last item, which the checks on the last row below depend
        // on.
        layout.saveCustomAction(made, PetalIcon::emoji(QStringLiteral("🧾")));
        layout.setColor(PetalColor::orange, byDate);
        Host host(layout);
        if (notice) {
            const QString settings = QDir::homePath() + QStringLiteral("/.config/Quorvane/");
            host.view->setStorageNotice({2, false,
                                         settings + QStringLiteral("Quorvane-rosace-illisible (2).json"),
                                         true, settings + QStringLiteral("Quorvane-illisible.ini")});
            // The view is not on screen yet, so isVisible() would be false for any child.
            // isHidden() tells whether the label itself was hidden.
            QVERIFY(!host.view->storageNoticeLabel()->isHidden());
        }
        // As the main window shows the tab on the laptop, placed as our windows are.
        host.view->resize(760, 600);
        WindowFit::keep(host.view.get());
        host.view->show();
        // The picture is taken in the middle of a drag, with row 1 held over row 4, so it includes
        // the marked target and the swap on the drawing. No drop follows.
        host.startDrag(host.row(1));
        QVERIFY(Host::dragOver(host.row(4), QPointF(5, 5), *payloadOf(byDate.id())));
        const QImage image = test::render(host.view.get());
        // The French pictures keep their names.
        const QString name = (longName ? QStringLiteral("long_") : QString()) + test::schemeName(scheme) +
                             (language == QStringLiteral("fr") ? QString() : QLatin1Char('_') + language) +
                             (notice ? QStringLiteral("_notice") : QString());
        // The long-name mark, the scheme, the language and the notice all go into the name, so no
        // row overwrites the picture of another.
        QVERIFY(image.save(test::outputPath(QStringLiteral("actions_view_%1.png").arg(name))));
        // Faults are collected and reported together, so one run lists them all instead of
        // stopping at the first.
        QStringList faults = test::layoutFaults(host.view.get()) + test::focusRingFaults(host.view.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        if (!longName)
            return;
        // The column of rows whole, for a person to look at, as the page scrolls past the screen.
        QVERIFY(test::render(host.row(0)->parentWidget())
                    .save(test::outputPath(QStringLiteral("actions_view_rows_%1.png").arg(name))));

        // Shown whole, or its beginning ended with « … » (wherever its lines break).
        const auto wholeOrCut = [](const QString& shown, const QString& whole) {
            // Line breaks may stand where the full text has spaces, so both sides are compared
            // without white space. "Ranger les fac…" loses its last character, becomes
            // "Rangerlesfac" and passes as the beginning of "Rangerlesfacturesdutrimestredernier".
            // A text that is neither whole nor ended with the sign fails.
            static const QRegularExpression space(QStringLiteral("\\s"));
            const QString bare = QString(whole).remove(space);
            return QString(shown).remove(space) == bare ||
                   (shown.endsWith(QStringLiteral("…")) &&
                    bare.startsWith(QString(shown).chopped(1).remove(space)));
        };
        for (const ActionTile* tile : host.view->tiles()) {
            const QString title = tile->title()->text();
            const QString detail = tile->detail()->text();
            // A correct text adds an empty string and a wrong one adds itself, so the final
            // message shows the text at fault. The empty ones are taken out before the last check.
            faults << (wholeOrCut(title, layout.title(tile->item())) ? QString() : title)
                   << (wholeOrCut(detail, ActionDetail::content(tile->item(), layout).text) ? QString()
                                                                                            : detail);
        }
        ActionTile* row = host.view->tiles().last();
        // The long name and the folder path must really be shortened here, or the comparison above
        // would have passed on whole texts alone. The detail must also fill exactly two lines,
        // hence one line break.
        QVERIFY2(row->title()->text().endsWith(QStringLiteral("…")), qPrintable(row->title()->text()));
        QVERIFY2(row->detail()->text().endsWith(QStringLiteral("…")), qPrintable(row->detail()->text()));
        QCOMPARE(row->detail()->text().count(QLatin1Char('\n')), 1);
        // The settings of the row: their header too.
        host.view->drag().clear();
        row->select();
        // The settings open in a window of their own, which has to be exposed before it is drawn.
        QWidget* popover = row->settings()->window();
        QVERIFY(QTest::qWaitForWindowExposed(popover));
        QVERIFY(
            test::render(popover).save(test::outputPath(QStringLiteral("petal_settings_%1.png").arg(name))));
        const QLabel* header = row->settings()->title();
        faults << test::layoutFaults(popover)
               << (wholeOrCut(header->text(), made.name) ? QString() : header->text());
        // Without this the empty entries of the correct texts would make the list look like a list
        // of faults.
        faults.removeAll(QString());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Supplies main() with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// .cpp file, so the moc output has to be included after it.
QTEST_MAIN(ActionsViewTest)
#include "tst_actions_view.moc"
