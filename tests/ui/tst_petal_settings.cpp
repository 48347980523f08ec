/*
 * Clicks through the petal settings panel and compares its texts, marks and buttons with the
 * layout that comes out. A click reaches Owner through the change rule, which hands over a new
 * layout; Owner records it and gives it back to the panel, so a test can check both the data and
 * the refreshed widgets. The fake appearance is installed before the first panel is built and is
 * shared by the tests, as is the temporary tree that supplies destination folders.
 */
#include "FakeAppearance.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/actions/ActionDetail.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalSettings.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Tokens.h"

#include <QLabel>
#include <QtTest>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;
using quorvane::test::TempTree;

namespace {

const PetalItem byDate = PetalItem::action(PetalAction::byDate);
const PetalItem byType = PetalItem::action(PetalAction::byType);

} // namespace

// An owner like the editor's row: it keeps the layout, applies each edit under the change rule and
// hands the new layout back to the panel.
class Owner
{
public:
    // The callbacks capture this, so an Owner has to stay where it was built: after a move they
    // would still write to the old object.
    explicit Owner(const PetalLayout& layout, const PetalItem& item)
        : current(layout)
    {
        panel = std::make_unique<PetalSettings>(
            item, layout,
            PetalSettings::changeRule([this] { return current; },
                                      [this](const PetalLayout& l) {
                                          // Stored before the panel is refreshed, so the rule
                                          // already answers with the new layout if it is asked
                                          // during setLayout.
                                          current = l;
                                          // One entry per change handed over, so the size tells a
                                          // click that changed something from one that did not.
                                          reported.append(l);
                                          panel->setLayout(l);
                                      }),
            [this] { events.append(QStringLiteral("edit")); },
            [this] { events.append(QStringLiteral("close")); });
    }

    PetalLayout current;
    QList<PetalLayout> reported;
    QStringList events;
    // Declared last and so destroyed first, while the members its callbacks write to still exist.
    std::unique_ptr<PetalSettings> panel;
};

class PetalSettingsTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    TempTree m_tree;

    // The built-in layout with a custom action on its last petal.
    PetalLayout withCustom(CustomAction* made = nullptr)
    {
        PetalLayout layout = PetalLayout::defaultLayout();
        // The id is new on each call, so a test that needs the matching petal has to take the
        // action through made.
        CustomAction action{QUuid::createUuid(),
                            QStringLiteral("Factures"),
                            {},
                            m_tree.folder(QStringLiteral("Factures")),
                            false};
        layout.saveCustomAction(action, std::nullopt);
        if (made)
            *made = action;
        // Six default petals and this one make seven.
        return layout;
    }

private slots:
    // QtTest runs this before the other slots and skips them if it fails, so no panel is built
    // without the fake appearance and the font.
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    // Runs after the last test and takes the pointer back before m_appearance is destroyed with
    // the test object.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    void builtInAction()
    {
        Owner owner(PetalLayout::defaultLayout(), byDate);
        PetalSettings& panel = *owner.panel;
        QCOMPARE(panel.title()->text(), QStringLiteral("Par date"));
        QCOMPARE(panel.detail()->text(), QStringLiteral("Un dossier par mois"));
        // Null, not disabled: a built-in action can leave the rosette but has nothing to edit or
        // delete. twoPetals may use both buttons unchecked because its petal is custom.
        QCOMPARE(panel.editButton(), nullptr);
        QCOMPARE(panel.deleteButton(), nullptr);
        QVERIFY(panel.removeButton()->isEnabled());
        QCOMPARE(panel.picker()->heading()->text(), QStringLiteral("Icône"));
        QCOMPARE(panel.picker()->swatches().size(), 9);

        // The place row: byDate is petal 2; the current number changes nothing.
        const auto& places = panel.placeButtons();
        // The list counts from 0 and the petals from 1, so petal 2 is at(1).
        QCOMPARE(places.size(), 6);
        QVERIFY(places.at(1)->isSelected);
        QCOMPARE(places.at(1)->toolTip(), QString());
        QCOMPARE(places.at(0)->toolTip(), QStringLiteral("Pétale 1, à la place de Par catégorie"));
        QCOMPARE(places.at(0)->accessibleName(), QStringLiteral("Pétale 1"));
        QCOMPARE(places.at(0)->accessibleValue, QStringLiteral("Par catégorie"));
        places.at(1)->click();
        QVERIFY(owner.reported.isEmpty());
        // Another number exchanges the two petals and moves the mark.
        places.at(0)->click();
        QCOMPARE(owner.reported.size(), 1);
        QCOMPARE(owner.current.items.mid(0, 2), (QList<PetalItem>{byDate, byType}));
        // The mark moves because Owner hands the exchanged layout back through setLayout.
        QVERIFY(panel.placeButtons().at(0)->isSelected);
        QVERIFY(!panel.placeButtons().at(1)->isSelected);
    }

    // The header's second line is the tile's: a built-in action's subtitle (also for one not
    // offered yet), where a custom action puts its files, in the danger colour and with the path
    // when that folder is gone, nothing for a custom petal whose action is gone.
    void headerDetail_data()
    {
        // The petal column is a key that the test turns into an item and a layout. The expected
        // column is the start of the text, since a custom destination depends on where the
        // temporary tree lies.
        QTest::addColumn<QString>("petal");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("danger");
        QTest::newRow("built-in") << "byDate"
                                  << "Un dossier par mois" << false;
        QTest::newRow("not offered yet") << "bySubject"
                                         << "Après la V1 : son pétale reste grisé" << false;
        QTest::newRow("custom") << "custom"
                                << "→ " << false;
        QTest::newRow("folder gone") << "folder gone"
                                     << "Dossier introuvable : " << true;
        QTest::newRow("action gone") << "action gone"
                                     << "" << false;
    }
    void headerDetail()
    {
        QFETCH(QString, petal);
        QFETCH(QString, expected);
        QFETCH(bool, danger);
        CustomAction action;
        PetalLayout layout = withCustom(&action);
        // The custom petal is the starting point. The two built-in rows replace the item, while
        // the two "gone" rows keep it and damage the layout under it.
        PetalItem item = PetalItem::custom(action.id);
        if (petal == QLatin1String("byDate") || petal == QLatin1String("bySubject")) {
            item = PetalItem::action(petal == QLatin1String("byDate") ? PetalAction::byDate
                                                                      : PetalAction::bySubject);
        } else if (petal == QLatin1String("folder gone")) {
            // Nothing here creates Parti, so the destination names a folder that does not exist,
            // and the last check looks for that word in the text.
            layout.customActions.first().destination = m_tree.path(QStringLiteral("Parti/Factures"));
        } else if (petal == QLatin1String("action gone")) {
            layout.customActions.clear();
        }
        Owner owner(layout, item);
        const QLabel& detail = *owner.panel->detail();
        QCOMPARE(detail.text(), ActionDetail::content(item, layout).text);
        // Any text starts with the empty string, so a row expecting nothing needs the separate
        // isEmpty check.
        QVERIFY2(expected.isEmpty() ? detail.text().isEmpty() : detail.text().startsWith(expected),
                 qPrintable(detail.text()));
        // isHidden reports the label's own state, which works although the panel is not shown
        // here; isVisible would be false in all rows.
        QCOMPARE(detail.isHidden(), expected.isEmpty());
        QCOMPARE(ActionDetail::content(item, layout).isDanger, danger);
        QCOMPARE(detail.palette().color(QPalette::WindowText),
                 (danger ? Tokens::textDanger : Tokens::textSecondary).color());
        if (danger)
            QVERIFY2(detail.text().contains(QStringLiteral("Parti")), qPrintable(detail.text()));
        else if (petal == QLatin1String("custom"))
            QVERIFY2(detail.text().contains(QStringLiteral("Factures")), qPrintable(detail.text()));
    }

    void iconAndColor()
    {
        Owner owner(PetalLayout::defaultLayout(), byDate);
        IconPicker& picker = *owner.panel->picker();
        QVERIFY(picker.symbolButton(QStringLiteral("calendar"))->isSelected);
        picker.symbolButton(QStringLiteral("doc.text"))->click();
        QCOMPARE(owner.current.icons.value(byDate), PetalIcon::symbol(QStringLiteral("doc.text")));
        QVERIFY(picker.symbolButton(QStringLiteral("doc.text"))->isSelected);
        // The item's default symbol removes the stored icon instead of storing it.
        picker.symbolButton(QStringLiteral("calendar"))->click();
        QVERIFY(!owner.current.icons.contains(byDate));
        // One report for doc.text and one for the return to calendar. Pink makes it three below,
        // and the repeated click leaves it there.
        QCOMPARE(owner.reported.size(), 2);

        picker.swatches().at(4)->click(); // pink
        QCOMPARE(owner.current.color(byDate), PetalColor::pink);
        QVERIFY(picker.swatches().at(4)->isSelected);
        picker.swatches().at(4)->click(); // the same colour again: nothing to report
        QCOMPARE(owner.reported.size(), 3);
        // The first swatch takes the colour away, so color() has no value afterwards.
        picker.swatches().first()->click();
        QCOMPARE(owner.current.color(byDate), std::nullopt);
    }

    void twoPetals()
    {
        CustomAction action;
        PetalLayout layout = withCustom(&action);
        const PetalItem custom = PetalItem::custom(action.id);
        // Two petals are the fewest a layout may hold, so removing and deleting are disabled while
        // editing and exchanging still work.
        layout.items = {byType, custom};
        Owner owner(layout, custom);
        PetalSettings& panel = *owner.panel;
        QVERIFY(panel.editButton()->isEnabled());
        QVERIFY(!panel.deleteButton()->isEnabled());
        QVERIFY(!panel.removeButton()->isEnabled());
        QCOMPARE(panel.placeButtons().size(), 2);
        panel.placeButtons().at(0)->click();
        QCOMPARE(owner.current.items, (QList<PetalItem>{custom, byType}));
        panel.editButton()->click();
        QCOMPARE(owner.events, QStringList{QStringLiteral("edit")});
    }

    void removeAndDelete()
    {
        CustomAction action;
        const PetalLayout layout = withCustom(&action);
        const PetalItem custom = PetalItem::custom(action.id);
        {
            // Both halves start from the same constant layout with an Owner of their own, so the
            // removal here does not affect the deletion below.
            Owner owner(layout, custom);
            owner.panel->removeButton()->click();
            QCOMPARE(owner.events, QStringList{QStringLiteral("close")});
            QVERIFY(!owner.current.items.contains(custom));
            QVERIFY(owner.current.customAction(action.id)); // the action stays, off the rosette
        }
        Owner owner(layout, custom);
        owner.panel->deleteButton()->click();
        QCOMPARE(owner.events, QStringList{QStringLiteral("close")});
        QVERIFY(!owner.current.items.contains(custom));
        // Deleting goes further than removing: the petal leaves the rosette and the action itself
        // leaves the layout.
        QCOMPARE(owner.current.customAction(action.id), std::nullopt);
    }

    void offTheRosette()
    {
        Owner owner(PetalLayout::defaultLayout(), PetalItem::action(PetalAction::extensions));
        QVERIFY(owner.panel->placeSection()->isHidden());
        QVERIFY(owner.panel->placeButtons().isEmpty());
    }

    // Eight 32-px numbers, 4 px apart, fit the panel's 288 px of content.
    void eightPetals()
    {
        PetalLayout layout = PetalLayout::defaultLayout();
        layout.add(PetalItem::action(PetalAction::extensions));
        CustomAction action{
            QUuid::createUuid(), QStringLiteral("Factures"), {}, m_tree.folder(QStringLiteral("F")), false};
        layout.saveCustomAction(action, PetalIcon::emoji(QStringLiteral("🧾")));
        // Six default petals, extensions and the custom action make eight, the most a layout may
        // hold.
        QCOMPARE(layout.items.size(), 8);
        Owner owner(layout, PetalItem::custom(action.id));
        owner.panel->show();
        // The buttons get their final geometry once the window is laid out and shown, so the
        // measurements have to wait for it.
        QVERIFY(QTest::qWaitForWindowExposed(owner.panel.get()));
        const auto& places = owner.panel->placeButtons();
        QCOMPARE(places.size(), 8);
        // 8 × 32 + 7 × 4 = 284. QRect::right() is left + width - 1, hence the + 1.
        QCOMPARE(places.last()->geometry().right() - places.first()->geometry().left() + 1, 284);
        // x = 31 is the last pixel column of a 32-px button; it has to end before the 16-px margin
        // on the right.
        QVERIFY(places.last()->mapTo(owner.panel.get(), QPoint(31, 0)).x() < owner.panel->width() - 16);
    }

    void pictures_data() { test::addSchemeRows(); }
    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        m_appearance.setScheme(scheme);
        CustomAction action;
        PetalLayout layout = withCustom(&action);
        layout.setColor(PetalColor::green, PetalItem::custom(action.id));
        Owner owner(layout, PetalItem::custom(action.id));
        owner.panel->adjustSize();
        const QString name = test::schemeName(scheme);
        // The picture is written for a person to look at; the test itself checks that it could be
        // saved.
        QVERIFY(test::render(owner.panel.get())
                    .save(test::outputPath(QStringLiteral("petal-settings-%1.png").arg(name))));
        // The appearance is shared by the whole test object, so the dark scheme must not carry
        // over.
        m_appearance.setScheme(ColorScheme::light);
    }
};

// Widgets need an application object, which this main creates before the slots run.
QTEST_MAIN(PetalSettingsTest)
#include "tst_petal_settings.moc"
