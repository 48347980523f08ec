/*
 * Drives the actions tab through its own widgets (cards, menus, drops, the form) and checks that
 * the coordinator, the view and the settings agree afterwards. The helpers build a layout in a
 * known order, imitate a drag with hand-made events, and write or reread settings files. Two tests
 * are driven by tables: one row per edit of the rosette, and one row per kind of damage to the
 * stored settings. The others cover drafts handed over through the window's model, layouts changed
 * from outside the tab, and a save that fails.
 */
#include "CoordinatorShell.h"
#include "app/ActionsTab.h"
#include "app/MainWindowModel.h"
#include "app/MainWindowScene.h"
#include "ui/actions/ActionForm.h"
#include "ui/actions/ActionTile.h"
#include "ui/actions/ActionsView.h"
#include "ui/actions/AddCard.h"
#include "ui/actions/AddableItemCard.h"
#include "ui/actions/IconPicker.h"
#include "ui/actions/PetalDragState.h"
#include "ui/actions/PetalSettings.h"
#include "ui/actions/ReplacePetalList.h"
#include "ui/actions/ReplacePetalRow.h"
#include "ui/actions/RosacePreview.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/Translations.h"
#include "ui/rosette/PetalLayoutStore.h"
#include "ui/rosette/RosaceModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;

namespace {

// Fixed, so that a test can name the petal of "Factures" without searching the layout for it.
// "Archives" gets a new id at each call of layoutOf, so a test that compares layouts must keep the
// one it set.
const QUuid invoicesId = QUuid::fromString(QStringLiteral("{0b7f5a52-9c1e-4d3a-8f6b-2e4d6c8a1f30}"));

// The rosette's petals, the custom action "Factures" first, then built-in actions; the custom
// action "Archives" is not on it.
PetalLayout layoutOf(int count, const QString& invoicesFolder)
{
    PetalLayout layout;
    layout.customActions = {{invoicesId, QStringLiteral("Factures"), {}, invoicesFolder, false},
                            {QUuid::createUuid(), QStringLiteral("Archives"), {}, invoicesFolder, false}};
    const QList<PetalItem> order{
        PetalItem::custom(invoicesId),           PetalItem::action(PetalAction::byType),
        PetalItem::action(PetalAction::byDate),  PetalItem::action(PetalAction::toSort),
        PetalItem::action(PetalAction::rename),  PetalItem::action(PetalAction::duplicates),
        PetalItem::action(PetalAction::cleanUp), PetalItem::action(PetalAction::extensions),
    };
    // The order matters to the tests: with a count of 3 the petals are "Factures", byType and
    // byDate, so the first tile is a custom action that can be deleted. Both custom actions stay
    // in the layout whatever the count, and the list has no more than 8 petals to give.
    layout.items = order.mid(0, count);
    return layout;
}

// Triggers the entry with exactly this text, then deletes the menu, which the caller must not use
// again. A text that matches no entry triggers nothing, and the caller's checks of the layout have
// to notice it.
void trigger(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            action->trigger();
    delete menu;
}

// Plays a drag in two halves: a press and a move on the source, which must make the view note what
// is dragged, then an enter and a drop sent straight to the target with `payload` as text. False
// means that no drag began or that the target did not accept the drop. Acceptance says nothing of
// a change: a petal dropped on its own row is accepted and leaves the layout as it was.
bool dragOnto(ActionsView& view, QWidget* source, QWidget* target, const QPointF& at, const QString& payload)
{
    QTest::mousePress(source, Qt::LeftButton, {}, QPoint(10, 10));
    // The pointer goes from x = 10 to x = 40, a move of 30 pixels, well past Qt's default drag
    // distance of 10. The left button is given as held, not as the cause of the event, as in a
    // real move.
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 10), source->mapToGlobal(QPointF(40, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(source, &move);
    if (!view.drag().dragged())
        return false;
    // The events keep only a pointer to the data, so it has to outlive both; sendEvent delivers
    // before it returns, which makes a local variable enough.
    QMimeData data;
    data.setText(payload);
    QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QTest::qWait(10); // the commit's turn
    return drop.isAccepted();
}

// The bytes of a settings file that holds `rosace` as the layout's stored bytes.
QByteArray settingsFileWith(const QByteArray& rosace)
{
    TempTree scratch;
    const QString file = scratch.path("scratch.conf");
    {
        // The inner block ends the writer's life before the file is read: QSettings writes its
        // pending changes when destroyed. Going through QSettings also gives the bytes the
        // escaping that the INI format needs, which damaged layouts with control characters depend
        // on.
        QSettings writer(file, QSettings::IniFormat);
        writer.setValue(PetalLayoutStore::layoutKey, rosace);
    }
    QFile written(file);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, which differs from the bytes expected in every
    // row that uses this.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The layout the next start reads from the settings file on disk (a copy of it, which no settings
// object of this process holds yet).
PetalLayoutStore::Loaded readBack(const QString& file)
{
    const QString copy = file + QStringLiteral(".reread");
    // QFile::copy refuses to overwrite, so a copy left by an earlier call has to go first.
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return {};
    const QSettings settings(copy, QSettings::IniFormat);
    return PetalLayoutStore::read(settings);
}

QStringList actionNames(const PetalLayout& layout)
{
    // Names in the order of the layout's custom actions, whether or not they have a petal.
    QStringList names;
    for (const CustomAction& action : layout.customActions)
        names.append(action.name);
    return names;
}

} // namespace

// Each test builds its own model, shell and tab, so none depends on what another left behind. Qt
// Test runs a slot once per row of the slot with the same name and the `_data` ending.
class TestActionsTab : public QObject
{
    Q_OBJECT

private slots:
    // Every edit made through the tab reaches the coordinator, which rebuilds the rosette and saves
    // the layout; the rosette keeps 2 to 8 petals, and a refused edit changes and saves nothing.
    void everyEditKeepsTheRosetteAndIsSaved_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("count"); // petals afterwards
        QTest::addColumn<bool>("changes");
        QTest::newRow("2: add from a card") << 2 << "add" << 3 << true;
        // Two petals is the lower bound, so both ways of losing one are refused here, while the
        // same edits from 3 petals succeed and leave 2.
        QTest::newRow("2: take a petal off (refused)") << 2 << "remove" << 2 << false;
        QTest::newRow("2: delete a petal's action (refused)") << 2 << "delete" << 2 << false;
        QTest::newRow("2: swap by a drop") << 2 << "swap" << 2 << true;
        QTest::newRow("2: new action") << 2 << "create" << 3 << true;
        QTest::newRow("3: take a petal off") << 3 << "remove" << 2 << true;
        QTest::newRow("3: delete a petal's action") << 3 << "delete" << 2 << true;
        QTest::newRow("3: new action becomes petal 4") << 3 << "create" << 4 << true;
        QTest::newRow("3: place from the settings") << 3 << "place" << 3 << true;
        QTest::newRow("3: colour from the settings") << 3 << "colour" << 3 << true;
        QTest::newRow("7: add from a card") << 7 << "add" << 8 << true;
        QTest::newRow("7: new action") << 7 << "create" << 8 << true;
        // From 8 petals on, the count alone proves nothing: it stays 8 whether or not a petal was
        // replaced, so the `changes` column tells the cases apart.
        QTest::newRow("8: add replaces petal 1") << 8 << "add" << 8 << true;
        QTest::newRow("8: replace by a drop") << 8 << "drop card" << 8 << true;
        // Changed although no petal is: the layout's custom actions grow from 2 to 3.
        QTest::newRow("8: new action stays off the rosette") << 8 << "create" << 8 << true;
        QTest::newRow("8: drop on its own row") << 8 << "own row" << 8 << false;
    }

    void everyEditKeepsTheRosetteAndIsSaved()
    {
        QFETCH(int, start);
        QFETCH(QString, edit);
        QFETCH(int, count);
        QFETCH(bool, changes);
        CoordinatorShell shell;
        const QString folder = shell.tree.folder(QStringLiteral("Factures"));
        shell->setLayout(layoutOf(start, folder));
        // A copy, since the edit is about to change the coordinator's layout. The stored bytes are
        // taken after setLayout for the same reason: they are the state a refused edit must leave.
        const PetalLayout before = shell->layout();
        const QByteArray savedBefore = shell.settings.value(QStringLiteral("rosace")).toByteArray();
        MainWindowModel model;
        ActionFormServices forms;
        // Answers at once with the test's folder where the application would ask the user for one.
        // It captures `folder` by reference, so `folder` must live as long as the tab.
        forms.chooseFolder = [&](const std::optional<Path>&) { return std::optional<Path>(folder); };
        ActionsTab tab(*shell, model, forms);
        tab.resize(760, 900);
        tab.show();
        ActionsView& view = *tab.view();
        // Looked up afresh at each use, because a click may make the view rebuild its cards. Cards
        // of other kinds are passed over, and null comes back when no item card is left.
        const auto firstItemCard = [&] {
            for (QWidget* card : view.cards())
                if (auto* item = qobject_cast<AddableItemCard*>(card))
                    return item;
            return static_cast<AddableItemCard*>(nullptr);
        };

        if (edit == "add") {
            firstItemCard()->card()->click();
            // With the rosette full, the first click adds nothing yet: it offers the petals to
            // replace, and the first row stands for petal 1.
            if (start == 8)
                firstItemCard()->replaceList()->rows().first()->click();
        } else if (edit == "remove") {
            trigger(view.tiles().last()->contextMenu(nullptr), QStringLiteral("Retirer de la rosace"));
        } else if (edit == "delete") {
            // The first tile is "Factures", a custom action that can be deleted; the removal above
            // takes the last tile instead, a built-in action.
            trigger(view.tiles().first()->contextMenu(nullptr), QStringLiteral("Supprimer l'action"));
        } else if (edit == "swap") {
            // The payload is the id of the petal being dragged, the first, and it is dropped on
            // the second. Both stay on the rosette, so only their order can differ.
            QVERIFY(dragOnto(view, view.tiles().at(0), view.tiles().at(1), QPointF(5, 5),
                             PetalItem::custom(invoicesId).id()));
        } else if (edit == "own row") {
            QVERIFY(dragOnto(view, view.tiles().at(2), view.tiles().at(2), QPointF(5, 5),
                             before.items.at(2).id()));
        } else if (edit == "drop card") {
            AddableItemCard* card = firstItemCard();
            // This comes to (132, 52), 80 pixels above (132, 132) in the preview's own
            // coordinates. The point must fall on a petal for the card to replace it, so it has to
            // follow any change in the preview's geometry.
            const QPointF top(132, 132 - 80);
            QVERIFY(dragOnto(view, card->card(), view.preview(), top, card->item().id()));
        } else if (edit == "create") {
            view.createCard()->click();
            ActionForm* form = view.form();
            QVERIFY(form);
            // Only the words and the folder are filled in; the name field is left alone. The
            // folder comes from the function given in `forms`, and must be chosen before the save.
            QTest::keyClicks(form->nameWordsField(), QStringLiteral("devis"));
            form->chooseFolder();
            form->save();
        } else if (edit == "place" || edit == "colour") {
            // Selecting the tile is what brings up its settings, hence the check for null just
            // after. The button and the swatch chosen below must differ from the petal's present
            // place and colour, or the layout would not change as the rows expect.
            view.tiles().at(1)->select();
            PetalSettings* settings = view.tiles().at(1)->settings();
            QVERIFY(settings);
            if (edit == "place")
                settings->placeButtons().at(2)->click();
            else
                settings->picker()->swatches().at(3)->click();
        }

        const PetalLayout& after = shell->layout();
        QCOMPARE(after.items.size(), count);
        // Checked apart from the table, so that a row with a wrong count cannot let the rosette
        // leave its permitted range.
        QVERIFY(PetalLayout::petalCountRange.contains(after.items.size()));
        QCOMPARE(view.layout(), after);
        QCOMPARE(view.tiles().size(), count);
        QCOMPARE(after != before, changes);
        if (changes) {
            // Decoded again from the settings, which shows that the edit was stored and not just
            // kept in memory; the petals of the rosette's model show that it was rebuilt too.
            QCOMPARE(Coordinator::loadPetalLayout(shell.settings), after);
            QCOMPARE(shell->rosace()->petals().size(), count);
        } else {
            // Raw bytes are compared, so a refused edit that stored another encoding of the same
            // layout would still fail.
            QCOMPARE(shell.settings.value(QStringLiteral("rosace")).toByteArray(), savedBefore);
        }
        if (edit == "create") {
            // The 2 actions of layoutOf and the new one, appended last. Starting from 3 petals it
            // also becomes the fourth petal; starting from 8 it exists only among the custom
            // actions. The form must have closed after the save.
            QCOMPARE(after.customActions.size(), 3);
            const PetalItem made = PetalItem::custom(after.customActions.last().id);
            QCOMPARE(after.items.contains(made), start < 8);
            QCOMPARE(view.creating(), std::nullopt);
        }
    }

    // A draft the command bar prepared appears in the form once the tab shows, or at once while it
    // shows, and the model's pending draft is cleared.
    void pendingDraftOpensTheForm()
    {
        CoordinatorShell shell;
        MainWindowModel model;
        FileFilter filter;
        filter.nameContains = QStringLiteral("facture edf");
        model.setActionDraft(
            ActionDraft::make(QStringLiteral("Facture edf"), filter, std::nullopt, std::nullopt));
        ActionsTab tab(*shell, model);
        // Building the tab does not take the draft; only showing it does. A hidden tab therefore
        // leaves the draft waiting in the model.
        QVERIFY(model.actionDraft());
        tab.show();
        QVERIFY(tab.view()->form());
        QCOMPARE(tab.view()->form()->nameWordsField()->text(), QStringLiteral("facture edf"));
        QCOMPARE(tab.view()->form()->nameField()->text(), QStringLiteral("Facture edf"));
        QCOMPARE(model.actionDraft(), std::nullopt);

        // The first form is closed so that the one found next can only come from the second draft.
        // The tab is already visible, so the form is there as soon as the draft is set, with no
        // wait.
        tab.view()->form()->reject();
        model.setActionDraft(ActionDraft::make(QStringLiteral("Devis"), {}, std::nullopt, std::nullopt));
        QVERIFY(tab.view()->form());
        QCOMPARE(tab.view()->form()->nameField()->text(), QStringLiteral("Devis"));
        QCOMPARE(model.actionDraft(), std::nullopt);
    }

    // "Enregistrer comme pétale" in the command bar: the main window opens on the Actions tab with
    // the phrase in the form, and the pending draft is taken.
    void phraseSavedAsPetalOpensTheForm()
    {
        // Declared before the shell, whose backends keep its address, so that it is destroyed
        // after the shell and the scene.
        MainWindowModel model;
        CoordinatorShell shell({}, [&](ShellBackends& backends) { backends.mainWindow = &model; });
        MainWindowScene scene(*shell, model);
        shell->saveAsPetal(QStringLiteral("facture edf"));
        QVERIFY(scene.window());
        QCOMPARE(model.tab(), MainTab::actions);
        QVERIFY(scene.actionsTab());
        // Retried while events are processed, since the form may come a moment after the window
        // and its tab, which are checked at once.
        QTRY_VERIFY(scene.actionsTab()->view()->form());
        ActionForm* form = scene.actionsTab()->view()->form();
        QCOMPARE(form->nameWordsField()->text(), QStringLiteral("facture edf"));
        QCOMPARE(form->nameField()->text(), QStringLiteral("Facture edf"));
        QCOMPARE(model.actionDraft(), std::nullopt);
    }

    // A layout changed elsewhere (the coordinator's) redraws the tab.
    void followsTheCoordinatorsLayout()
    {
        CoordinatorShell shell;
        MainWindowModel model;
        ActionsTab tab(*shell, model);
        const PetalLayout three = layoutOf(3, shell.tree.folder(QStringLiteral("Factures")));
        // Set after the tab was built, so the tab can only learn of it by following the
        // coordinator. The tiles and the preview are checked apart, as each draws the layout
        // itself.
        shell->setLayout(three);
        QCOMPARE(tab.view()->layout(), three);
        QCOMPARE(tab.view()->tiles().size(), 3);
        QCOMPARE(tab.view()->preview()->layout(), three);
    }

    // A change that cannot be stored is not taken: the tab says so and keeps showing the stored
    // rosette, which the coordinator keeps too.
    void aChangeThatCannotBeStoredIsSaid()
    {
        CoordinatorShell shell;
        MainWindowModel model;
        ActionsTab tab(*shell, model);
        const PetalLayout three = layoutOf(3, shell.tree.folder(QStringLiteral("Factures")));
        // Stored while the file can still be written, so there is a good state to fall back on
        // when the next change fails.
        shell->setLayout(three);
        ActionsView& view = *tab.view();
        QVERIFY(view.saveFailureLabel()->isHidden());
        // The settings file's place is taken by a folder: nothing can be written there.
        const QString file = shell.tree.path("quorvane.conf");
        // The file goes first because mkpath cannot make a folder where a file has that name.
        QFile::remove(file);
        QVERIFY(QDir().mkpath(file));
        auto* card = qobject_cast<AddableItemCard*>(view.cards().first());
        QVERIFY(card);
        // With 3 petals out of 8 there is room, so this click would add a fourth if it could be
        // stored; a layout still equal to `three` is therefore due to the failed save.
        card->card()->click();
        QCOMPARE(shell->layout(), three);
        QCOMPARE(view.layout(), three);
        QCOMPARE(view.tiles().size(), 3);
        QVERIFY(!view.saveFailureLabel()->isHidden());
        QCOMPARE(view.saveFailureLabel()->text(), ActionsView::saveFailureText());
    }

    // A settings file damaged by hand or by a fault: the tab shows what could be read, says what
    // could not and where it is kept (French and English), « Ajouter » then says what happened, and
    // the next start reads the change with every readable action.
    void unreadableStorageIsKeptAndSaid_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("copyName"); // what is kept beside the settings, by the start or the change
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("saidInEnglish");
        QTest::addColumn<QString>("saidAfterwards");

        const QJsonObject stored = QJsonDocument::fromJson(layoutOf(3, QDir::tempPath()).encoded()).object();
        // Gives the stored layout with one field of one custom action replaced, or removed when
        // the value is undefined. Everything else stays valid, so whatever is lost on reading is
        // due to that field alone.
        const auto damaged = [&](qsizetype index, const QString& key, const QJsonValue& value) {
            QJsonObject root = stored;
            QJsonArray actions = root.value("customActions").toArray();
            QJsonObject action = actions.at(index).toObject();
            if (value.isUndefined())
                action.remove(key);
            else
                action.insert(key, value);
            // Qt's JSON arrays and objects are values: the edited action is a copy, and has to be
            // put back into the array, and the array into the root, or the change would be lost.
            actions.replace(index, action);
            root.insert("customActions", actions);
            return QJsonDocument(root).toJson(QJsonDocument::Compact);
        };
        const QString leftOut =
            QStringLiteral("Une action enregistrée n'a pas pu être lue : elle est laissée de côté.");
        const QString leftOutInEnglish = QStringLiteral("A saved action could not be read: it is left out.");
        const QString unreadable =
            QStringLiteral("Ta rosace enregistrée n'a pas pu être lue : voici celle de départ.");
        const QString untilChanged =
            QStringLiteral(" Ce qui est enregistré reste tel quel ; à ton prochain "
                           "changement, une copie en sera gardée à côté de tes réglages.");
        const QString untilChangedInEnglish =
            QStringLiteral(" What is saved stays as it is; at your next change, a copy of it will be kept "
                           "beside your settings.");
        const QString keptIn = QStringLiteral(" Une copie de ce qui était enregistré est gardée dans %copy.");

        // Index 1 is "Archives", so "Factures" is the action that survives, and the logged path
        // reads customActions.1. The next row damages index 0 and expects the reverse.
        const QByteArray withoutName = damaged(1, "name", QJsonValue::Undefined);
        QTest::newRow("Archives without its name")
            << settingsFileWith(withoutName) << "quorvane-rosace-illisible.json" << withoutName
            << QStringList{"Factures"} << "customActions.1: No value associated with key \"name\"."
            << leftOut + untilChanged << leftOutInEnglish + untilChangedInEnglish << leftOut + keptIn;
        // The bracket in the address is never closed, which makes it an invalid URL although the
        // JSON around it is sound.
        const QByteArray badDestination = damaged(0, "destination", "http://[::bad");
        QTest::newRow("Factures with a malformed destination")
            << settingsFileWith(badDestination) << "quorvane-rosace-illisible.json" << badDestination
            << QStringList{"Archives"} << "customActions.0.destination: Invalid URL string."
            << leftOut + untilChanged << leftOutInEnglish + untilChangedInEnglish << leftOut + keptIn;
        // JSON cut short, with a control character and a byte that is not valid UTF-8. No single
        // action can be saved from it, so the whole starting rosette takes its place and no custom
        // action is left.
        const QByteArray garbage("{\"items\":[{\"action\"\x01\xfe");
        QTest::newRow("a layout of garbage")
            << settingsFileWith(garbage) << "quorvane-rosace-illisible.json" << garbage << QStringList{}
            << "celle de départ la remplace : Not JSON" << unreadable + untilChanged
            << "Your saved rosette could not be read: here is the starting one." + untilChangedInEnglish
            << unreadable + keptIn;
        QByteArray noise(5 * 1024 * 1024, '\0');
        // Seeded with 10, so each run gets the same bytes. The 5,242,880 bytes are filled as
        // 1,310,720 numbers of 4 bytes. Here the whole settings file is noise, not a layout inside
        // a valid file, so the copy is of the file itself and the notice reads the same before and
        // after the change.
        QRandomGenerator(10).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        const QString damagedFile =
            QStringLiteral("Ton fichier de réglages était abîmé : seul ce qui a pu en être lu est gardé. Une "
                           "copie du fichier tel qu'il était est dans %copy.");
        QTest::newRow("5 MB of random bytes")
            << noise << "quorvane-illisible.conf" << noise << QStringList{} << "n'a pas pu être lu en entier"
            << damagedFile
            << "Your settings file was damaged: only what could be read from it is kept. A copy of the file "
               "as it was is in %copy."
            << damagedFile;
    }

    void unreadableStorageIsKeptAndSaid()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, copyName);
        QFETCH(QByteArray, kept);
        QFETCH(QStringList, actions);
        QFETCH(QString, logged);
        QFETCH(QString, said);
        QFETCH(QString, saidInEnglish);
        QFETCH(QString, saidAfterwards);
        // Has to come before the shell, which reads the file as it is built. The test fails if the
        // warning never arrives. The text is escaped because it holds dots and other characters
        // with a meaning in a regular expression.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        CoordinatorShell shell(std::nullopt, {}, file);
        const QString copy = shell.tree.path(copyName);
        MainWindowModel model;
        ActionsTab tab(*shell, model);
        ActionsView& view = *tab.view();
        QCOMPARE(actionNames(shell->layout()), actions);
        QCOMPARE(view.layout(), shell->layout());
        QCOMPARE(view.tiles().size(), shell->layout().items.size());
        if (actions == QStringList{"Archives"}) // the petal of « Factures » stays, as a deleted action
            QCOMPARE(view.tiles().first()->title()->text(), QStringLiteral("Action supprimée"));
        QVERIFY(!view.storageNoticeLabel()->isHidden());
        // The path of the copy is known only once the shell has its folder, hence the %copy mark
        // in the table. QString(said) makes a copy because replace() alters the string it is
        // called on.
        QCOMPARE(view.storageNoticeLabel()->text(), QString(said).replace("%copy", copy));
        {
            QVERIFY(Translations::install(QStringLiteral("en")));
            // A failed QCOMPARE returns from the function at once; the guard puts French back even
            // then, so that later rows do not run in English.
            const auto french = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
            QCOMPARE(ActionsView::storageNoticeText(shell->layoutStorageNotice()),
                     QString(saidInEnglish).replace("%copy", copy));
        }

        // « Ajouter » on the first card.
        const qsizetype petals = shell->layout().items.size();
        // Needs a rosette with room for one more: the rows with a damaged action keep all 3
        // petals, so this click makes 4.
        auto* card = qobject_cast<AddableItemCard*>(view.cards().first());
        QVERIFY(card);
        card->card()->click();
        QCOMPARE(shell->layout().items.size(), petals + 1);
        QCOMPARE(view.layout(), shell->layout());
        QVERIFY(view.saveFailureLabel()->isHidden());
        QCOMPARE(view.storageNoticeLabel()->text(), QString(saidAfterwards).replace("%copy", copy));
        // The copy must hold the damaged bytes exactly as they were, not a fresh encoding of the
        // part that could be read.
        QCOMPARE(contents(copy), kept);
        const PetalLayoutStore::Loaded next = readBack(shell.tree.path("quorvane.conf"));
        QCOMPARE(next.layout, shell->layout());
        QCOMPARE(actionNames(next.layout), actions);
        // The change replaced the damaged storage with a complete layout, so the next reading has
        // nothing to leave out and nothing to announce.
        QVERIFY(next.leftOutActions.isEmpty());
        QVERIFY(next.unreadable.isEmpty());
    }
};

// Makes the main function, with a QApplication since the tests use widgets. The .moc file has to
// be included below because the class with Q_OBJECT is declared in this source and not in a
// header.
QTEST_MAIN(TestActionsTab)
#include "tst_actions_tab.moc"
