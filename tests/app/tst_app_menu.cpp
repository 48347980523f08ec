// The tray menu: its rows in every state, the keys it shows, what its rows do, and the tray icon's
// download ring.
#include "CoordinatorShell.h"
#include "OptionalPrinting.h"
#include "app/AppMenu.h"
#include "app/FloatingPanel.h"
#include "app/MainWindowModel.h"
#include "app/MenuBarIcon.h"
#include "intelligence/controller/Intelligence.h"
#include "platform/FileManagerIntegration.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"

#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QShortcut>
#include <QtTest>

using namespace quorvane;
using namespace quorvane::test;
using Shortcut = platform::Shortcut;

// Checks the tray menu at two levels and then the images of its icon. The table-driven tests turn
// the rows computed from a bare `AppMenuState` into lines of text and compare them with French
// wording, without building a `QMenu`. The later tests build an `AppMenu` over a coordinator, an
// `Intelligence` or nothing, change the state beneath it and look at the live `QAction` objects.
// The last ones draw the download ring and the icon, sample a few pixels and save pictures for a
// person to look at. The expected texts are French, so a test that installs another language has
// to put French back.
Q_DECLARE_METATYPE(quorvane::AppMenuState)
Q_DECLARE_METATYPE(quorvane::platform::Shortcut)
Q_DECLARE_METATYPE(std::optional<QKeySequence>)

namespace {

// The rows as lines: "—" for a separator, "(…)" around a row that cannot be chosen, the key after
// " ⟨", a submenu's rows after " ▸ ".
template <typename Rows>
QStringList describe(const Rows& rows)
{
    // Works by recursion: a submenu's own rows go through the same function and are joined on one
    // line, so the depth of the menu never changes the number of lines. It is a template so that
    // the top rows and a submenu's rows may be held in different containers.
    QStringList lines;
    for (const MenuRow& row : rows) {
        switch (row.kind) {
        case MenuRow::Kind::separator:
            lines << QStringLiteral("—");
            break;
        case MenuRow::Kind::submenu:
            lines << row.text + QStringLiteral(" ▸ ") + describe(row.rows).join(QStringLiteral(" | "));
            break;
        case MenuRow::Kind::action:
        case MenuRow::Kind::label: {
            // The brackets go on before the key is added, so a row that cannot be chosen but has a
            // key would read "(text) ⟨key⟩".
            QString line = row.isEnabled ? row.text : QStringLiteral("(%1)").arg(row.text);
            if (!row.keyText.isEmpty())
                line += QStringLiteral(" ⟨%1⟩").arg(row.keyText);
            lines << line;
            break;
        }
        }
    }
    return lines;
}

// Besides being an expected line, this serves as a landmark: the tests look it up with `indexOf`
// to place the model's download rows just after it. The lookup compares the whole string, so it
// has to match the expected list exactly.
const QString folders =
    QStringLiteral("Ranger un dossier ▸ Bureau | Téléchargements | Documents | — | Autre dossier…");

// The rows every menu has, from the submenu of folders down, with the undo row as given.
QStringList permanentRows(const QString& undo, const QStringList& lastRun = {})
{
    // The order matters to callers: the two rows with keys are at indexes 0 and 1, which the test
    // of keys that cannot be shown overwrites by position. `lastRun` lands between the separator
    // and the undo row, and adds nothing when empty.
    return QStringList{QStringLiteral("Ranger le dossier au premier plan ⟨Ctrl+Alt+Espace⟩"),
                       QStringLiteral("Chercher des fichiers ⟨Ctrl+Alt+Maj+Espace⟩"), folders} +
           QStringList{QStringLiteral("—")} + lastRun +
           QStringList{undo,
                       QStringLiteral("—"),
                       QStringLiteral("Ouvrir Quorvane…"),
                       QStringLiteral("Réglages…"),
                       QStringLiteral("—"),
                       QStringLiteral("Quitter Quorvane")};
}

AppMenuState plainState()
{
    // The model and pack states keep their defaults, which must add no row: the "nothing to offer"
    // case expects the permanent rows alone.
    AppMenuState state;
    state.shortcut = Shortcut::defaultRosace();
    state.searchShortcut = Shortcut::defaultSearch();
    // The sizes are chosen for how they print. 309,855,456 bytes read "310 Mo" in the download
    // offer, and 3,398,849,248 bytes read "3,4 Go" in the pack's progress.
    state.modelSize = 309'855'456;
    state.packSize = 3'398'849'248;
    return state;
}

QAction* actionNamed(QMenu* menu, const QString& text)
{
    // Looks at the menu's top level only and wants the exact text, so it finds neither a folder
    // inside the submenu nor a row whose text carries a key after a tab. Returns null when nothing
    // matches, which the tests use to show that a row is absent.
    for (QAction* action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class TestAppMenu : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        // Each case starts from `plainState()`, changes only what it is about, and writes its
        // expected lines as the permanent rows plus insertions. The pack's rows go above them, the
        // model's rows just below the folders' submenu.
        QTest::addColumn<AppMenuState>("state");
        QTest::addColumn<QStringList>("rows");
        const QString undoOff = QStringLiteral("(Annuler le dernier rangement)");
        const QString undoOn = QStringLiteral("Annuler le dernier rangement");

        QTest::newRow("nothing to offer") << plainState() << permanentRows(undoOff);

        AppMenuState everything = plainState();
        // 0.426 tells cutting from rounding: the percentage must read 42, not 43. The amount
        // received is 0.426 × 3.4, about 1.45 Go, shown as "1,4".
        everything.packState = ModelState::downloading(0.426);
        everything.isFinderExtensionEnabled = false;
        everything.waitingVersion = QStringLiteral("2.1");
        // Of the run's three values, only the count of 12 and the title reach the text; the
        // leading 7 does not appear in the expected row.
        everything.undoableRun = UndoableRun{7, 12, QStringLiteral("Par catégorie")};
        everything.modelState = ModelState::downloading(0.426);
        QStringList all = {
            QStringLiteral(
                "(L'option photos et sons de Quorvane AI se télécharge · 42 % · 1,4 sur 3,4\u00a0Go)"),
            QStringLiteral("—"),
            QStringLiteral("Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers"),
            QStringLiteral("—"),
            QStringLiteral("Installer Quorvane 2.1…"),
            QStringLiteral("—")};
        all += permanentRows(undoOn, {QStringLiteral("(Dernier rangement : Par catégorie, 12 éléments)")});
        // The submenu is found again after the pack's rows were put on top, because those moved
        // every permanent row down.
        all.insert(all.indexOf(folders) + 1,
                   QStringLiteral("(Téléchargement du modèle de Quorvane AI, 42 %)"));
        QTest::newRow("every conditional row") << everything << all;

        AppMenuState failed = plainState();
        failed.packState = ModelState::failed(ModelState::Problem::interrupted(true));
        // A shortage of 10 bytes must read as "1 Mo": the amount is rounded up, so that the
        // message never says that 0 Mo is missing.
        failed.modelState = ModelState::failed(ModelState::Problem::diskFull(10));
        QStringList failedRows =
            QStringList{
                QStringLiteral("Reprendre le téléchargement de l'option photos et sons de Quorvane AI"),
                QStringLiteral("(Le téléchargement s'est arrêté. Il reprendra où il en était.)"),
                QStringLiteral("—")} +
            permanentRows(undoOff);
        // A download that goes on from its bytes is resumed; one that cannot is tried again.
        const qsizetype model = failedRows.indexOf(folders) + 1;
        failedRows.insert(model, QStringLiteral("Réessayer le téléchargement du modèle de Quorvane AI…"));
        failedRows.insert(
            model + 1, QStringLiteral("(Il manque 1 Mo sur ton disque. Libère de la place, puis réessaie.)"));
        QTest::newRow("both downloads failed") << failed << failedRows;

        AppMenuState damaged = plainState();
        damaged.packState = ModelState::failed(ModelState::Problem::corrupted());
        damaged.modelState = ModelState::failed(ModelState::Problem::noConnection(true));
        QStringList damagedRows =
            QStringList{QStringLiteral("Réessayer le téléchargement de l'option photos "
                                       "et sons de Quorvane AI"),
                        Wording::downloadProblem(DownloadProblem::corrupted()), QStringLiteral("—")} +
            permanentRows(undoOff);
        // The sentence comes from `Wording`, so this case checks that the menu uses the shared
        // wording, not how it is phrased. The brackets are added here because the reason is a row
        // that cannot be chosen.
        damagedRows[1] = QStringLiteral("(%1)").arg(damagedRows[1]);
        damagedRows.insert(damagedRows.indexOf(folders) + 1,
                           QStringLiteral("Reprendre le téléchargement du modèle de Quorvane AI…"));
        // The reason goes at +2 because the row to resume was inserted at +1 just before; swapping
        // the two insertions would swap the expected rows.
        damagedRows.insert(
            damagedRows.indexOf(folders) + 2,
            QStringLiteral("(%1)").arg(Wording::downloadProblem(DownloadProblem::noConnection(true))));
        QTest::newRow("pack damaged, model unreachable") << damaged << damagedRows;

        // Nothing received and nothing kept: the download is tried again, not resumed.
        AppMenuState unreached = plainState();
        unreached.packState = ModelState::failed(ModelState::Problem::interrupted(false));
        unreached.modelState = ModelState::failed(ModelState::Problem::noConnection(false));
        QStringList unreachedRows =
            QStringList{
                QStringLiteral("Réessayer le téléchargement de l'option photos et sons de Quorvane AI"),
                QStringLiteral("(Le téléchargement s'est arrêté. Il recommencera depuis le début.)"),
                QStringLiteral("—")} +
            permanentRows(undoOff);
        unreachedRows.insert(unreachedRows.indexOf(folders) + 1,
                             QStringLiteral("Réessayer le téléchargement du modèle de Quorvane AI…"));
        unreachedRows.insert(
            unreachedRows.indexOf(folders) + 2,
            QStringLiteral("(Pas de connexion au serveur. Vérifie ta connexion, puis réessaie.)"));
        QTest::newRow("nothing received") << unreached << unreachedRows;

        AppMenuState verifying = plainState();
        verifying.packState = ModelState::verifying();
        verifying.modelState = ModelState::verifying();
        QStringList verifyingRows =
            QStringList{QStringLiteral("(Vérification du fichier)"), QStringLiteral("—")} +
            permanentRows(undoOff);
        // The model's row and the pack's row read the same while verifying, so only the position
        // tells them apart: the pack's is at the top with a separator, the model's is under the
        // folders.
        verifyingRows.insert(verifyingRows.indexOf(folders) + 1, QStringLiteral("(Vérification du fichier)"));
        QTest::newRow("both verified") << verifying << verifyingRows;

        AppMenuState missing = plainState();
        // An installed pack needs nothing from the user, so it adds no row and the model's offer
        // is the only extra one.
        missing.packState = ModelState::installed();
        missing.modelState = ModelState::missing();
        QStringList missingRows = permanentRows(undoOff);
        missingRows.insert(missingRows.indexOf(folders) + 1,
                           QStringLiteral("Télécharger le modèle de Quorvane AI (310 Mo)…"));
        QTest::newRow("model missing, pack installed") << missing << missingRows;
        // Bytes of the model left by a download that a quit stopped: the download goes on.
        missing.isModelPartlyDownloaded = true;
        // Replaces the offer inserted above rather than adding a row: a partial download changes
        // the wording and drops the size. The previous case is unaffected, since the test table
        // took its own copy of the state and of the rows.
        missingRows[missingRows.indexOf(folders) + 1] =
            QStringLiteral("Reprendre le téléchargement du modèle de Quorvane AI…");
        QTest::newRow("model partly downloaded") << missing << missingRows;

        // A processor that cannot run the models is offered neither download, nor a resumption.
        for (AppMenuState unsupported : {missing, failed}) {
            // The loop works on copies. The first still has its partly downloaded model, the
            // second has both downloads failed, and in both cases every download row must go,
            // including the rows that give a reason.
            unsupported.canRunModels = false;
            QTest::newRow(unsupported.modelState.is(ModelState::Kind::missing)
                              ? "processor without the models' instructions, model missing"
                              : "processor without the models' instructions, both failed")
                << unsupported << permanentRows(undoOff);
        }

        AppMenuState titled = plainState();
        // With no count, the title stands alone, without a comma or "éléments". The ampersand must
        // come through unchanged in the row's text.
        titled.undoableRun = UndoableRun{3, std::nullopt, QStringLiteral("Doublons & copies")};
        QTest::newRow("a run with a title alone")
            << titled << permanentRows(undoOn, {QStringLiteral("(Dernier rangement : Doublons & copies)")});

        AppMenuState restored = plainState();
        // With neither count nor title there is nothing to say about the run, so its row is left
        // out, but the undo row is still enabled because a run exists.
        restored.undoableRun = UndoableRun{3, std::nullopt, std::nullopt};
        QTest::newRow("a run restored at start") << restored << permanentRows(undoOn);

        AppMenuState noKeys = plainState();
        // Covers the two ways to have no key text: a shortcut whose label has no key equivalent,
        // and no shortcut at all. Both rows stay enabled and lose only their key.
        noKeys.shortcut = Shortcut{96, Shortcut::control, QStringLiteral("F5")};
        noKeys.searchShortcut.reset();
        QStringList noKeyRows = permanentRows(undoOff);
        noKeyRows[0] = QStringLiteral("Ranger le dossier au premier plan");
        noKeyRows[1] = QStringLiteral("Chercher des fichiers");
        QTest::newRow("keys the menu cannot show") << noKeys << noKeyRows;
    }

    void rows()
    {
        QFETCH(AppMenuState, state);
        QFETCH(QStringList, rows);
        QCOMPARE(describe(AppMenu::rows(state)), rows);
    }

    void keyEquivalent_data()
    {
        // The label picks the key, in either case ("R" and "d" both give their letter), except for
        // the space bar, which is known by its code because its label is a translated word. Option
        // becomes Alt and command becomes Meta. A label of several characters or an empty one
        // gives no sequence at all, rather than a sequence without a key.
        QTest::addColumn<Shortcut>("shortcut");
        QTest::addColumn<std::optional<QKeySequence>>("key");
        QTest::newRow("the space bar whatever its label")
            << Shortcut{49, Shortcut::option, QStringLiteral("Espace")}
            << std::optional(QKeySequence(Qt::ALT | Qt::Key_Space));
        QTest::newRow("a letter") << Shortcut{15, Shortcut::control | Shortcut::option, QStringLiteral("R")}
                                  << std::optional(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_R));
        QTest::newRow("every modifier")
            << Shortcut{2, Shortcut::control | Shortcut::option | Shortcut::shift | Shortcut::command,
                        QStringLiteral("d")}
            << std::optional(QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::META | Qt::Key_D));
        QTest::newRow("an accented letter") << Shortcut{19, Shortcut::control, QStringLiteral("é")}
                                            << std::optional(QKeySequence(Qt::CTRL | Qt::Key_Eacute));
        QTest::newRow("a function key")
            << Shortcut{96, Shortcut::control, QStringLiteral("F5")} << std::optional<QKeySequence>();
        QTest::newRow("no label") << Shortcut{50, Shortcut::control, QString()}
                                  << std::optional<QKeySequence>();
    }

    void keyEquivalent()
    {
        QFETCH(Shortcut, shortcut);
        QFETCH(std::optional<QKeySequence>, key);
        QCOMPARE(AppMenu::keyEquivalent(shortcut), key);
    }

    // The menu writes a global key as the settings and the first-run window do, in the interface's
    // language, and leaves no key for Qt or a tray host to write in theirs; the key still answers
    // while the menu is open.
    void keysInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("rosace");
        QTest::addColumn<QString>("search");
        QTest::newRow("French") << QStringLiteral("fr") << QStringLiteral("Ctrl+Alt+Espace")
                                << QStringLiteral("Ctrl+Alt+Maj+Espace");
        QTest::newRow("English") << QStringLiteral("en") << QStringLiteral("Ctrl+Alt+Space")
                                 << QStringLiteral("Ctrl+Alt+Shift+Space");
    }

    void keysInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, rosace);
        QFETCH(QString, search);
        QVERIFY(Translations::install(language));
        // The installed language is shared by the whole process. The guard puts French back even
        // when a failed check returns early; otherwise the tests that follow would look for French
        // rows in an English menu.
        const auto restore = qScopeGuard([] { Translations::install(QStringLiteral("fr")); });
        QCOMPARE(Shortcut::defaultRosace().displayString(), rosace);

        // Built after the language is installed, so that the menu's texts are made in that
        // language.
        CoordinatorShell shell;
        shell->start();
        AppMenu menu({shell.coordinator.get()});
        const QList<QAction*> actions = menu.menu()->actions();
        // Qt shows what follows a tab in a menu text in the shortcut column. Including the tab in
        // the search makes the whole key match, not just its ending.
        const auto keyed = [&](const QString& key) {
            return std::find_if(actions.cbegin(), actions.cend(), [&](const QAction* action) {
                return action->text().endsWith(QLatin1Char('\t') + key);
            });
        };
        QVERIFY(keyed(rosace) != actions.cend());
        QVERIFY(keyed(search) != actions.cend());
        for (const QAction* action : actions)
            QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->text()));

        // The keys are the open menu's own shortcuts.
        QMap<QKeySequence, QShortcut*> keys;
        // The map sorts by key sequence, so the comparison below does not depend on the order of
        // the child objects. The sequence without Shift has the smaller value and comes first.
        for (QShortcut* key : menu.menu()->findChildren<QShortcut*>())
            keys.insert(key->key(), key);
        const QKeySequence searchKey(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_Space);
        QCOMPARE(keys.keys(),
                 (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Space), searchKey}));
        // `popup` returns at once, unlike `exec`, so the test can go on while the menu is open.
        menu.menu()->popup(QPoint(10, 10));
        QTRY_VERIFY(menu.menu()->isVisible());
        // Emitting the signal stands in for the key press. The two checks after it do not wait, so
        // the handler has to close the menu and open the search panel before the emit returns.
        emit keys.value(searchKey)->activated();
        QVERIFY(!menu.menu()->isVisible());
        QVERIFY(shell->resultsPanel()->isVisible());
    }

    // The offer to install « Ranger avec Quorvane » installs it and goes away; when the action is
    // removed behind the application's back, the offer is back the next time the menu opens.
    void contextActionRowInstallsTheAction()
    {
        // The action is installed under this temporary folder, so the user's own file manager is
        // left alone. The integration is declared before the shell because the shell's backends
        // keep its address, and so it is destroyed after it.
        TempTree home;
        const platform::FileManagerIntegration integration(home.path(), QStringLiteral("quorvane"));
        const auto nautilus = platform::FileManagerIntegration::FileManager::nautilus;
        CoordinatorShell shell(std::nullopt, [&](ShellBackends& backends) {
            backends.fileManagerIntegration = &integration;
            backends.fileManager = nautilus;
        });
        shell->start();
        AppMenu menu({shell.coordinator.get()});
        const QString offer =
            QStringLiteral("Activer « Ranger avec Quorvane » dans le gestionnaire de fichiers");
        QAction* row = actionNamed(menu.menu(), offer);
        QVERIFY(row);
        row->trigger();
        QVERIFY(integration.isInstalled(nautilus));
        QVERIFY(!actionNamed(menu.menu(), offer));

        // Deleting the file tells the menu nothing, so the offer is still absent right after.
        // Emitting `aboutToShow` stands in for opening the menu, which is when the installation is
        // looked at again.
        QVERIFY(QFile::remove(integration.actionPath(nautilus)));
        QVERIFY(!actionNamed(menu.menu(), offer));
        emit menu.menu()->aboutToShow();
        QVERIFY(actionNamed(menu.menu(), offer));
    }

    // A download's progress changes the rows' texts without replacing the menu's actions, which a
    // tray host would have to fetch again.
    void progressUpdatesTheRowsInPlace()
    {
        // Declared before the menu, which points to it, so the menu is destroyed first. No
        // coordinator is given, so the rows carry no key and can be compared by their plain text.
        Intelligence intelligence{Intelligence::Settings{}};
        AppMenu menu({nullptr, &intelligence});
        intelligence.setPackState(ModelState::downloading(0.1));
        QAction* top = menu.menu()->actions().first();
        QVERIFY(top->text().startsWith(
            QStringLiteral("L'option photos et sons de Quorvane AI se télécharge · 10 %")));
        // Progress a moment later waits its turn, then shows in place, its latest value only.
        intelligence.setPackState(ModelState::downloading(0.3));
        // 30 % is replaced before it is ever shown: the row still reads 10 % just after both
        // calls, then goes to 50 %.
        intelligence.setPackState(ModelState::downloading(0.5));
        QVERIFY(top->text().startsWith(
            QStringLiteral("L'option photos et sons de Quorvane AI se télécharge · 10 %")));
        QTRY_VERIFY(top->text().startsWith(
            QStringLiteral("L'option photos et sons de Quorvane AI se télécharge · 50 %")));
        QCOMPARE(menu.menu()->actions().first(), top);
        QVERIFY(!top->isEnabled());
        // A change of kind is not held back as progress is: the pack's rows are gone as soon as
        // the call returns, and the first action is the first permanent row again.
        intelligence.setPackState(ModelState::installed());
        QCOMPARE(menu.menu()->actions().first()->text(), QStringLiteral("Ranger le dossier au premier plan"));
        // One action for each row, separators included.
        QCOMPARE(menu.menu()->actions().size(), menu.rows().size());
    }

    // A row that comes or goes leaves the other rows' actions in place: a tray host names each row
    // by its action, and a click it sends for a row it read just before the change still reaches
    // that row.
    void rowsThatStayKeepTheirActions()
    {
        int quits = 0;
        Intelligence intelligence{Intelligence::Settings{}};
        AppMenu menu({nullptr, &intelligence, nullptr, [&quits] { ++quits; }});
        const QStringList staying{QStringLiteral("Ouvrir Quorvane…"), QStringLiteral("Réglages…"),
                                  QStringLiteral("Quitter Quorvane")};
        // `QPointer` turns null when its action is deleted, so an action that was replaced is
        // noticed instead of leaving a dangling pointer.
        QList<QPointer<QAction>> shown;
        for (const QString& text : staying) {
            shown.append(actionNamed(menu.menu(), text));
            QVERIFY2(shown.last(), qPrintable(text));
        }
        // The pack's progress row comes, then goes.
        for (const ModelState& state : {ModelState::downloading(0.1), ModelState::installed()}) {
            // The count is taken before each change so that the test can prove that a row really
            // came or went; without that, actions that stay would prove nothing.
            const qsizetype rowCount = menu.menu()->actions().size();
            intelligence.setPackState(state);
            // Carries out pending `deleteLater` calls now. Without it, an action already given up
            // by the menu would still look alive to the checks below.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(menu.menu()->actions().size() != rowCount);
            QCOMPARE(menu.menu()->actions().size(), menu.rows().size());
            for (qsizetype i = 0; i < staying.size(); ++i) {
                QVERIFY2(shown[i], qPrintable(staying[i]));
                // Looks the row up again by its text and compares addresses: being alive is not
                // enough, the old action must still be the one in the menu.
                QCOMPARE(actionNamed(menu.menu(), staying[i]), shown[i].data());
            }
        }
        // The last of the three is the quit row, so this plays a late click on an action obtained
        // before both changes.
        shown.last()->trigger();
        QCOMPARE(quits, 1);
        // The rows are those a menu built anew shows, in the same order.
        AppMenu fresh({nullptr, &intelligence});
        QCOMPARE(menu.menu()->actions().size(), fresh.menu()->actions().size());
        for (qsizetype i = 0; i < fresh.menu()->actions().size(); ++i) {
            QCOMPARE(menu.menu()->actions()[i]->text(), fresh.menu()->actions()[i]->text());
            QCOMPARE(menu.menu()->actions()[i]->isSeparator(), fresh.menu()->actions()[i]->isSeparator());
        }
    }

    // "Réglages…" brings the main window up on its General tab; "Ouvrir Quorvane…" keeps the tab.
    void mainWindowRows()
    {
        // The menu is given no services here, so its rows act on the shared model; the test sets
        // that one rather than a model of its own.
        MainWindowModel& model = MainWindowModel::shared();
        int opened = 0;
        // Counts the requests to open the window instead of opening one. Starting on the History
        // tab makes the two rows differ: the first must leave it there, the second must move to
        // General.
        model.setOpen(OpenMainWindow{[&opened] { ++opened; }});
        model.setTab(MainTab::history);
        AppMenu menu({});
        actionNamed(menu.menu(), QStringLiteral("Ouvrir Quorvane…"))->trigger();
        QCOMPARE(opened, 1);
        QCOMPARE(model.tab(), MainTab::history);
        actionNamed(menu.menu(), QStringLiteral("Réglages…"))->trigger();
        QCOMPARE(opened, 2);
        QCOMPARE(model.tab(), MainTab::general);
        // The shared model outlives this test, while the callback refers to the local `opened`, so
        // it has to be removed before returning.
        model.setOpen(std::nullopt);
    }

    // The ring at 0, a half and all of the download, black for a light panel and white for a dark
    // one, saved for a look; out-of-range fractions are clamped.
    void ringImage_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            for (const double fraction : {0.0, 0.5, 1.0}) {
                QTest::addRow("%s %g", dark ? "dark" : "light", fraction) << fraction << dark;
            }
        }
    }

    void ringImage()
    {
        QFETCH(double, fraction);
        QFETCH(bool, dark);
        const QColor ink = MenuBarIcon::panelTextColor(dark);
        const QImage ring = MenuBarIcon::ringImage(fraction, ink, 8);
        // At a scale of 8, 112 pixels make a ring 14 units wide.
        QCOMPARE(ring.size(), QSize(112, 112));
        QCOMPARE(ring.devicePixelRatio(), 8.0);
        // The stroke's middle at the top, right, bottom and left, clockwise from the top.
        const QList<QPoint> compass{{56, 8}, {103, 56}, {56, 103}, {8, 56}};
        // The fraction at which the arc, going clockwise, arrives at each point of `compass`, in
        // the same order. The far points are at 103 because pixels run from 0 to 111, and 111 − 8
        // = 103 mirrors pixel 8.
        const QList<double> reached{0.0, 0.25, 0.5, 0.75};
        for (int i = 0; i < 4; ++i) {
            const QColor pixel = ring.pixelColor(compass[i]);
            // The mask drops the alpha: the arc and the track under it are the same ink and differ
            // only in opacity.
            QCOMPARE(pixel.rgb() & 0xffffff, ink.rgb() & 0xffffff);
            // The arc covers the points it has passed (round ends reach a little further).
            const bool covered = fraction > 0 && fraction >= reached[i];
            // The arc is opaque and the bare track has an alpha of about 102, 40 % of 255. At a
            // half, the top, right and bottom are covered and the left shows the track. At 0 even
            // the top must show the track, although its threshold is 0, hence the separate test
            // for a fraction above 0.
            QVERIFY2(covered ? pixel.alpha() == 255 : qAbs(pixel.alpha() - 102) <= 2,
                     qPrintable(QStringLiteral("point %1: alpha %2").arg(i).arg(pixel.alpha())));
        }
        // The middle and the corners stay fully transparent, so the ring hides nothing inside or
        // around it.
        QCOMPARE(ring.pixelColor(56, 56).alpha(), 0);
        QCOMPARE(ring.pixelColor(0, 0).alpha(), 0);

        // On the panel's own colour, scaled as a 22-pixel tray shows it.
        QImage onPanel(QSize(160, 160), QImage::Format_ARGB32);
        // A new `QImage` holds undefined pixels, so it is filled whole before anything is drawn on
        // it.
        onPanel.fill(dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
        QPainter painter(&onPanel);
        // The target rectangle sets the drawn size, so the image's pixel ratio of 8 does not
        // shrink it: 112 pixels with a margin of 24 on each side fill the 160.
        painter.drawImage(QRect(24, 24, 112, 112), ring);
        painter.end();
        QVERIFY(onPanel.save(QDir(testOutputFolder())
                                 .filePath(QStringLiteral("menu_bar_ring-%1-%2.png")
                                               .arg(dark ? "dark" : "light")
                                               .arg(int(fraction * 100))),
                             "PNG"));
    }

    void ringClampsItsFraction()
    {
        const QColor ink = MenuBarIcon::panelTextColor(false);
        // Whole images are compared, so 1.7 must give exactly the full ring and −0.3 exactly the
        // empty one.
        QCOMPARE(MenuBarIcon::ringImage(1.7, ink, 2), MenuBarIcon::ringImage(1, ink, 2));
        QCOMPARE(MenuBarIcon::ringImage(-0.3, ink, 2), MenuBarIcon::ringImage(0, ink, 2));
    }

    // The tray icon: the application's image alone, with the ring around it while the pack
    // downloads; saved at the tray's sizes on light and dark panels.
    void trayIcon()
    {
        const QIcon application(QStringLiteral(":/app/quorvane.svg"));
        QVERIFY(!application.isNull());
        // Equal cache keys mean that the icon is handed back as it is, not redrawn, when there is
        // no download to show.
        QCOMPARE(MenuBarIcon::icon(application, ModelState::installed(), false, 1).cacheKey(),
                 application.cacheKey());
        for (const bool dark : {false, true}) {
            const QIcon icon = MenuBarIcon::icon(application, ModelState::downloading(0.426), dark, 1);
            // The five sizes add up to 182 and the six gaps to 48, which makes 230 wide. The
            // tallest icon, 64, with 8 above and below makes 80.
            QImage strip(QSize(16 + 22 + 32 + 48 + 64 + 6 * 8, 80), QImage::Format_ARGB32);
            strip.fill(dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xf2, 0xf2, 0xf2));
            QPainter painter(&strip);
            int x = 8;
            for (const int size : {16, 22, 32, 48, 64}) {
                const QPixmap pixmap = icon.pixmap(QSize(size, size));
                // `QIcon` may return a pixmap smaller than the one asked for; this makes sure that
                // each tray size is really provided.
                QCOMPARE(pixmap.size(), QSize(size, size));
                painter.drawPixmap(x, 8, pixmap);
                x += size + 8;
            }
            painter.end();
            // The ring's top is drawn in the panel's text colour.
            const QImage large = icon.pixmap(QSize(64, 64)).toImage();
            // At 42.6 % the arc has already passed the top, so this pixel belongs to the arc. Only
            // its colour is compared, not its opacity.
            QCOMPARE(large.pixelColor(32, 2).rgb() & 0xffffff,
                     MenuBarIcon::panelTextColor(dark).rgb() & 0xffffff);
            QVERIFY(
                strip.save(QDir(testOutputFolder())
                               .filePath(QStringLiteral("menu_bar_icon-%1.png").arg(dark ? "dark" : "light")),
                           "PNG"));
        }
    }
};

// Supplies a `main` with a `QApplication`, which menus and pixmaps need. The `.moc` include below
// is required because the `Q_OBJECT` class is defined in a source file and not in a header.
QTEST_MAIN(TestAppMenu)
#include "tst_app_menu.moc"
