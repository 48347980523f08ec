/*
 * Drives RosaceModel through its setters and requests and checks what it stores and which signals
 * it sends, with no widget involved. Each test builds its own model, so nothing carries over from
 * one to the next. Spies counts the change signals that property writes cause, while Calls records
 * the requests the model announces to its owner; both see only what is emitted after they are
 * attached, so the order of setup and attachment matters. The later tests cover how the focused
 * petal is picked, how a petal is built from a layout item, and access through the property
 * system.
 */
#include "TempTree.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/RosaceModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using Work = RosaceModel::Work;
using SubRing = RosaceModel::SubRing;

// Lets a QVariant carry the type, which the `start` column and the property writes at the end rely
// on. The macro specialises a template, so it has to stand at global scope, outside the anonymous
// namespace.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The detail is built from the label, so two petals with different labels also differ there. The
// reason is deliberately distinct from RosacePetal::defaultUnavailableReason(), which lets a test
// tell which of the two was used. Emoji and colour are not set here.
RosacePetal petal(const QString& label, bool enabled, const QString& symbol = QStringLiteral("folder"))
{
    RosacePetal p;
    p.label = label;
    p.symbol = symbol;
    p.detail = label + QStringLiteral(" (détail)");
    p.unavailableReason = QStringLiteral("Indisponible");
    p.isEnabled = enabled;
    return p;
}

// Petals enabled as the flags say, labelled P0, P1, …
QList<RosacePetal> petals(std::initializer_list<bool> enabled)
{
    QList<RosacePetal> list;
    // The label takes the list's size before the append, so the number in it is the petal's index:
    // {true, false} gives P0 enabled and P1 disabled.
    for (bool e : enabled)
        list.append(petal(QStringLiteral("P%1").arg(list.size()), e));
    return list;
}

// Every change signal of the model, counted.
struct Spies
{
    // Counting starts at construction. A test that wants its setup left out of the counts creates
    // the Spies after that setup.
    explicit Spies(RosaceModel& m)
        : petals(&m, &RosaceModel::petalsChanged)
        , highlighted(&m, &RosaceModel::highlightedChanged)
        , hovered(&m, &RosaceModel::hoveredChanged)
        , subRing(&m, &RosaceModel::subRingChanged)
        , groupPetal(&m, &RosaceModel::groupPetalChanged)
        , scope(&m, &RosaceModel::scopeChanged)
        , work(&m, &RosaceModel::workChanged)
        , scopeAction(&m, &RosaceModel::scopeActionChanged)
        , entrance(&m, &RosaceModel::animatedEntranceCountChanged)
    {
    }
    // Members are initialised in this order, which the constructor's list follows. A new signal
    // has to be added here, in that list and in total(), or a stray notification from it would go
    // unnoticed.
    QSignalSpy petals, highlighted, hovered, subRing, groupPetal, scope, work, scopeAction, entrance;

    // Comparing the sum before and after a write proves that no other property notified, which a
    // single spy cannot show.
    int total() const
    {
        return int(petals.count() + highlighted.count() + hovered.count() + subRing.count() +
                   groupPetal.count() + scope.count() + work.count() + scopeAction.count() +
                   entrance.count());
    }
};

// Records the choices the model announces.
struct Calls
{
    QList<int> chosen;
    QList<int> chosenSub;
    int openGroup = 0;
    int write = 0;
    int scopeAction = 0;

    // The lambdas hold `this` and the connections have no context object, so they last as long as
    // the model. The Calls object must stay at its address and be alive whenever the model emits,
    // and wiring it twice to one model would count everything double.
    void wire(RosaceModel& model)
    {
        QObject::connect(&model, &RosaceModel::petalChosen, [this](int i) { chosen.append(i); });
        QObject::connect(&model, &RosaceModel::subPetalChosen, [this](int i) { chosenSub.append(i); });
        QObject::connect(&model, &RosaceModel::groupOpenRequested, [this] { ++openGroup; });
        QObject::connect(&model, &RosaceModel::writeRequested, [this] { ++write; });
        QObject::connect(&model, &RosaceModel::scopeActionTriggered, [this] { ++scopeAction; });
    }
    // Looks at all five records, so a refused request is also shown not to have come out as a
    // different one.
    bool none() const
    {
        return chosen.isEmpty() && chosenSub.isEmpty() && openGroup == 0 && write == 0 && scopeAction == 0;
    }
};

SubRing ring(int parent, std::initializer_list<bool> enabled)
{
    QList<RosacePetal> choices;
    for (bool e : enabled)
        choices.append(petal(QStringLiteral("S%1").arg(choices.size()), e));
    return SubRing(parent, choices, QStringLiteral("Choisis un format"));
}

} // namespace

// Qt Test runs the private slots as tests. The exception here is moveHighlight_data(), which only
// supplies the rows for moveHighlight().
class RosetteModelTest : public QObject
{
    Q_OBJECT

private slots:
    void newModel()
    {
        RosaceModel model(petals({false, false, false}));
        QCOMPARE(model.petals().size(), 3);
        QVERIFY(model.scope().isEmpty());
        QVERIFY(!model.work());
        QVERIFY(!model.subRing());
        QVERIFY(!model.highlighted());
        QVERIFY(!model.hovered());
        QVERIFY(!model.groupPetal());
        QVERIFY(!model.scopeAction());
        QCOMPARE(model.animatedEntranceCount(), 0);
        QVERIFY(!model.focusedPetal());
    }

    void equalWritesDoNotNotify()
    {
        RosaceModel model(petals({true, false}));
        Spies spies(model);

        // Petal 1 is disabled, yet the write is stored and notified: the setter does not look at
        // the enabled state.
        model.setHighlighted(1);
        model.setHighlighted(1);
        QCOMPARE(spies.highlighted.count(), 1);
        model.setHovered(std::nullopt);
        QCOMPARE(spies.hovered.count(), 0);
        // A list equal by value to the current one is no change, even though it is handed over as
        // a new write.
        model.setPetals(model.petals());
        QCOMPARE(spies.petals.count(), 0);
        model.setGroupPetal(1);
        model.setGroupPetal(1);
        QCOMPARE(spies.groupPetal.count(), 1);
        // The two rings are built separately and compare equal by content, so only the first one
        // notifies.
        model.setSubRing(ring(1, {true}));
        model.setSubRing(ring(1, {true}));
        QCOMPARE(spies.subRing.count(), 1);
        model.setAnimatedEntranceCount(0);
        QCOMPARE(spies.entrance.count(), 0);
        model.setScope(QString());
        QCOMPARE(spies.scope.count(), 0);
        // Writing a scope also ends any work, but here there is none to end, so work stays silent
        // too.
        QCOMPARE(spies.work.count(), 0);
        model.setWorkValue(std::nullopt);
        QCOMPARE(spies.work.count(), 0);
        model.setWorkValue(Work::running());
        model.setWorkValue(Work::running());
        QCOMPARE(spies.work.count(), 1);
        // The count goes from 1 to 2 with the first reading, stays there for the equal one, and
        // reaches 3 when the progress moves from 1 to 2 of 3.
        model.setWorkValue(Work::reading(1, 3));
        model.setWorkValue(Work::reading(1, 3));
        model.setWorkValue(Work::reading(2, 3));
        QCOMPARE(spies.work.count(), 3);

        // A real change notifies once, and only that property's observers.
        const int before = spies.total();
        model.setHovered(0);
        QCOMPARE(spies.total(), before + 1);
        QCOMPARE(spies.hovered.count(), 1);
    }

    void scopeActionAndInPlaceChangesAlwaysNotify()
    {
        RosaceModel model(petals({false, false}));
        Spies spies(model);
        // The action is already unset, and these writes notify all the same. With the two equal
        // `retry` writes below, that makes four signals for four calls.
        model.setScopeAction(std::nullopt);
        model.setScopeAction(std::nullopt);
        const RosaceModel::ScopeAction retry{QStringLiteral("Réessayer"), false};
        model.setScopeAction(retry);
        model.setScopeAction(retry);
        QCOMPARE(spies.scopeAction.count(), 4);

        // Enabling a petal in place notifies, even with the value it already had.
        model.modifyPetal(1, [](RosacePetal& p) { p.isEnabled = true; });
        model.modifyPetal(1, [](RosacePetal& p) { p.isEnabled = true; });
        QCOMPARE(spies.petals.count(), 2);
        QVERIFY(model.petals()[1].isEnabled);
        // Index 5 is past the two petals: the call is ignored and sends no signal, so the count
        // stays at 2.
        model.modifyPetal(5, [](RosacePetal& p) { p.isEnabled = true; });
        QCOMPARE(spies.petals.count(), 2);

        // The ring's hover changed in place notifies each time; without a ring nothing happens.
        model.modifySubRing([](SubRing& r) { r.hovered = 0; });
        QCOMPARE(spies.subRing.count(), 0);
        model.setSubRing(ring(0, {true, true}));
        model.modifySubRing([](SubRing& r) { r.hovered = 1; });
        model.modifySubRing([](SubRing& r) { r.hovered = 1; });
        // One signal comes from setSubRing() and one from each of the two changes, although the
        // second leaves `hovered` at the 1 it already had.
        QCOMPARE(spies.subRing.count(), 3);
        QCOMPARE(model.subRing()->hovered, std::optional(1));
    }

    void choose()
    {
        RosaceModel model(petals({true, false, true}));
        Calls calls;
        calls.wire(model);
        // With three petals, 3 is the first index past the end and 1 is the disabled petal; -1 and
        // 100 lie further out. None of them may be announced.
        for (int index : {3, -1, 1, 100})
            model.choose(index);
        QVERIFY(calls.none());
        model.choose(0);
        QCOMPARE(calls.chosen, QList<int>{0});
        // A main petal can be chosen while a ring is open.
        model.setSubRing(ring(2, {true}));
        model.choose(2);
        QCOMPARE(calls.chosen, (QList<int>{0, 2}));
        QVERIFY(calls.chosenSub.isEmpty());
    }

    void chooseSub()
    {
        RosaceModel model(petals({true, true}));
        Calls calls;
        calls.wire(model);
        // Main petal 0 exists and is enabled, but without an open ring there is no choice 0 to
        // announce.
        model.chooseSub(0);
        QVERIFY(calls.none());
        model.setSubRing(ring(1, {true, false}));
        // In this ring of two, 1 is disabled, 2 is one past the end and -1 is below the range.
        for (int index : {1, 2, -1})
            model.chooseSub(index);
        QVERIFY(calls.none());
        model.chooseSub(0);
        QCOMPARE(calls.chosenSub, QList<int>{0});
        QVERIFY(calls.chosen.isEmpty());
    }

    // A receiver sees the model as it was, and the model changes nothing around the signal.
    void receiverSeesTheStateAtTheSignal()
    {
        RosaceModel model(petals({true, true}));
        // Done before the spies are attached, so that its own notification does not spoil the
        // total of 0 expected at the end.
        model.setHighlighted(1);
        Spies spies(model);
        std::optional<int> seen;
        connect(&model, &RosaceModel::petalChosen, this, [&](int) { seen = model.highlighted(); });
        // The receiver lives in the same thread and is called directly, so `seen` is filled by the
        // time choose() returns.
        model.choose(1);
        QCOMPARE(seen, std::optional(1));
        QCOMPARE(spies.total(), 0);
    }

    // The write control always speaks; the status line's button only while there is one.
    void writeAndScopeAction()
    {
        // The only petal is disabled, which shows that neither the write request nor the status
        // line's button depends on an enabled petal.
        RosaceModel model(petals({false}));
        Calls calls;
        calls.wire(model);
        model.triggerScopeAction();
        QVERIFY(calls.none());
        model.write();
        QCOMPARE(calls.write, 1);
        model.setScopeAction(RosaceModel::ScopeAction{QStringLiteral("Ouvrir les réglages"), false});
        model.triggerScopeAction();
        QCOMPARE(calls.scopeAction, 1);
        model.setScopeAction(std::nullopt);
        model.triggerScopeAction();
        QCOMPARE(calls.scopeAction, 1);
    }

    void openGroup()
    {
        RosaceModel model(petals({true, false, true}));
        Calls calls;
        calls.wire(model);
        model.openGroup();
        QCOMPARE(calls.openGroup, 0); // no group petal
        model.setGroupPetal(1);
        model.openGroup();
        QCOMPARE(calls.openGroup, 0); // disabled
        // The setter accepts an index that names no petal. The range is checked when the group is
        // opened, as is the enabled state.
        model.setGroupPetal(7);
        model.openGroup();
        QCOMPARE(calls.openGroup, 0); // out of range
        model.setGroupPetal(2);
        // The owner answers by opening the ring; a second call then does nothing.
        connect(&model, &RosaceModel::groupOpenRequested, this, [&] {
            // Runs inside the first openGroup(), so the ring is already set when the second call
            // comes, and that open ring is what makes the second call silent. The group petal
            // holds 2 at this point, which becomes the ring's parent.
            model.setSubRing(ring(*model.groupPetal(), {true, true}));
        });
        model.openGroup();
        model.openGroup();
        QCOMPARE(calls.openGroup, 1);
        QCOMPARE(model.subRing()->parent, 2);
    }

    // `expected` lists the highlight after each successive move, with the same step applied every
    // time. An empty `start` means no highlight, and the length of the list sets how many moves
    // are made.
    void moveHighlight_data()
    {
        QTest::addColumn<QList<bool>>("enabled");
        QTest::addColumn<std::optional<int>>("start");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<std::optional<int>>>("expected");
        using L = QList<std::optional<int>>;
        // Only 0, 2 and 3 can be reached. Forward from none that gives 0, 2, 3, then 0 again;
        // backward it gives 3, 2, 0, then 3.
        const QList<bool> mixed{true, false, true, true};
        QTest::newRow("forward from none, wrapping")
            << mixed << std::optional<int>() << 1 << L{0, 2, 3, 0, 2};
        QTest::newRow("backward from none") << mixed << std::optional<int>() << -1 << L{3, 2, 0, 3};
        // A highlight on a disabled petal counts as none: forward restarts at the first enabled
        // petal, 0, rather than going on to 2, and backward restarts at the last, 3, rather than
        // stepping to 0. An index out of range, such as 9, is treated the same way.
        QTest::newRow("forward from a disabled highlight") << mixed << std::optional(1) << 1 << L{0};
        QTest::newRow("backward from a disabled highlight") << mixed << std::optional(1) << -1 << L{3};
        QTest::newRow("from a stale index") << mixed << std::optional(9) << 1 << L{0};
        // Only a positive step starts from the first enabled petal; with nothing highlighted, 0
        // takes the same path as a negative step.
        QTest::newRow("a step of 0 from none goes to the last") << mixed << std::optional<int>() << 0 << L{3};
        QTest::newRow("one enabled petal stays")
            << QList<bool>{false, true} << std::optional(1) << 1 << L{1, 1};
        QTest::newRow("none enabled keeps none")
            << QList<bool>{false, false} << std::optional<int>() << 1 << L{std::nullopt};
        // With no enabled petal there is nowhere to go, so the highlight is left at 1 instead of
        // being cleared, even though petal 1 is disabled.
        QTest::newRow("none enabled keeps a highlight")
            << QList<bool>{false, false} << std::optional(1) << -1 << L{1};
    }

    // Each row is played twice, first on the main petals and then on the choices of an open ring,
    // because both must follow the same rules of movement.
    void moveHighlight()
    {
        QFETCH(QList<bool>, enabled);
        QFETCH(std::optional<int>, start);
        QFETCH(int, step);
        QFETCH(QList<std::optional<int>>, expected);

        // On the main ring.
        QList<RosacePetal> list;
        for (bool e : enabled)
            list.append(petal(QStringLiteral("P"), e));
        RosaceModel model(list);
        model.setHighlighted(start);
        // A fixed hover, set so that the check after the loop can show that moves by step leave it
        // alone.
        model.setHovered(0);
        for (const std::optional<int>& next : expected) {
            model.moveHighlight(step);
            QCOMPARE(model.highlighted(), next);
        }
        QCOMPARE(model.hovered(), std::optional(0)); // the hover is never touched

        // The same over an open ring, with the main ring left alone.
        RosaceModel ringModel(petals({true, true}));
        // Both main petals are enabled, so this highlight would be free to move. It must stay at 1
        // because the open ring takes the steps.
        ringModel.setHighlighted(1);
        SubRing r(0, list, QStringLiteral("prompt"));
        // Highlight and hover belong to the SubRing value, so they are filled in before it is
        // handed to the model and arrive with it.
        r.highlighted = start;
        r.hovered = 0;
        ringModel.setSubRing(r);
        for (const std::optional<int>& next : expected) {
            ringModel.moveHighlight(step);
            QCOMPARE(ringModel.subRing()->highlighted, next);
        }
        QCOMPARE(ringModel.subRing()->hovered, std::optional(0));
        QCOMPARE(ringModel.highlighted(), std::optional(1));
    }

    void moveHighlightNotifiesOnlyOnChange()
    {
        RosaceModel model(petals({false, true}));
        model.setSubRing(ring(1, {false, true}));
        Spies spies(model);
        // The ring starts without a highlight, so the step lands on choice 1, skipping the
        // disabled choice 0. The spies came after setSubRing(), so this move is the first signal
        // they count.
        model.moveHighlight(1);
        QCOMPARE(spies.subRing.count(), 1);
        model.moveHighlight(1); // the only enabled choice: stays, and the ring is unchanged
        QCOMPARE(spies.subRing.count(), 1);
        QCOMPARE(spies.highlighted.count(), 0);
    }

    void workAndScope()
    {
        RosaceModel model;
        Spies spies(model);
        // setWork() writes two properties, the status text derived from the counts and the work
        // itself, and each notifies once.
        model.setWork(Work::reading(2, 5));
        QCOMPARE(model.scope(), Wording::readingContent(2, 5));
        QCOMPARE(model.scope(), QStringLiteral("Lecture du contenu, 2 sur 5"));
        QCOMPARE(model.work(), std::optional(Work::reading(2, 5)));
        QCOMPARE(spies.scope.count(), 1);
        QCOMPARE(spies.work.count(), 1);

        // The same scope text again still ends the work.
        model.setScope(model.scope());
        QVERIFY(!model.work());
        QCOMPARE(spies.scope.count(), 1);
        // The second work signal is the work being cleared. The scope count stays at 1 because the
        // text did not change, so the end of the work cannot depend on a change of text.
        QCOMPARE(spies.work.count(), 2);

        model.setWork(Work::running());
        QCOMPARE(model.scope(), QStringLiteral("Analyse de la sélection…"));
        QCOMPARE(model.work(), std::optional(Work::running()));
        model.setScope(QStringLiteral("3 éléments"));
        QVERIFY(!model.work());
        QCOMPARE(model.scope(), QStringLiteral("3 éléments"));

        // Counting up: each step writes a new text and a new work.
        model.setWork(Work::reading(0, 2));
        // A scope write from outside ends the work, but the text that setWork() writes must not:
        // the new reading has to be in place once the call returns.
        model.setWork(Work::reading(1, 2));
        QCOMPARE(model.work(), std::optional(Work::reading(1, 2)));
        QCOMPARE(model.scope(), QStringLiteral("Lecture du contenu, 1 sur 2"));

        // Equality of work: the case, and both counts for reading.
        QVERIFY(Work::reading(1, 2) != Work::reading(1, 3));
        QVERIFY(Work::reading(1, 2) != Work::running());
        // The counts 4 and 5 have no meaning for running work and are ignored in the comparison.
        // Otherwise two running states could differ and notify for nothing.
        QVERIFY((Work{Work::Kind::running, 4, 5}) == Work::running());
    }

    // The count serves as a trigger: each animated replay raises it by one, so observers are told
    // again even when the same request is repeated. Asking for no animation leaves it untouched
    // and silent.
    void replayEntrance()
    {
        RosaceModel model;
        Spies spies(model);
        model.replayEntrance(false);
        QCOMPARE(model.animatedEntranceCount(), 0);
        QCOMPARE(spies.entrance.count(), 0);
        model.replayEntrance(true);
        QCOMPARE(model.animatedEntranceCount(), 1);
        model.replayEntrance(true);
        QCOMPARE(model.animatedEntranceCount(), 2);
        QCOMPARE(spies.entrance.count(), 2);
    }

    void focusedPetal()
    {
        RosaceModel model(petals({true, false, true}));
        QVERIFY(!model.focusedPetal());
        // Petal 1 is disabled but still comes back as the focused one: being focused does not
        // require being enabled.
        model.setHovered(1);
        QCOMPARE(model.focusedPetal()->label, QStringLiteral("P1"));
        model.setHighlighted(2);
        QCOMPARE(model.focusedPetal()->label, QStringLiteral("P2"));
        model.setHighlighted(5); // a set highlight that names no petal is not replaced by the hover
        QVERIFY(!model.focusedPetal());
        model.setHighlighted(std::nullopt);
        // An index below the range is stored as given and simply yields no petal.
        model.setHovered(-1);
        QVERIFY(!model.focusedPetal());

        // With a ring: its highlighted choice first, then its hovered one.
        RosacePetal group =
            petal(QStringLiteral("Convertir"), true, QStringLiteral("arrow.triangle.2.circlepath"));
        group.color = PetalColor::violet;
        group.emoji = QStringLiteral("🔁");
        model.setPetals({petal(QStringLiteral("P0"), true), group});
        // This main hover stays set for the rest of the test, and none of the results below may be
        // petal 0: an open ring takes precedence over it.
        model.setHovered(0);
        SubRing r = ring(1, {true, false});
        // Choice 1 is disabled and choice 0 is enabled and hovered, yet the highlighted one wins.
        // Clearing the highlight then lets the hover through.
        r.highlighted = 1;
        r.hovered = 0;
        model.setSubRing(r);
        QCOMPARE(model.focusedPetal(), r.petals[1]);
        model.modifySubRing([](SubRing& s) { s.highlighted.reset(); });
        QCOMPARE(model.focusedPetal(), r.petals[0]);

        // Neither set: a stand-in for the group petal with the prompt as its detail.
        model.modifySubRing([](SubRing& s) { s.hovered.reset(); });
        RosacePetal expected;
        expected.label = QStringLiteral("Convertir");
        expected.symbol = QStringLiteral("arrow.triangle.2.circlepath");
        expected.detail = QStringLiteral("Choisis un format");
        expected.unavailableReason = RosacePetal::defaultUnavailableReason();
        expected.isEnabled = true;
        QCOMPARE(model.focusedPetal(), std::optional(expected));
        QCOMPARE(RosacePetal::defaultUnavailableReason(), QStringLiteral("Rien à proposer ici"));

        // A highlight out of the ring's range falls back to the stand-in as well.
        model.modifySubRing([](SubRing& s) {
            s.highlighted = 4;
            s.hovered = 0;
        });
        // Choice 0 is hovered and valid, but a highlight that is set blocks it, even when it
        // points past the two choices, just as on the main ring.
        QCOMPARE(model.focusedPetal(), std::optional(expected));

        // A parent that names no main petal gives none.
        model.setSubRing(ring(6, {true}));
        QVERIFY(!model.focusedPetal());
    }

    void petalFromLayoutItem()
    {
        PetalLayout layout = PetalLayout::defaultLayout();
        const PetalItem byDate = PetalItem::action(PetalAction::byDate);
        const PetalItem rename = PetalItem::action(PetalAction::rename);
        const PetalItem cleanUp = PetalItem::action(PetalAction::cleanUp);
        // byType is left out of these changes on purpose, so that it can serve as the unmodified
        // case below.
        layout.setIcon(PetalIcon::symbol(QStringLiteral("star")), byDate);
        layout.setIcon(PetalIcon::emoji(QStringLiteral("🧹")), cleanUp);
        layout.setColor(PetalColor::orange, rename);

        // No icon, no colour: the item's own symbol and texts, the layout's reason.
        const RosacePetal plain =
            RosacePetal::fromItem(PetalItem::action(PetalAction::byType), layout, false);
        QCOMPARE(plain.label, title(PetalAction::byType));
        QCOMPARE(plain.symbol, symbol(PetalAction::byType));
        QCOMPARE(plain.emoji, std::nullopt);
        QCOMPARE(plain.color, std::nullopt);
        QCOMPARE(plain.detail, std::optional(subtitle(PetalAction::byType)));
        QCOMPARE(plain.unavailableReason, RosacePetal::defaultUnavailableReason());
        QVERIFY(!plain.isEnabled);

        // A symbol icon replaces the item's own symbol, unlike an emoji, which is kept in its own
        // field.
        QCOMPARE(RosacePetal::fromItem(byDate, layout, true).symbol, QStringLiteral("star"));
        // An emoji keeps the item's default symbol beside it.
        const RosacePetal emoji = RosacePetal::fromItem(cleanUp, layout, true);
        QCOMPARE(emoji.emoji, std::optional<QString>(QStringLiteral("🧹")));
        QCOMPARE(emoji.symbol, symbol(PetalAction::cleanUp));
        const RosacePetal coloured =
            RosacePetal::fromItem(rename, layout, true, QStringLiteral("Aucun nom à lire"));
        QCOMPARE(coloured.color, std::optional(PetalColor::orange));
        QCOMPARE(coloured.unavailableReason, QStringLiteral("Aucun nom à lire"));
        QVERIFY(coloured.isEnabled);
        // An action of a later version is always greyed with its own reason, whatever it is given.
        for (PetalAction later : {PetalAction::bySubject, PetalAction::usual}) {
            // The item is passed as enabled and with an explicit reason, and both must be
            // overridden.
            const PetalItem item = PetalItem::action(later);
            const RosacePetal greyed =
                RosacePetal::fromItem(item, layout, true, RosacePetal::defaultUnavailableReason());
            QVERIFY(!greyed.isEnabled);
            QCOMPARE(greyed.unavailableReason, QStringLiteral("Arrive après la V1"));
        }

        // A custom action: its name, "folder", its destination as detail; a vanished folder is its reason.
        test::TempTree tree;
        CustomAction invoices;
        // The id is the only link between the layout item and the action, so the action is saved
        // in the layout under it before a petal is built from that item.
        invoices.id = QUuid::createUuid();
        invoices.name = QStringLiteral("Factures");
        invoices.destination = tree.folder(QStringLiteral("Compta"));
        layout.saveCustomAction(invoices, std::nullopt);
        const PetalItem custom = PetalItem::custom(invoices.id);
        const RosacePetal mine = RosacePetal::fromItem(custom, layout, true);
        QCOMPARE(mine.label, QStringLiteral("Factures"));
        QCOMPARE(mine.symbol, QStringLiteral("folder"));
        QCOMPARE(mine.detail, layout.detail(custom));
        QVERIFY(mine.detail->contains(QStringLiteral("Compta")));
        QCOMPARE(mine.unavailableReason, RosacePetal::defaultUnavailableReason());
        // The layout is not written to again. The same item, turned into a petal once the folder
        // is gone, must now carry the layout's own reason instead of the default seen just above.
        QVERIFY(QDir(tree.path(QStringLiteral("Compta"))).removeRecursively());
        QCOMPARE(RosacePetal::fromItem(custom, layout, false).unavailableReason,
                 layout.unavailableReason(custom));
        QVERIFY(RosacePetal::fromItem(custom, layout, false).unavailableReason !=
                RosacePetal::defaultUnavailableReason());
    }

    void propertiesThroughTheMetaObject()
    {
        RosaceModel model(petals({true}));
        QSignalSpy highlighted(&model, &RosaceModel::highlightedChanged);
        // setProperty() returns true only if the property is declared and the value fits its type,
        // which is why the QVariant holds a std::optional<int> and not a plain int. The second,
        // equal write also succeeds but does not notify, so the property goes through the same
        // comparison as the setter.
        QVERIFY(model.setProperty("highlighted", QVariant::fromValue(std::optional(0))));
        QVERIFY(model.setProperty("highlighted", QVariant::fromValue(std::optional(0))));
        QCOMPARE(highlighted.count(), 1);
        QCOMPARE(model.property("scope").toString(), QString());
        QCOMPARE(model.property("petals").value<QList<RosacePetal>>(), model.petals());
    }
};

// Creates a QCoreApplication only, so the tests run without a display. A test that needs a widget
// cannot be added here, since widgets require a QApplication.
QTEST_GUILESS_MAIN(RosetteModelTest)
#include "tst_rosette_model.moc"
