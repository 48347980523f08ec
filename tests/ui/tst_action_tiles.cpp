/*
 * Drives the action tiles and the add cards as an editor would, by clicks, keys, menus and the
 * accessibility interface, and compares the texts, petal numbers and layouts that result. A small
 * owner object holds the layout and the selection. A tile or card hands it a changed layout
 * through a callback; the owner stores and records it, then passes it back to its tiles and cards,
 * so one action can be checked on all sides. Selecting a tile takes a similar path and ends with
 * that tile presenting its settings. Expected texts are in French, so a test that switches the
 * language has to restore it.
 */
#include "FakeAppearance.h"
#include "FakeWindowTranslucency.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/actions/ActionDetail.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionTile.h"
#include "ui/actions/AddCard.h"
#include "ui/actions/AddableItemCard.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalBadge.h"
#include "ui/actions/PetalKey.h"
#include "ui/actions/ReplacePetalList.h"
#include "ui/actions/ReplacePetalRow.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/WindowFit.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QtTest>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;
using quorvane::test::TempTree;

namespace {

// In the built-in layout byType is petal 1, byDate petal 2 and duplicates petal 5. bySubject and
// extensions are not on it, so tests can add them as a seventh petal or later.
const PetalItem byType = PetalItem::action(PetalAction::byType);
const PetalItem byDate = PetalItem::action(PetalAction::byDate);
const PetalItem bySubject = PetalItem::action(PetalAction::bySubject);
const PetalItem duplicates = PetalItem::action(PetalAction::duplicates);
const PetalItem extensions = PetalItem::action(PetalAction::extensions);

// Turns a menu into a flat list of texts, a separator as a dash and a disabled entry with " (off)"
// added. One comparison then covers the order, the grouping and the enabled state.
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("—")
                                        : action->text() + (action->isEnabled() ? "" : " (off)"));
    return texts;
}

// Matches the plain text exactly, without the " (off)" mark that entries() adds, so a disabled
// entry is found too. Returns null when no entry has that text; the tests that trigger the result
// directly rely on a match.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

// An owner like the editor: it keeps the layout and the selection, hands every new layout back to
// its tiles and cards, and counts what reached it.
class Editor
{
public:
    // The page gets its box layout here because tile() and card() add their widgets to
    // page.layout().
    explicit Editor(const PetalLayout& layout)
        : current(layout)
    {
        page.resize(420, 600);
        new QVBoxLayout(&page);
    }

    // Adds a tile for this item, built from the layout held at this moment. Its callbacks capture
    // this editor by address, so the editor has to stay where it is while the tiles live. A layout
    // that must differ from the start is therefore put into current before this call.
    ActionTile* tile(const PetalItem& item)
    {
        auto* tile = new ActionTile(
            item, current, [this](const PetalLayout& l) { publish(l); },
            {[this] { return selected; },
             [this](const std::optional<PetalItem>& item) {
                 // Stored before the tiles are told: selectionChanged() carries no value, so a
                 // tile can only learn the new selection through the getter above. All the tiles
                 // are told, so that the one losing the selection closes its settings.
                 selected = item;
                 for (ActionTile* t : std::as_const(tiles))
                     t->selectionChanged();
             }},
            forms, &page);
        page.layout()->addWidget(tile);
        tiles.append(tile);
        return tile;
    }

    // Like tile(), but a card takes no part in the selection and gets only the layout callback and
    // the form services.
    AddableItemCard* card(const PetalItem& item)
    {
        auto* card = new AddableItemCard(
            item, current, [this](const PetalLayout& l) { publish(l); }, forms, &page);
        page.layout()->addWidget(card);
        cards.append(card);
        return card;
    }

    // The one way a new layout reaches the widgets. Tests also call it directly, and such a call
    // counts in reported like one from a tile or card.
    void publish(const PetalLayout& layout)
    {
        // A failed QVERIFY returns from this function only: the test is marked as failed, but the
        // layout is neither stored nor recorded, and the calling test runs on.
        QVERIFY(PetalLayout::petalCountRange.contains(layout.items.size()));
        current = layout;
        reported.append(layout);
        // The new layout goes to the widget that reported it as well, so its own key cap, title
        // and badge follow. as_const keeps the loop from detaching the shared list.
        for (ActionTile* t : std::as_const(tiles))
            t->setLayout(layout);
        for (AddableItemCard* c : std::as_const(cards))
            c->setLayout(layout);
    }

    // Parent of the tiles and cards, which are deleted with it; the two lists below hold plain
    // pointers and own nothing.
    QWidget page;
    PetalLayout current;
    // Empty when no tile is selected.
    std::optional<PetalItem> selected;
    // The published layouts in order. Its size tells whether a step reported once or not at all,
    // which current alone cannot show.
    QList<PetalLayout> reported;
    QList<ActionTile*> tiles;
    QList<AddableItemCard*> cards;
    // Passed to each tile and card when it is made, so a test replaces a service here before it
    // calls tile() or card().
    ActionFormServices forms;
};

// Each private slot is a test of its own, and a slot ending in _data supplies the rows for the
// test of the same name. Tests build their own Editor and share only the appearance and the folder
// tree.
class ActionTilesTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    // folder() gives a destination that the tiles find. path() gives one they report as missing,
    // unless the action is allowed to create it.
    TempTree m_tree;

    // Each call makes a new id, so two actions with the same name are still different petals. Keep
    // the returned action when its item is needed later, since PetalItem::custom() has to be given
    // the same id.
    CustomAction action(const QString& name, const QString& folder, bool createsDestination = false)
    {
        return {QUuid::createUuid(), name, {}, folder, createsDestination};
    }

    // The built-in layout and a custom action "Factures" on its last petal (seven petals).
    PetalLayout withInvoices()
    {
        PetalLayout layout = PetalLayout::defaultLayout();
        // Saving a new action also puts it on the next petal while there is room: six built-in
        // petals become seven, and the action is items.last(). On a full rosette of eight it is
        // saved without a petal.
        layout.saveCustomAction(action(QStringLiteral("Factures"), m_tree.folder(QStringLiteral("Factures"))),
                                std::nullopt);
        return layout;
    }

private slots:
    void initTestCase()
    {
        // Screen, appearance and font are settled before any widget is built. A failure here makes
        // Qt Test skip the tests, whose geometry and pictures depend on this setup.
        QVERIFY(test::useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    // Uninstalled while m_appearance still exists, so that no pointer to it outlives the test
    // object.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    // ---- What a tile shows -----------------------------------------------------------------------

    void tileShowsItsPetal_data()
    {
        // "kind" selects how the test builds the layout and the item; the other columns are what
        // the tile must then show. "detail" need only be a part of the text shown, because a
        // missing folder's line goes on after the words given here.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("danger");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<int>("number"); // 0: not on the rosette
        QTest::newRow("built-in") << "byDate"
                                  << "Par date"
                                  << "Un dossier par mois" << false << 1.0 << 2;
        // The item is added to the six built-in petals, hence number 7; it has its place but its
        // badge is dimmed.
        QTest::newRow("not available yet")
            << "bySubject"
            << "Par sujet" << subtitle(PetalAction::bySubject) << false << 0.4 << 7;
        QTest::newRow("custom") << "custom"
                                << "Factures"
                                << "" << false << 1.0 << 7;
        // The folder does not exist here either, but the action creates its destination, so the
        // tile gives a note in place of a warning and keeps full opacity.
        QTest::newRow("folder made at the first tidy") << "created"
                                                       << "Plus tard"
                                                       << "· créé au premier rangement" << false << 1.0 << 7;
        QTest::newRow("folder gone") << "gone"
                                     << "Perdu"
                                     << "Dossier introuvable : " << true << 0.4 << 7;
        // The tile's item has an id that no action in the layout carries, so it has no petal and
        // no number.
        QTest::newRow("action deleted") << "deleted"
                                        << "Action supprimée"
                                        << "" << false << 0.4 << 0;
    }

    void tileShowsItsPetal()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(bool, danger);
        QFETCH(double, opacity);
        QFETCH(int, number);
        PetalLayout layout = PetalLayout::defaultLayout();
        PetalItem item = byDate;
        if (kind == "bySubject") {
            item = bySubject;
            layout.add(item);
        } else if (kind != "byDate") {
            // "gone" and "deleted" both fall through to the last choice, a missing folder and the
            // name "Perdu". Only "created" may create its destination.
            const QString folder = kind == "custom"    ? m_tree.folder("Factures")
                                   : kind == "created" ? m_tree.path("Plus tard")
                                                       : m_tree.path("nulle part/Perdu");
            const CustomAction made = action(kind == "custom"    ? "Factures"
                                             : kind == "created" ? "Plus tard"
                                                                 : "Perdu",
                                             folder, kind == "created");
            layout.saveCustomAction(made, std::nullopt);
            item = PetalItem::custom(made.id);
            // The layout keeps the action just saved, but the tile is asked for another id. It has
            // to fall back to its own title for a deleted action, not to "Perdu".
            if (kind == "deleted")
                item = PetalItem::custom(QUuid::createUuid());
        }
        Editor editor(layout);
        ActionTile* tile = editor.tile(item);
        QCOMPARE(tile->title()->text(), title);
        // An empty expected detail is contained in any text, so the deleted row has its emptiness
        // checked separately below.
        QVERIFY2(tile->detail()->text().contains(detail), qPrintable(tile->detail()->text()));
        // An empty detail line must be hidden and not just blank. isVisibleTo() answers for the
        // tile alone, so the page need not be shown.
        QCOMPARE(tile->detail()->isVisibleTo(tile), !tile->detail()->text().isEmpty());
        if (kind == "deleted")
            QVERIFY(tile->detail()->text().isEmpty());
        QCOMPARE(tile->detail()->isDanger(), danger);
        QCOMPARE(tile->badge()->look().opacity, opacity);
        QCOMPARE(tile->key()->isVisibleTo(tile), number > 0);
        if (number > 0) {
            QCOMPARE(tile->key()->keys(), QString::number(number));
            QCOMPARE(tile->accessibleName(), title);
        }
        // A deleted action's menu has no entries of a custom action.
        if (QMenu* menu = tile->contextMenu(nullptr)) {
            // Only an action that still exists can be edited: the entry is expected for "custom",
            // "created" and "gone", even though the folder of the last is missing.
            QCOMPARE(entry(menu, "Modifier…") != nullptr,
                     kind != "byDate" && kind != "bySubject" && kind != "deleted");
            // The menu was made without a parent, so it belongs to the caller; the other tests
            // hold it in a unique_ptr.
            delete menu;
        }
    }

    // ---- Context menu ------------------------------------------------------------------------------

    void menuOfAPetal()
    {
        Editor editor(withInvoices());
        // Petal 7, the last of the seven.
        const PetalItem invoices = editor.current.items.last();
        ActionTile* first = editor.tile(byType);
        ActionTile* custom = editor.tile(invoices);
        std::unique_ptr<QMenu> menu(custom->contextMenu(nullptr));
        // Six swaps are offered for seven petals: the tile's own place, petal 7, is left out. Each
        // entry names the petal that would be displaced.
        QCOMPARE(entries(menu.get()),
                 (QStringList{"Pétale 1, à la place de Par catégorie", "Pétale 2, à la place de Par date",
                              "Pétale 3, à la place de À trier", "Pétale 4, à la place de Renommer",
                              "Pétale 5, à la place de Doublons", "Pétale 6, à la place de Nettoyer", "—",
                              "Icône et couleur…", "—", "Modifier…", "Supprimer l'action", "—",
                              "Retirer de la rosace"}));
        // Swapping with petal 1: both key caps follow.
        entry(menu.get(), "Pétale 1, à la place de Par catégorie")->trigger();
        // A swap is one change of the layout, so it gives one report and not one for each petal
        // moved.
        QCOMPARE(editor.reported.size(), 1);
        QCOMPARE(editor.current.items.first(), invoices);
        QCOMPARE(editor.current.items.last(), byType);
        QCOMPARE(custom->key()->keys(), "1");
        QCOMPARE(first->key()->keys(), "7");
        // "Icône et couleur…" selects the tile, which presents its settings.
        menu.reset(custom->contextMenu(nullptr));
        // The menu is built again because its swap entries describe the layout as it was before
        // petals 1 and 7 changed places.
        entry(menu.get(), "Icône et couleur…")->trigger();
        QCOMPARE(editor.selected, invoices);
        QVERIFY(custom->settings());
        QVERIFY(!first->settings());
        // Deleting the action removes the petal; one report.
        entry(menu.get(), "Supprimer l'action")->trigger();
        // The count goes from 1 to 2 although two commands ran: opening the settings changes no
        // layout.
        QCOMPARE(editor.reported.size(), 2);
        QVERIFY(editor.current.customActions.isEmpty());
        // Seven petals less the deleted one; the action does not linger in the layout without a
        // petal.
        QCOMPARE(editor.current.items.size(), 6);
    }

    // At two petals the rosette is at its smallest, so the entries that would take one away are
    // disabled, while swapping, the icon and editing stay available.
    void twoPetalsKeepTheirPlaces()
    {
        const PetalLayout seven = withInvoices();
        const PetalItem invoices = seven.items.last();
        PetalLayout layout = seven;
        // Only the order of petals is replaced. The custom action stays in the layout, so the tile
        // of petal 2 still finds its name and folder.
        layout.items = {byType, invoices};
        Editor editor(layout);
        ActionTile* tile = editor.tile(invoices);
        std::unique_ptr<QMenu> menu(tile->contextMenu(nullptr));
        QCOMPARE(entries(menu.get()),
                 (QStringList{"Pétale 1, à la place de Par catégorie", "—", "Icône et couleur…", "—",
                              "Modifier…", "Supprimer l'action (off)", "—", "Retirer de la rosace (off)"}));
        // Reached anyway, they change nothing and report nothing.
        entry(menu.get(), "Retirer de la rosace")->trigger();
        entry(menu.get(), "Supprimer l'action")->trigger();
        QVERIFY(editor.reported.isEmpty());
        // Off the rosette, a custom action's tile only edits and deletes; a built-in one has no menu.
        Editor off(seven);
        // Changed before the tile exists and not through publish(), so the tile starts from a
        // layout where the action is kept but has no petal.
        off.current.remove(invoices);
        std::unique_ptr<QMenu> offMenu(off.tile(invoices)->contextMenu(nullptr));
        QCOMPARE(entries(offMenu.get()), (QStringList{"Modifier…", "Supprimer l'action"}));
        QCOMPARE(off.tile(extensions)->contextMenu(nullptr), nullptr);
    }

    // ---- Selection and settings --------------------------------------------------------------------

    void selectionPresentsTheSettings()
    {
        // Follows one selection through mouse, keyboard, a colour change and an outside close. The
        // settings must exist only on the selected tile.
        Editor editor(PetalLayout::defaultLayout());
        editor.page.show();
        ActionTile* first = editor.tile(byType);
        ActionTile* second = editor.tile(byDate);
        // Focus and the popovers need a window that is really on the screen, so the test waits
        // before its first click.
        QVERIFY(QTest::qWaitForWindowExposed(&editor.page));
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(editor.selected, byType);
        QVERIFY(first->settings());
        // Space on another tile moves the selection and the settings.
        second->setFocus();
        QTest::keyClick(second, Qt::Key_Space);
        QCOMPARE(editor.selected, byDate);
        QVERIFY(!first->settings());
        // Kept to compare after the colour change: the same pointer shows that the popover was
        // updated in place and not closed and rebuilt under the user's hand.
        PetalSettings* settings = second->settings();
        QVERIFY(settings);
        // A colour picked there reaches the layout and leaves the settings open.
        settings->picker()->swatches().at(2)->click();
        QCOMPARE(editor.reported.size(), 1);
        QVERIFY(editor.current.colors.contains(byDate));
        QCOMPARE(second->settings(), settings);
        QCOMPARE(second->badge()->look().color, editor.current.colors.value(byDate));
        // The same colour again reports nothing.
        settings->picker()->swatches().at(2)->click();
        // Choosing the present value is not a change, so the owner is not asked to store the same
        // layout again.
        QCOMPARE(editor.reported.size(), 1);
        // Closed from outside: the selection goes.
        settings->window()->hide();
        QCOMPARE(editor.selected, std::nullopt);
        QVERIFY(!second->settings());
    }

    // Texts have different lengths in each language, so a popover that fits in one can overflow or
    // overlap in the other. The code also goes into the name of each saved picture.
    void popoversStayOnTheScreen_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("français") << QStringLiteral("fr");
        QTest::newRow("english") << QStringLiteral("en");
    }

    // The settings of a tile high and low on the laptop's screen, and the list of a card at its
    // bottom, stay whole inside the screen's available area, nothing cut or overlapping, in each
    // language.
    void popoversStayOnTheScreen()
    {
        QFETCH(QString, language);
        QVERIFY(Translations::install(language));
        // A failed QVERIFY leaves the test early, so the language is restored by a guard; the
        // tests that follow compare French texts.
        const auto french = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(screen, test::laptopArea);
        // The picture is saved before the faults are tested, so a failing layout can be looked at.
        // A failure inside this lambda returns from the lambda only, and the test goes on to the
        // next popover.
        const auto check = [&language](QWidget* popover, const QString& name) {
            QVERIFY(QTest::qWaitForWindowExposed(popover));
            QVERIFY(test::render(popover).save(test::outputPath(name.arg(language))));
            const QStringList faults = test::layoutFaults(popover);
            QVERIFY2(faults.isEmpty(),
                     qPrintable(name.arg(language) + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
        };
        PetalLayout layout = withInvoices();
        layout.saveCustomAction(action(QStringLiteral("Archives"), m_tree.folder(QStringLiteral("Archives"))),
                                std::nullopt);
        Editor editor(layout);
        // Six built-in petals, "Factures" and "Archives" fill the rosette.
        QVERIFY(editor.current.items.size() == 8);
        for (const PetalItem& item : editor.current.items)
            editor.tile(item);
        const CustomAction spare = action(QStringLiteral("Divers"), m_tree.folder(QStringLiteral("Divers")));
        PetalLayout withSpare = editor.current;
        withSpare.saveCustomAction(spare, std::nullopt);
        // With eight petals taken, "Divers" is saved without one. Publishing brings the tiles up
        // to date before its card is added below them.
        editor.publish(withSpare);
        AddableItemCard* card = editor.card(PetalItem::custom(spare.id));
        // The page takes the full available height, which puts the first tile near the top edge
        // and the card near the bottom. Those are the places where a popover has least room.
        editor.page.setFixedSize(420, screen.height());
        editor.page.move(screen.topLeft());
        editor.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.page));
        for (ActionTile* tile : {editor.tiles.first(), editor.tiles.last()}) {
            tile->select();
            QWidget* popover = tile->settings()->window();
            QVERIFY2(screen.contains(popover->frameGeometry()),
                     qPrintable(QStringLiteral("%1 outside %2")
                                    .arg(test::layout::describe(popover->frameGeometry()),
                                         test::layout::describe(screen))));
            check(popover, tile == editor.tiles.first() ? QStringLiteral("petal_settings_top_%1.png")
                                                        : QStringLiteral("petal_settings_bottom_%1.png"));
            // What does not fit scrolls: the last button can still be reached.
            QWidget* remove = tile->settings()->removeButton();
            QVERIFY(remove);
            // Clears the selection as an owner may do by itself: the value first, then the notice.
            // The tile closes its settings before the next one opens.
            editor.selected.reset();
            tile->selectionChanged();
        }
        // No petal is free, so the click opens the list of petals to replace instead of adding the
        // action.
        card->card()->click();
        QWidget* list = card->replaceList()->window();
        QVERIFY2(screen.contains(list->frameGeometry()),
                 qPrintable(test::layout::describe(list->frameGeometry())));
        check(list, QStringLiteral("replace_petal_%1.png"));
    }

    // Where windows are not blended, a popover is cut to its rounded outline: its corners would
    // draw black; it follows the desktop when a compositor comes or goes.
    void popoversAreCutWithoutACompositor()
    {
        test::FakeWindowTranslucency translucency(false);
        Editor editor(PetalLayout::defaultLayout());
        // Set before tile() is called, because the tile is given the services when it is made.
        editor.forms.translucency = &translucency;
        ActionTile* tile = editor.tile(byType);
        editor.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.page));
        tile->select();
        QWidget* popover = tile->settings()->window();
        // Two opposite corners must lie outside the mask, while the centre and the middle of the
        // top edge lie inside. Together they show a rounded outline that still reaches the edge of
        // the window.
        const QRegion shape = popover->mask();
        QVERIFY(!shape.isEmpty());
        QVERIFY(!shape.contains(QPoint(0, 0)));
        QVERIFY(!shape.contains(QPoint(popover->width() - 1, popover->height() - 1)));
        QVERIFY(shape.contains(popover->rect().center()));
        QVERIFY(shape.contains(QPoint(popover->width() / 2, 0)));
        translucency.setAvailable(true);
        // An empty mask means that the window is not cut at all. The popover is still open, so the
        // change must reach it without reopening.
        QVERIFY(popover->mask().isEmpty());
    }

    void assistiveTechnologiesPressTilesAndCards()
    {
        Editor editor(withInvoices());
        ActionTile* tile = editor.tile(byDate);
        AddableItemCard* card = editor.card(extensions);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(tile);
        QCOMPARE(row->role(), QAccessible::Button);
        // The tile is announced as one button; its labels and badge are not offered as separate
        // children. The name, value and description below carry what they show.
        QCOMPARE(row->childCount(), 0);
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Par date"));
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("pétale 2"));
        QCOMPARE(row->text(QAccessible::Description),
                 QStringLiteral("Règle sa place, son icône et sa couleur"));
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(editor.selected, byDate);
        QAccessibleInterface* adds = QAccessible::queryAccessibleInterface(card->card());
        QCOMPARE(adds->text(QAccessible::Description), subtitle(PetalAction::extensions));
        adds->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The press has the effect of a click: seven petals leave one place, and the card's action
        // takes it as the eighth.
        QCOMPARE(editor.current.items.last(), extensions);
    }

    // A closing popover may clear the selection only while it still belongs to its own tile;
    // otherwise a late close would deselect the tile chosen after it.
    void dismissingAfterAnotherSelectionKeepsIt()
    {
        Editor editor(PetalLayout::defaultLayout());
        ActionTile* first = editor.tile(byType);
        editor.tile(byDate);
        first->select();
        QWidget* popover = first->settings()->window();
        // Another tile has taken the selection before the popover reports its closing.
        editor.selected = byDate;
        popover->hide();
        QCOMPARE(editor.selected, byDate);
    }

    void editOpensTheFormAfterTheSettingsClose()
    {
        Editor editor(withInvoices());
        const PetalItem invoices = editor.current.items.last();
        // Written straight into current before the tile is made, so it is part of the starting
        // layout and does not count as a report.
        editor.current.setIcon(PetalIcon::emoji(QStringLiteral("🧾")), invoices);
        ActionTile* tile = editor.tile(invoices);
        editor.page.show();
        tile->select();
        // The button closes the settings at once, which clears the selection, and leaves the form
        // for a later turn of the event loop. Hence the check that it is not open yet, followed by
        // a wait.
        tile->settings()->editButton()->click();
        QCOMPARE(editor.selected, std::nullopt);
        QVERIFY(!tile->isEditing());
        QTRY_VERIFY(tile->isEditing());
        ActionForm* form = tile->editForm();
        QCOMPARE(form->state().icon, PetalIcon::emoji(QStringLiteral("🧾")));
        // Saved unchanged: nothing to report.
        form->save();
        QVERIFY(editor.reported.isEmpty());
        // Renamed: the action is updated in place, same id, same petal.
        tile->edit();
        QTRY_VERIFY(tile->isEditing());
        // With the old name selected, the typed text replaces it; otherwise the new name would be
        // added to "Factures".
        tile->editForm()->nameField()->selectAll();
        QTest::keyClicks(tile->editForm()->nameField(), QStringLiteral("Notes de frais"));
        tile->editForm()->save();
        QCOMPARE(editor.reported.size(), 1);
        QCOMPARE(editor.current.customActions.first().name, QStringLiteral("Notes de frais"));
        // The petal refers to the action by its id, so a new name leaves the item equal to the one
        // taken at the start.
        QCOMPARE(editor.current.items.last(), invoices);
        QCOMPARE(tile->title()->text(), QStringLiteral("Notes de frais"));
    }

    // ---- Cards -------------------------------------------------------------------------------------

    void cardAddsOrAsksWhichPetal()
    {
        Editor editor(withInvoices()); // 7 petals
        AddableItemCard* card = editor.card(extensions);
        QCOMPARE(card->card()->content().detail, subtitle(PetalAction::extensions));
        QCOMPARE(card->card()->accessibleName(), QStringLiteral("Ajouter Extensions à la rosace"));
        // A built-in action off the rosette can be neither edited nor deleted, so its card offers
        // no menu.
        QVERIFY(card->contextMenu(nullptr) == nullptr);
        card->card()->click();
        QCOMPARE(editor.reported.size(), 1);
        QCOMPARE(editor.current.items.size(), 8);
        QCOMPARE(editor.current.items.last(), extensions);

        // Full: a new action stays off the rosette, and its card asks which petal; row 3 chooses
        // index 2.
        const CustomAction archives =
            action(QStringLiteral("Archives"), m_tree.folder(QStringLiteral("Archives")));
        PetalLayout full = editor.current;
        full.saveCustomAction(archives, std::nullopt);
        // Published by the test itself, which makes this the second report; the count of 2 checked
        // below shows that opening the list adds none.
        editor.publish(full);
        QCOMPARE(editor.current.items.size(), 8);
        // Same kind of card, other wording: with a free petal its name says it adds, and on a full
        // rosette that it replaces.
        AddableItemCard* other = editor.card(PetalItem::custom(archives.id));
        QCOMPARE(other->card()->accessibleName(), QStringLiteral("Remplacer un pétale par Archives"));
        editor.page.show();
        other->card()->click();
        QCOMPARE(editor.reported.size(), 2);
        ReplacePetalList* list = other->replaceList();
        QVERIFY(list);
        QCOMPARE(list->heading()->text(), QStringLiteral("Remplacer quel pétale ?"));
        QCOMPARE(list->explanation()->text(),
                 QStringLiteral("« Archives » prend sa place ; l'autre retourne dans « À ajouter »."));
        QCOMPARE(list->rows().size(), 8);
        // Rows follow the order of the petals, and their numbers start at 1: index 2 is petal 3,
        // "À trier".
        QCOMPARE(list->rows().at(2)->accessibleName(), QStringLiteral("Pétale 3, À trier"));
        QCOMPARE(list->rows().last()->number(), 8);
        // Closed without a choice, the card asks again at its next click, and again after Escape.
        list->window()->hide();
        QVERIFY(!other->isReplacing());
        other->card()->click();
        QVERIFY(other->isReplacing());
        QTest::keyClick(other->replaceList()->window(), Qt::Key_Escape);
        QVERIFY(!other->isReplacing());
        other->card()->setFocus();
        QTest::keyClick(other->card(), Qt::Key_Space);
        // Fetched again, since the earlier pointer belongs to a list that has been closed twice in
        // the meantime.
        list = other->replaceList();
        QVERIFY(list);
        QCOMPARE(editor.reported.size(), 2);
        list->rows().at(2)->click();
        QVERIFY(!other->isReplacing());
        QCOMPARE(editor.reported.size(), 3);
        // The choice puts "Archives" at the same index and drops "À trier" from the rosette, so
        // the other petals keep their numbers and the count stays at eight.
        QCOMPARE(editor.current.items.at(2), PetalItem::custom(archives.id));
        QVERIFY(!editor.current.items.contains(PetalItem::action(PetalAction::toSort)));
        QCOMPARE(editor.current.items.size(), 8);
    }

    void customCardEditsAndDeletes()
    {
        PetalLayout layout = withInvoices();
        const PetalItem invoices = layout.items.last();
        layout.remove(invoices);
        // Colour and icon are kept for the item and not for a place on the rosette, so they can be
        // set after the petal was removed. The form and the deletion below rely on that.
        layout.setColor(PetalColor::green, invoices);
        layout.setIcon(PetalIcon::symbol(QStringLiteral("doc.text")), invoices);
        QString gone = m_tree.path("parti/Archives");
        const CustomAction lost = action(QStringLiteral("Archives"), gone);
        layout.saveCustomAction(lost, std::nullopt);
        Editor editor(layout);
        AddableItemCard* card = editor.card(PetalItem::custom(lost.id));
        // A folder that cannot be reached warns, and can still be added.
        QVERIFY(card->card()->content().isDanger);
        QVERIFY(card->card()->content().detail.startsWith(QStringLiteral("Dossier introuvable : ")));
        AddableItemCard* invoicesCard = editor.card(invoices);
        QVERIFY(!invoicesCard->card()->content().isDanger);
        // Edited without a change: nothing reported.
        invoicesCard->edit();
        // A card opens its form within edit() itself, so this check needs no wait.
        QVERIFY(invoicesCard->isEditing());
        QCOMPARE(invoicesCard->editForm()->state().icon, PetalIcon::symbol(QStringLiteral("doc.text")));
        invoicesCard->editForm()->save();
        QVERIFY(editor.reported.isEmpty());
        // Deleted at once, with its icon and colour.
        std::unique_ptr<QMenu> menu(invoicesCard->contextMenu(nullptr));
        QCOMPARE(entries(menu.get()), (QStringList{"Modifier…", "Supprimer l'action"}));
        entry(menu.get(), "Supprimer l'action")->trigger();
        QCOMPARE(editor.reported.size(), 1);
        // The action, its icon and its colour are stored separately, and deleting has to clear all
        // three. The id can be read directly because the item was made from a custom action.
        QVERIFY(!editor.current.customAction(*invoices.customActionId()));
        QVERIFY(!editor.current.icons.contains(invoices));
        QVERIFY(!editor.current.colors.contains(invoices));
        card->card()->click();
        QCOMPARE(editor.current.items.last(), PetalItem::custom(lost.id));
    }

    // ---- Pictures ----------------------------------------------------------------------------------

    void rendering_data() { test::addSchemeRows(); }

    // Draws the usual states together in one picture for each colour scheme, then checks the same
    // page for layout and focus ring faults.
    void rendering()
    {
        QFETCH(ColorScheme, scheme);
        // Set before any widget is made, so that they are all built and painted in the scheme of
        // this row.
        m_appearance.setScheme(scheme);
        PetalLayout layout = withInvoices();
        const PetalItem invoices = layout.items.last();
        layout.setColor(PetalColor::orange, byDate);
        layout.setIcon(PetalIcon::emoji(QStringLiteral("🧾")), invoices);
        const CustomAction lost = action(QStringLiteral("Archives"), m_tree.path("parti/Archives"));
        layout.saveCustomAction(lost, std::nullopt); // the eighth petal
        // Eight petals become seven, which leaves "Nettoyer" free for the card below the tiles.
        layout.remove(PetalItem::action(PetalAction::cleanUp));
        Editor editor(layout);
        editor.page.setFixedWidth(320);
        for (const PetalItem& item : layout.items)
            editor.tile(item);
        // Assigned without telling the tiles, so the second one can be drawn as selected while no
        // settings popover opens.
        editor.selected = byDate;
        auto* grid = new QWidget(&editor.page);
        auto* cards = new QHBoxLayout(grid);
        cards->setContentsMargins(0, 8, 0, 0);
        cards->addWidget(editor.card(PetalItem::action(PetalAction::cleanUp)));
        AddCard::Content creation;
        creation.title = QStringLiteral("Créer une action");
        creation.detail = QStringLiteral("Un filtre, un dossier, une icône.");
        creation.showsAdd = false;
        creation.isDashed = true;
        creation.icon = [](QPainter& painter, const QRectF& frame) {
            // Insets the plus sign by 9.6 on each side, so a frame 40 wide, for example, leaves
            // 20.8 for the symbol.
            Symbols::paint(painter, frame.adjusted(9.6, 9.6, -9.6, -9.6), QStringLiteral("plus"),
                           Tokens::iconPrimary.color());
        };
        cards->addWidget(new AddCard(
            creation, [] {}, grid));
        editor.page.layout()->addWidget(grid);
        // The fourth tile shows the drop state, and the pointer is moved over the second one
        // below, so both states appear in the same picture.
        editor.tiles.at(3)->setDropTarget(true);
        // Texts wrap, so the height depends on the width: it is asked for at 320 once all the
        // widgets are in place.
        editor.page.resize(320, editor.page.layout()->totalHeightForWidth(320));
        QTest::mouseMove(editor.tiles.at(1));
        const QImage image = test::render(&editor.page);
        QVERIFY(image.save(
            test::outputPath(QStringLiteral("action_tiles_%1.png").arg(test::schemeName(scheme)))));
        // Every tile, card and place number shows where the keyboard is; placed as our windows are.
        WindowFit::keep(&editor.page);
        editor.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.page));
        // Both lists are joined before the check, so a single failure names every fault found.
        const QStringList faults = test::layoutFaults(&editor.page) + test::focusRingFaults(&editor.page);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

// Starts the application object that widgets need and runs the slots above. The moc include has to
// come after the class, because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_MAIN(ActionTilesTest)
#include "tst_action_tiles.moc"
