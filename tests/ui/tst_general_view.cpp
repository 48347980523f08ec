/*
 * Builds a GeneralView from plain input values, then reads its rows, buttons, menus and switches,
 * and presses them to see what the view reports back. The view reports a request through its
 * Actions and goes on showing the values it was given until setInputs() hands it new ones, so many
 * checks come in pairs: what was reported, and what is still displayed. Most tests never show the
 * view and ask for visibility relative to it; only the last one opens real windows, saves pictures
 * of them and checks their layout. The expected sentences are French unless a test installs
 * another language, so a test that does so has to put French back.
 */
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "ViewRendering.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PlainButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/foundation/ToggleSwitch.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"
#include "ui/mainwindow/GeneralView.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowView.h"
#include "ui/mainwindow/SettingRow.h"

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>
#include <memory>

using namespace quorvane;
using platform::Shortcut;
using test::FakeAppearance;

namespace {

// The common starting point: each test copies it and changes only the fields it is about. The pack
// is not downloaded, both shortcuts are the defaults and no language has been chosen. The size
// matters too, since the removal dialog's text is worked out from it: 2,870,000,000 bytes reads as
// 2,9 Go.
GeneralView::Inputs inputs()
{
    GeneralView::Inputs in;
    in.pack = ModelProgress::missing();
    in.packSize = 2'870'000'000;
    in.shortcut = Shortcut::defaultRosace();
    in.searchShortcut = Shortcut::defaultSearch();
    in.language = LanguageSetting{{"fr", "en"}, "fr", "fr", std::nullopt};
    in.version = "0.1.0 (412)";
    return in;
}

// What the view reported, one line per call.
struct Calls
{
    // The lambdas below hold the address of this object, so it has to stay where it is and outlive
    // the view. Each test therefore declares its Calls before its GeneralView: a view destroyed
    // while recording still reports, and needs this list at that moment.
    QStringList lines;
    GeneralView::Actions actions()
    {
        GeneralView::Actions a;
        // A bool goes through arg() as a number, which is why the expected lines read "launch 1"
        // and "launch 0".
        a.onLaunchAtLoginChange = [this](bool on) { lines << QStringLiteral("launch %1").arg(on); };
        a.onDownloadPack = [this] { lines << "download"; };
        a.onRemovePack = [this] { lines << "remove"; };
        a.onShortcut = [this](const Shortcut& s) { lines << "shortcut " + s.displayString(); };
        a.onShortcutRecording = [this](bool on) { lines << QStringLiteral("recording %1").arg(on); };
        // An empty optional means that the computer's language is followed, and is written as
        // "language none" so that it can be told from a language code.
        a.onLanguage = [this](const std::optional<QString>& code) {
            lines << "language " + code.value_or("none");
        };
        a.onRelaunch = [this] { lines << "relaunch"; };
        a.onAdvanced = [this](const AdvancedSettings& s) {
            lines << QStringLiteral("advanced %1 %2").arg(s.usageStatistics).arg(s.errorReports);
        };
        a.onShowsAdvanced = [this](bool on) { lines << QStringLiteral("shows %1").arg(on); };
        return a;
    }
};

// Hands the event straight to the recorder, so neither keyboard focus nor a shown window is
// needed. The position is the platform's key code, turned into the native scan code the event
// carries; a position with no X11 equivalent gives 0. The Qt key is passed separately and has to
// agree with it, as with 40 and Qt::Key_K.
void press(ShortcutRecorder* recorder, int position, int key, Qt::KeyboardModifiers modifiers)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers,
                          platform::KeyCodes::x11KeyCode(position).value_or(0), 0, 0);
    recorder->handle(event);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once per row of
// the slot with the same name ending in _data. All the tests share one fake appearance, so a
// colour scheme set by one stays in force for the next unless it is put back.
class TestGeneralView : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private slots:
    // The screen, the appearance and the font are set before any widget exists, because the
    // rendering test measures layouts that depend on them. A failure here keeps the tests from
    // running.
    void initTestCase()
    {
        QVERIFY(test::useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    // The fake belongs to this test object, so it is uninstalled before the object goes, to leave
    // no pointer to it behind.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    void packRow_data()
    {
        QTest::addColumn<ModelProgress>("pack");
        QTest::addColumn<QString>("button"); // empty: none
        // The label depends on whether a retry can build on bytes already there: "Reprendre" when
        // the problem says some were kept, "Réessayer" when it starts over. An interrupted
        // download gives the first with true and the second with false, and a full disk counts as
        // nothing kept unless told otherwise.
        QTest::newRow("missing") << ModelProgress::missing() << "Télécharger";
        QTest::newRow("interrupted") << ModelProgress::failed(DownloadProblem::interrupted(true))
                                     << "Reprendre";
        QTest::newRow("interrupted, nothing kept")
            << ModelProgress::failed(DownloadProblem::interrupted(false)) << "Réessayer";
        QTest::newRow("no connection")
            << ModelProgress::failed(DownloadProblem::noConnection(true)) << "Reprendre";
        QTest::newRow("no connection, nothing kept")
            << ModelProgress::failed(DownloadProblem::noConnection(false)) << "Réessayer";
        QTest::newRow("disk full") << ModelProgress::failed(DownloadProblem::diskFull(10)) << "Réessayer";
        QTest::newRow("disk full, bytes kept")
            << ModelProgress::failed(DownloadProblem::diskFull(10, true)) << "Reprendre";
        QTest::newRow("corrupted") << ModelProgress::failed(DownloadProblem::corrupted()) << "Réessayer";
        QTest::newRow("installed") << ModelProgress::installed() << "Retirer";
        // While work is going on there is nothing to press, so the empty label stands for a hidden
        // button.
        QTest::newRow("downloading") << ModelProgress::downloading(0.5) << "";
        QTest::newRow("verifying") << ModelProgress::verifying() << "";
    }

    // On a processor the models cannot run on, the row says which instruction sets it lacks, and
    // offers no download; a pack already there can still be removed.
    void packRowOnUnsupportedProcessor_data()
    {
        QTest::addColumn<ModelProgress>("pack");
        QTest::addColumn<QString>("button"); // empty: none
        // The same states as in the usual row, with other results: a download that could be
        // resumed loses its button here, and only the installed pack keeps one.
        QTest::newRow("missing") << ModelProgress::missing() << "";
        QTest::newRow("interrupted") << ModelProgress::failed(DownloadProblem::interrupted(true)) << "";
        QTest::newRow("installed") << ModelProgress::installed() << "Retirer";
    }
    void packRowOnUnsupportedProcessor()
    {
        QFETCH(ModelProgress, pack);
        QFETCH(QString, button);
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.pack = pack;
        in.missingInstructions = {"AVX2", "FMA"};
        GeneralView view(in, calls.actions(), false);
        // The processor's message wins over the state of the pack: the row is an error with this
        // same sentence in all three cases, even for an installed pack.
        QVERIFY(view.packRow()->isError());
        QCOMPARE(view.packRow()->description(),
                 "Ton processeur n'a pas AVX2, FMA, dont les modèles de Quorvane AI ont besoin : ils ne "
                 "peuvent pas fonctionner sur cet ordinateur.");
        // The view is never shown, so isVisible() would be false for all its children.
        // isVisibleTo() tells whether the button would appear if the view did.
        QCOMPARE(view.packButton()->isVisibleTo(&view), !button.isEmpty());
        if (!button.isEmpty())
            QCOMPARE(view.packButton()->text(), button);
        // A processor that has them all: the row is the usual one again.
        in.missingInstructions.clear();
        // The same view is updated rather than a new one built, which proves that the error and
        // the hidden button are undone. Each of the three states has a button on a usual
        // processor, hence the unconditional check.
        view.setInputs(in);
        QVERIFY(!view.packRow()->isError());
        QVERIFY(view.packButton()->isVisibleTo(&view));
    }

    void packRow()
    {
        QFETCH(ModelProgress, pack);
        QFETCH(QString, button);
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.pack = pack;
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.packButton()->isVisibleTo(&view), !button.isEmpty());
        // A failed download is not shown as an error of the row; what sets it apart here is the
        // button's label.
        QVERIFY(!view.packRow()->isError());
        if (button.isEmpty())
            return;
        QCOMPARE(view.packButton()->text(), button);
        view.packButton()->click();
        // Every state with a button other than the installed one asks for a download, with the
        // same single call whether it starts, resumes or retries.
        if (pack.kind != ModelProgress::Kind::installed) {
            QCOMPARE(calls.lines, QStringList{"download"});
            return;
        }
        // Removing asks first: "Fermer" does nothing, "Retirer" removes once.
        QVERIFY(view.removalDialog());
        QCOMPARE(view.removalDialog()->text(), "Retirer l'option photos et sons ?");
        QCOMPARE(view.removalDialog()->informativeText(),
                 "Les 2,9\u00A0Go sont rendus à ton disque. Tu pourras le télécharger à nouveau ici.");
        // Finds a button by its visible title. If no title matches, nothing is clicked and the
        // dialog stays open, so the wait that follows fails instead of passing silently.
        const auto choose = [&view](const QString& title) {
            for (QAbstractButton* b : view.removalDialog()->buttons())
                if (b->text() == title)
                    b->click();
        };
        choose("Fermer");
        // The dialog does not have to be gone as soon as the click returns, so this lets the event
        // loop run until the view no longer has one. The second press must come after that, or
        // choose() could act on the old dialog.
        QTRY_VERIFY(!view.removalDialog());
        QCOMPARE(calls.lines, QStringList());
        view.packButton()->click();
        choose("Retirer");
        QTRY_VERIFY(!view.removalDialog());
        // The whole list is compared, so this also proves that cancelling added nothing and that
        // confirming reported once.
        QCOMPARE(calls.lines, QStringList{"remove"});
    }

    void launchAtLogin_data()
    {
        QTest::addColumn<LaunchAtLogin>("state");
        QTest::addColumn<bool>("couldNotChange");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<bool>("openSettings");
        QTest::addColumn<QString>("note");
        QTest::newRow("off") << LaunchAtLogin::off << false << false << false
                             << "L'app reste dans la zone de notification.";
        QTest::newRow("on") << LaunchAtLogin::on << false << true << false
                            << "L'app reste dans la zone de notification.";
        // Waiting for approval counts as on for the switch, since the user did ask for it, and it
        // is the one case that offers the system's settings.
        QTest::newRow("waiting for approval")
            << LaunchAtLogin::needsApproval << false << true << true
            << "Le système le bloque : autorise Quorvane dans les Paramètres.";
        // A failed change leaves the state as it was, here off, and comes as a separate flag that
        // replaces the note and marks the row as an error.
        QTest::newRow("failed") << LaunchAtLogin::off << true << false << false
                                << "Le système n'a pas pu changer ce réglage.";
    }

    void launchAtLogin()
    {
        QFETCH(LaunchAtLogin, state);
        QFETCH(bool, couldNotChange);
        QFETCH(bool, switchOn);
        QFETCH(bool, openSettings);
        QFETCH(QString, note);
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.launchAtLogin = state;
        in.couldNotChange = couldNotChange;
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.launchAtLoginSwitch()->isChecked(), switchOn);
        QCOMPARE(view.openSystemSettingsButton()->isVisibleTo(&view), openSettings);
        QCOMPARE(view.launchAtLoginRow()->description(), note);
        QCOMPARE(view.launchAtLoginRow()->isError(), couldNotChange);
        // The switch asks, and shows the state handed back.
        view.launchAtLoginSwitch()->click();
        // The request is the opposite of what the switch shows, not of whether the launch really
        // works: while approval is awaited the switch is on, so a click reports "launch 0".
        QCOMPARE(calls.lines, QStringList{QStringLiteral("launch %1").arg(!switchOn)});
        QCOMPARE(view.launchAtLoginSwitch()->isChecked(), switchOn);
    }

    // A refusal takes the row's place over the coordinator's sentence until the recorder records;
    // the coordinator's sentence then shows again while it lasts. The two recorders report apart.
    void shortcutRows()
    {
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.shortcutError = "Ctrl+Alt+K est déjà pris par une autre app. Choisis-en un autre.";
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.shortcutRow()->description(), *in.shortcutError);
        QVERIFY(view.shortcutRow()->isError());
        QCOMPARE(view.searchShortcutRow()->description(),
                 "Ouvre la fenêtre de recherche, depuis n'importe quelle app. Clique sur la touche pour la "
                 "changer.");
        QVERIFY(!view.searchShortcutRow()->isError());

        view.recorder()->start();
        // Ctrl+Space is refused and the recorder keeps listening, so the next combination needs no
        // second start().
        press(view.recorder(), platform::KeyCode::space, Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(view.shortcutRow()->description(),
                 "Le système se sert déjà de cette combinaison. Choisis-en une autre.");
        QVERIFY(view.shortcutRow()->isError());
        press(view.recorder(), 40, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
        // The refused key left no trace in the list. The recording is reported as over before the
        // new shortcut is, so an owner has its keys back by the time it receives the combination.
        QCOMPARE(calls.lines, (QStringList{"recording 1", "recording 0", "shortcut Ctrl+Alt+K"}));
        // The inputs still hold the earlier error, so it returns once the refusal is gone. Only
        // the owner can clear it, as the next lines do by handing back new inputs.
        QCOMPARE(view.shortcutRow()->description(), *in.shortcutError);
        in.shortcutError.reset();
        in.shortcut = Shortcut{40, Shortcut::control | Shortcut::option, "K"};
        view.setInputs(in);
        QCOMPARE(view.shortcutRow()->description(),
                 "Clique sur la touche pour en choisir un autre. Marche depuis n'importe quelle app.");
        QVERIFY(!view.shortcutRow()->isError());
        QCOMPARE(view.recorder()->shortcut().displayString(), "Ctrl+Alt+K");

        view.searchRecorder()->start();
        // The Meta key alone is not enough of a modifier. The refusal lands on the search row, and
        // the other row must stay free of error.
        press(view.searchRecorder(), 40, Qt::Key_K, Qt::MetaModifier);
        QCOMPARE(view.searchShortcutRow()->description(),
                 "Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.");
        QVERIFY(!view.shortcutRow()->isError());
        // Going away while recording still gives the keys back.
        calls.lines.clear();
        {
            // Destroying the view is what ends the recording here: "recording 1" comes from
            // start() and "recording 0" from the end of this block. Without the second, the owner
            // would go on believing that keys are being recorded.
            GeneralView gone(in, calls.actions(), false);
            gone.searchRecorder()->start();
        }
        QCOMPARE(calls.lines, (QStringList{"recording 1", "recording 0"}));
    }

    // The red line of a combination the search already opens quotes the search row's own title, in
    // French and English, where the English line said "Search for files" above a row reading
    // "Search files".
    void shortcutTakenBySearchNamesItsRow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("line");
        QTest::newRow("français") << "fr"
                                  << "Ctrl+Alt+K ouvre déjà « Chercher des fichiers ». Choisis-en un autre.";
        QTest::newRow("english") << "en"
                                 << "Ctrl+Alt+K already opens “Search files”. Choose another one.";
    }
    void shortcutTakenBySearchNamesItsRow()
    {
        QFETCH(QString, language);
        QFETCH(QString, line);
        // The language is installed before the sentence and the view are made, as both take their
        // text from it. The guard puts French back even when a comparison fails and leaves the
        // test early.
        QVERIFY(Translations::install(language));
        const auto french = qScopeGuard([] { Translations::install("fr"); });
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.shortcutError = Wording::shortcutUsedByOther("Ctrl+Alt+K", true);
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.shortcutRow()->description(), line);
        // Ties the expected line to the title actually displayed. Renaming the row without
        // changing the sentence fails here, even if the sentence still matches its literal.
        QVERIFY(line.contains(view.searchShortcutRow()->title()));
    }

    void languageRow_data()
    {
        QTest::addColumn<LanguageSetting>("language");
        QTest::addColumn<bool>("relaunch");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("menuTitle");
        // After the available languages come the computer's language, the one running and the one
        // chosen, if any. A relaunch is offered when the language wanted, which is the chosen one
        // or else the computer's, differs from the running one: "en", "fr" and no choice gives
        // true, while "fr", "en" and "en" gives false.
        QTest::newRow("following, same") << LanguageSetting{{"fr", "en"}, "fr", "fr", std::nullopt} << false
                                         << "Quorvane suit la langue de ton ordinateur."
                                         << "Langue de l'ordinateur";
        QTest::newRow("following, changed")
            << LanguageSetting{{"fr", "en"}, "en", "fr", std::nullopt} << true
            << "Quorvane suivra la langue de ton ordinateur, English, au prochain "
               "lancement."
            << "Langue de l'ordinateur";
        QTest::newRow("chosen, running")
            << LanguageSetting{{"fr", "en"}, "fr", "en", "en"} << false
            << "Quorvane reste en English, quelle que soit la langue de l'ordinateur."
            << "English";
        QTest::newRow("chosen, next launch") << LanguageSetting{{"fr", "en"}, "fr", "fr", "en"} << true
                                             << "Quorvane passera en English au prochain lancement."
                                             << "English";
    }

    void languageRow()
    {
        QFETCH(LanguageSetting, language);
        QFETCH(bool, relaunch);
        QFETCH(QString, note);
        QFETCH(QString, menuTitle);
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.language = language;
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.separatorCount(), 5);
        QCOMPARE(view.relaunchButton()->isVisibleTo(&view), relaunch);
        QCOMPARE(view.languageRow()->description(), note);
        // Only the start of the button's text is compared, so it may carry something after the
        // title.
        QVERIFY(view.languageButton()->text().startsWith(menuTitle));
        QStringList entries;
        for (QAction* action : view.languageMenu()->actions())
            entries << (action->isSeparator() ? "—" : action->text() + (action->isChecked() ? " ✓" : ""));
        // The first entry names the computer's language, whatever is running or chosen: it reads
        // "Langue de l'ordinateur (English)" when only the computer has changed.
        const QString mac =
            "Langue de l'ordinateur (" + QString(language.macLanguage == "fr" ? "Français" : "English") + ")";
        // Exactly one entry is ticked. An empty choice equals neither "fr" nor "en", so the tick
        // then falls on the computer's entry.
        QCOMPARE(entries, (QStringList{mac + (language.chosen ? "" : " ✓"), "—",
                                       "Français" + QString(language.chosen == "fr" ? " ✓" : ""),
                                       "English" + QString(language.chosen == "en" ? " ✓" : "")}));
        // The separator takes index 1, so 0 is the computer's language and 3 is English.
        // Triggering an entry reports it even if it is already the current one, as English is in
        // two of the cases.
        view.languageMenu()->actions().at(0)->trigger();
        view.languageMenu()->actions().at(3)->trigger();
        // The inputs have not changed since the two choices, so the button is still there exactly
        // when the row's data says so.
        if (relaunch)
            view.relaunchButton()->click();
        QCOMPARE(calls.lines, QStringList({"language none", "language en"}) +
                                  (relaunch ? QStringList{"relaunch"} : QStringList{}));

        in.language.reset();
        view.setInputs(in);
        // Without a language setting the row disappears along with one separator, so that no stray
        // line is left between its neighbours.
        QCOMPARE(view.separatorCount(), 4);
        QVERIFY(!view.languageRow()->isVisibleTo(&view));
    }

    void updatesRow()
    {
        Calls calls;
        GeneralView::Inputs in = inputs();
        GeneralView view(in, calls.actions(), false);
        QCOMPARE(view.updatesRow()->description(), "Version 0.1.0 (412)");
        QVERIFY(!view.updateButton()->isVisibleTo(&view));
        in.offersUpdateCheck = true;
        view.setInputs(in);
        QCOMPARE(view.updatesRow()->description(),
                 "Version 0.1.0 (412). Quorvane cherche les nouvelles versions chaque jour.");
        QVERIFY(view.updateButton()->isVisibleTo(&view));
        // Offering the check and being able to run it are separate: offersUpdateCheck alone brings
        // the button and the longer text, and the button stays disabled.
        QVERIFY(!view.updateButton()->isEnabled());
        QVERIFY(Translations::install("en"));
        // These two functions are static, so the English wording is checked without building a
        // second view. The size also follows the language: "2.9" here, "2,9" in French.
        QCOMPARE(GeneralView::updatesText("0.1.0 (412)", true),
                 "Version 0.1.0 (412). Quorvane looks for new versions every day.");
        QCOMPARE(GeneralView::removalMessage(2'870'000'000),
                 "The 2.9\u00A0GB go back to your disk. You can download it again here.");
        // The tests that follow compare with French text.
        QVERIFY(Translations::install("fr"));
    }

    // The disclosure opens and closes at once and tells its owner; each switch changes its consent
    // alone.
    void advancedArea()
    {
        Calls calls;
        GeneralView::Inputs in = inputs();
        in.advanced = {false, true};
        GeneralView view(in, calls.actions(), false);
        QVERIFY(!view.advancedArea()->isVisibleTo(&view));
        QCOMPARE(view.advancedHeader()->accessibleValue, "Fermés");
        // Opening the area needs no answer from the owner, unlike the switches inside it: the view
        // changes first-hand and merely reports it.
        view.advancedHeader()->click();
        QVERIFY(view.advancedArea()->isVisibleTo(&view));
        QCOMPARE(view.advancedHeader()->accessibleValue, "Ouverts");
        QVERIFY(!view.usageSwitch()->isChecked());
        QVERIFY(view.errorReportsSwitch()->isChecked());
        view.errorReportsSwitch()->click();
        view.usageSwitch()->click();
        // Each report carries both consents, made from the inputs with one value flipped. From
        // usage off and error reports on, the first click gives "0 0"; the second gives "1 1" and
        // not "1 0", because the first change was never handed back.
        QCOMPARE(calls.lines, (QStringList{"shows 1", "advanced 0 0", "advanced 1 1"}));
        // Until the owner hands the new values back, the switches show the old ones.
        QVERIFY(view.errorReportsSwitch()->isChecked());
        // The last constructor argument opens the area from the start, which lets an owner restore
        // what onShowsAdvanced told it.
        GeneralView reopened(in, calls.actions(), true);
        QVERIFY(reopened.advancedArea()->isVisibleTo(&reopened));
    }

    // In the main window on the laptop's screen, in French and in English: the window inside the
    // screen's available area, the page scrolling in it; then the removal dialog over it.
    void render()
    {
        // Runs on every way out, including a failed check in the middle of the loops, so later
        // code finds French and the light scheme.
        const auto restore = qScopeGuard([this] {
            Translations::install(QStringLiteral("fr"));
            m_appearance.setScheme(platform::ColorScheme::light);
        });
        for (const QString language : {QStringLiteral("fr"), QStringLiteral("en")})
            for (const bool dark : {false, true}) {
                QVERIFY(Translations::install(language));
                m_appearance.setScheme(dark ? platform::ColorScheme::dark : platform::ColorScheme::light);
                Calls calls;
                GeneralView::Inputs in = inputs();
                in.shortcutError =
                    "Ctrl+Alt+Espace est déjà pris par une autre app : Quorvane utilise Ctrl+Alt+R. Tu "
                    "peux en choisir un autre.";
                in.launchAtLogin = LaunchAtLogin::on;
                // The two schemes also cover different contents. The light one has an installed
                // pack, whose button opens the removal dialog further down; the dark one has a
                // running download, which has no button, and a recording in progress.
                in.pack = dark ? ModelProgress::downloading(0.42) : ModelProgress::installed();
                in.language = LanguageSetting{{"fr", "en"}, "fr", "fr", "en"};
                in.offersUpdateCheck = dark;
                in.canCheckForUpdates = true;
                MainWindow window(MainTab::general, {}, {});
                // The view lives on the stack although the window's content is its parent.
                // Declared after the window, it is destroyed first and leaves its parent, which
                // therefore never tries to delete it.
                GeneralView view(in, calls.actions(), true, window.view()->content());
                view.setGeometry(window.view()->content()->rect());
                window.show();
                view.show();
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // The content may only get its final size once the window is shown, so the view is
                // fitted to it again before anything is drawn or measured.
                view.setGeometry(window.view()->content()->rect());
                QCoreApplication::processEvents();
                if (dark) // once the window has the keyboard: its activation would end the recording
                    view.searchRecorder()->start();
                QCoreApplication::processEvents();
                const QString name =
                    QStringLiteral("general_%1_%2.png").arg(dark ? "dark" : "light", language);
                QVERIFY(test::render(&window).save(test::outputPath(name)));
                // The picture has been taken with the recorder listening; it is stopped before the
                // layout is measured. In the light scheme nothing was started.
                view.searchRecorder()->stop();
                // Faults are gathered rather than checked at once, so that one failure lists those
                // of the window and of the dialog together, under the name of the picture to look
                // at.
                QStringList faults = test::layoutFaults(&window);
                if (!dark) {
                    view.packButton()->click();
                    QVERIFY(view.removalDialog());
                    QVERIFY(QTest::qWaitForWindowExposed(view.removalDialog()));
                    faults += test::layoutFaults(view.removalDialog());
                    view.removalDialog()->close();
                }
                QVERIFY2(faults.isEmpty(),
                         qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
            }
    }
};

// Supplies main() with a QApplication, which widgets need. The class is declared in a source file,
// so its generated meta-object code is included after it.
QTEST_MAIN(TestGeneralView)
#include "tst_general_view.moc"
