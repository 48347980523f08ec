/*
 * Runs the command bar's widgets on a real model and checks what they show, how they answer keys,
 * pointer, focus and accessibility requests, and how they look. The local Bar ties model, view and
 * key handler together and filters the field's events, so a key press reaches the handler first
 * and the text field only if it was not taken. Tests set the model and read the view, or press and
 * click in the view and read the model's signals. The fake appearance is shared by all tests and
 * set back to light before each one, while the interface language is global and is restored by the
 * one test that changes it.
 */
#include "FakeAppearance.h"
#include "LaptopScreen.h"
#include "LayoutChecks.h"
#include "ManualClock.h"
#include "RecordingAnnouncer.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/commandbar/CommandBarKeys.h"
#include "ui/commandbar/CommandBarModel.h"
#include "ui/commandbar/CommandBarView.h"
#include "ui/commandbar/CommandChoiceLine.h"
#include "ui/commandbar/CommandFileList.h"
#include "ui/commandbar/CommandFileRow.h"
#include "ui/commandbar/CommandMatcher.h"
#include "ui/commandbar/CommandRowView.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using A = PetalAction;
using platform::ColorScheme;

namespace {

// Files found for "facture", with real modification dates: `count` files in two folders, all but
// the last named with the word (the last is found in its text).
FoundFiles invoices(test::TempTree& tree, int count, bool canSave = false)
{
    // With a count of 3 this gives facture-0 in Téléchargements, facture-1 in Documents and
    // "relevé de compte 2" in Téléchargements. A count of 0 gives a result without files, and a
    // single file keeps the facture name.
    QList<Path> files;
    for (int i = 0; i < count; ++i) {
        const QString folder = i % 2 ? u"Documents"_qs : u"Téléchargements"_qs;
        const QString name =
            i == count - 1 && count > 1 ? u"relevé de compte %1.pdf"_qs.arg(i) : u"facture-%1.pdf"_qs.arg(i);
        files.append(tree.file(folder + u'/' + name));
    }
    // The text is fixed to "facture", so a test has to set the model to that text before showing
    // the result, or the model ignores it.
    return FoundFiles(u"facture"_qs, files, Wording::searchTitle({}, count), canSave, {u"facture"_qs});
}

// The bar as the shell holds it: model, view, and the keys handed to the model before the field
// sees them; its words are those of the interface's language.
class Bar : public QObject
{
public:
    // The matcher reads the running language here, so a test that wants another one installs it
    // before building its Bar.
    explicit Bar(std::optional<PhraseVectors> vectors = std::nullopt)
        : model(std::make_shared<CommandMatcher>(std::move(vectors), Translations::running(),
                                                 CommandMatcher::defaultThreshold,
                                                 CommandMatcher::defaultPause(), clock),
                allPetalActions(), QString())
        , view(model)
        , keys(model, announcer)
    {
        // The filter goes on the field and not on the view, since the field has the focus and
        // receives the keys.
        view.field()->installEventFilter(this);
    }

    void showAndFocus()
    {
        view.show();
        view.activateWindow();
        // The window system shows and activates a window in its own time, so both are waited for.
        // A key test that starts earlier could type into a field without focus.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(view.field()->hasFocus());
    }
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to the field, so the press passes through eventFilter as a real one would.
        QTest::keyClick(view.field(), Qt::Key(key), modifiers);
    }
    // No parent layout sizes the view, so its height must be refitted after its content changes
    // and before geometry matters.
    void fit() { view.resize(view.sizeHint()); }

    // The order matters: the model is given the clock, the view the model, and the keys both the
    // model and the announcer. Destruction runs the other way, so view and keys are gone before
    // what they refer to.
    test::ManualClock clock;
    test::RecordingAnnouncer announcer;
    CommandBarModel model;
    CommandBarView view;
    CommandBarKeys keys;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A true result stops the event, so the field does not also react to an arrow or to
        // Return. False lets it through, which is how ordinary letters get typed.
        if (event->type() == QEvent::KeyPress)
            return keys.handleKey(*static_cast<QKeyEvent*>(event));
        return false;
    }
};

void enter(QWidget* widget)
{
    // The event is sent directly, so the hover does not depend on where the real pointer is, and
    // it has been handled when this returns.
    QEnterEvent event(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), widget->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(widget, &event);
}

} // namespace

class CommandBarViewTest : public QObject
{
    Q_OBJECT

    test::FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        // Screen, appearance and font are set once, before any widget exists. Heights and pictures
        // depend on them, so a missing font stops the run here instead of showing up as wrong
        // sizes later.
        QVERIFY(test::useLaptopScreen());
        platform::Appearance::install(&m_appearance);
        QVERIFY2(test::useInterfaceFont(), "the interface family is not installed (fonts-inter)");
    }
    // The installed appearance is a member of this object, so the global pointer is cleared before
    // the object goes away.
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    // Runs before each test and each data row. The pictures end on the dark scheme, which would
    // otherwise carry over.
    void init() { m_appearance.setScheme(ColorScheme::light); }

    void sections_data();
    void sections();
    void keys();
    void pointer();
    void analysingDimsTheRows();
    void fieldFocus();
    void pictures_data();
    void pictures();
    void namesKeepToOneLine();
};

void CommandBarViewTest::sections_data()
{
    QTest::addColumn<QString>("text");
    // Minus one and zero differ: with 0 a search has finished and "Aucun fichier trouvé" is shown,
    // with -1 no result is handed over.
    QTest::addColumn<int>("files"); // -1: no search result
    QTest::addColumn<bool>("canSave");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("listHeight"); // 0: no file list
    QTest::addColumn<QStringList>("hints");

    const QStringList plainHints{u"↑↓ choisir"_qs, u"⏎ lancer"_qs, u"esc fermer"_qs};
    const QString notUnderstood = u"Quorvane ne sait pas encore faire ça."_qs;
    QTest::newRow("empty bar") << QString() << -1 << false << QStringList{u"Suggestions"_qs} << 7
                               << QStringList{} << 0 << plainHints;
    QTest::newRow("matched action") << u"doublons"_qs << -1 << false
                                    << QStringList{u"Action correspondante"_qs} << 1 << QStringList{} << 0
                                    << plainHints;
    QTest::newRow("not understood") << u"xyzzy"_qs << -1 << false
                                    << QStringList{notUnderstood, u"Actions les plus proches"_qs} << 2
                                    << QStringList{} << 0 << plainHints;
    // An empty result leaves the closest actions in place, so Return still launches. The search
    // can be saved even though it found nothing.
    QTest::newRow("nothing found, savable")
        << u"facture"_qs << 0 << true
        << QStringList{notUnderstood, u"Actions les plus proches"_qs, u"Aucun fichier trouvé"_qs} << 2
        << QStringList{} << 0
        << QStringList{u"↑↓ choisir"_qs, u"⏎ lancer"_qs, u"esc fermer"_qs, u"Ctrl+S enregistrer"_qs};
    // One file needs neither the show-all line nor the Ctrl+Return hint. The group line says
    // simply "le fichier", and the list is one line of 24 high.
    QTest::newRow("one file: no show-all")
        << u"facture"_qs << 1 << false << QStringList{u"Fichiers trouvés · 1"_qs} << 0
        << QStringList{u"Agir sur le fichier"_qs} << 24
        << QStringList{u"↑↓ choisir"_qs, u"⏎ agir"_qs, u"esc fermer"_qs};
    // Files 0 and 1 carry the word in their name and the last does not, hence "2 fichiers" and a
    // separate line for the text match. Three lines of 24 give 72.
    QTest::newRow("three files")
        << u"facture"_qs << 3 << false << QStringList{u"Fichiers trouvés · 3"_qs} << 0
        << QStringList{u"Agir sur les 2 fichiers dont le nom contient « facture »"_qs,
                       u"Agir sur le fichier où « facture » est dans le texte"_qs, u"Voir les 3 résultats"_qs}
        << 72
        << QStringList{u"↑↓ choisir"_qs, u"⏎ agir"_qs, u"Ctrl+⏎ tous les résultats"_qs, u"esc fermer"_qs};
    // The list stops growing at six lines, 6 × 24 = 144, and scrolls for the other two. Seven of
    // the eight names hold the word.
    QTest::newRow("eight files scroll")
        << u"facture"_qs << 8 << true << QStringList{u"Fichiers trouvés · 8"_qs} << 0
        << QStringList{u"Agir sur les 7 fichiers dont le nom contient « facture »"_qs,
                       u"Agir sur le fichier où « facture » est dans le texte"_qs, u"Voir les 8 résultats"_qs}
        << 144
        << QStringList{u"↑↓ choisir"_qs, u"⏎ agir"_qs, u"Ctrl+⏎ tous les résultats"_qs, u"esc fermer"_qs,
                       u"Ctrl+S enregistrer"_qs};
}

void CommandBarViewTest::sections()
{
    QFETCH(QString, text);
    QFETCH(int, files);
    QFETCH(bool, canSave);
    QFETCH(QStringList, texts);
    QFETCH(int, rows);
    QFETCH(QStringList, lines);
    QFETCH(int, listHeight);
    QFETCH(QStringList, hints);

    // Declared before the bar, so the files on disk outlast the view that lists them.
    test::TempTree tree;
    Bar bar;
    bar.model.setText(text);
    if (files >= 0)
        bar.model.showFound(invoices(tree, files, canSave));
    QCOMPARE(bar.view.listTexts(), texts);
    QCOMPARE(bar.view.actionRows().size(), rows);
    QStringList titles;
    for (const CommandChoiceLine* line : bar.view.choiceLines())
        titles.append(line->title());
    QCOMPARE(titles, lines);
    // The view is not shown in this test, which makes isVisible() false for its children.
    // isVisibleTo() tells whether the list would appear once the view does.
    QCOMPARE(bar.view.fileList()->isVisibleTo(&bar.view), listHeight > 0);
    if (listHeight > 0)
        QCOMPARE(bar.view.fileList()->height(), listHeight);
    QCOMPARE(bar.view.footerHints(), hints);
    // The button and the Ctrl+S hint follow the same flag, also when the result holds no files.
    QCOMPARE(bar.view.showsSaveButton(), canSave);
    QCOMPARE(bar.view.sizeHint().width(), 560);
}

// A found file's name keeps to its row's line, its line break shown as a mark.
void CommandBarViewTest::namesKeepToOneLine()
{
    // The rows are given their file directly, so this result needs no files of its own; it
    // supplies the searched word.
    const FoundFiles found(u"ligne"_qs, {}, u"Fichiers"_qs, true, {u"ligne"_qs});
    CommandFileRow broken;
    CommandFileRow marked;
    broken.setFile(u"/home/ana/ligne\nnouvelle.pdf"_qs, found);
    marked.setFile(u"/home/ana/ligne⏎nouvelle.pdf"_qs, found);
    // Both rows get the same size, since the comparison is between drawings. A real line break in
    // one name and a typed mark in the other must give the same picture.
    for (CommandFileRow* row : {&broken, &marked})
        row->resize(480, CommandFileRow::lineHeight);
    QVERIFY(test::drawnAlike(&broken, &marked));
}

void CommandBarViewTest::keys()
{
    test::TempTree tree;
    Bar bar;
    bar.showAndFocus();
    QSignalSpy revealed(&bar.model, &CommandBarModel::revealRequested);
    QSignalSpy launched(&bar.model, &CommandBarModel::launchRequested);
    QSignalSpy saved(&bar.model, &CommandBarModel::saveRequested);
    QSignalSpy shown(&bar.model, &CommandBarModel::showResultsRequested);
    QSignalSpy closing(&bar.keys, &CommandBarKeys::closeRequested);

    // Typing goes to the model; the arrows move among the rows and announce the chosen action.
    QTest::keyClicks(bar.view.field(), u"doublons et nettoyage"_qs);
    QCOMPARE(bar.model.text(), u"doublons et nettoyage"_qs);
    // The choice starts on duplicates, so a single step down gives cleanUp. The view and the
    // announcer must both have followed the model by the next lines.
    bar.press(Qt::Key_Down);
    QCOMPARE(bar.model.selected(), std::optional(A::cleanUp));
    QVERIFY(bar.view.actionRows().at(1)->isChosen());
    QCOMPARE(bar.announcer.texts().last(), u"Nettoyer, Installeurs, doublons"_qs);
    bar.press(Qt::Key_Return);
    QCOMPARE(launched.count(), 1);
    QCOMPARE(launched.at(0).at(0).value<PetalAction>(), A::cleanUp);
    // Ctrl+S and Ctrl+Return are not the bar's without files to save or show.
    QVERIFY(!bar.keys.handleKey(Qt::Key_S, Qt::ControlModifier, false));
    QVERIFY(!bar.keys.handleKey(Qt::Key_Return, Qt::ControlModifier, false));

    // Eight files: walking down onto the last scrolls it into view.
    bar.view.field()->selectAll();
    QTest::keyClicks(bar.view.field(), u"facture"_qs);
    QCOMPARE(bar.model.text(), u"facture"_qs);
    const FoundFiles found = invoices(tree, 8, true);
    bar.model.showFound(found);
    bar.fit();
    QCOMPARE(bar.view.footerHints().at(1), u"⏎ agir"_qs);
    bar.press(Qt::Key_Down);
    // From the byName group chosen by showFound, two steps pass inText and reach the show-all
    // line. The second hint changes with the choice, from "agir" to "voir" and later to "montrer
    // dans le dossier".
    bar.press(Qt::Key_Down);
    QVERIFY(bar.model.isShowAllSelected());
    QCOMPARE(bar.view.footerHints().at(1), u"⏎ voir"_qs);
    QCOMPARE(bar.view.fileList()->verticalScrollBar()->value(), 0);
    // From the show-all line, eight steps end on the eighth file.
    for (int i = 0; i < 8; ++i)
        bar.press(Qt::Key_Down);
    QCOMPARE(bar.model.selectedFile(), std::optional(found.files().last()));
    QCOMPARE(bar.view.footerHints().at(1), u"⏎ montrer dans le dossier"_qs);
    CommandFileList* list = bar.view.fileList();
    // Six of the eight lines fit, so showing the last one takes a scroll of two line heights and
    // no more.
    QCOMPARE(list->verticalScrollBar()->value(), 2 * CommandFileRow::lineHeight);
    const QList<CommandFileRow*> lines = list->lines();
    // The list holds row widgets for the visible lines only. After scrolling, the last of the six
    // stands for the eighth file, so a row has to be asked for its file again after each scroll.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.last()->file(), found.files().last());
    QVERIFY(lines.last()->isChosen());
    bar.press(Qt::Key_Return);
    QCOMPARE(revealed.count(), 1);
    // Down from the last file wraps to the first act row; the list stays where it was.
    bar.press(Qt::Key_Down);
    QCOMPARE(bar.model.selectedGroup(), std::optional(ActGroup::byName));
    bar.press(Qt::Key_Up);
    QCOMPARE(bar.model.selectedFile(), std::optional(found.files().last()));

    // With files, Ctrl+S saves and Ctrl+Return shows them all; a held key acts once.
    bar.press(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved.count(), 1);
    bar.press(Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(shown.count(), 1);
    // A repeated Return is taken but does nothing, so the count stays at 1 although a file is
    // chosen. Returning false would pass it on to the field.
    QVERIFY(bar.keys.handleKey(Qt::Key_Return, Qt::NoModifier, true));
    QCOMPARE(revealed.count(), 1);
    bar.press(Qt::Key_Escape);
    QCOMPARE(closing.count(), 1);
}

void CommandBarViewTest::pointer()
{
    test::TempTree tree;
    Bar bar;
    // The reason is set before the text, so duplicates is listed disabled from the start and the
    // choice falls on cleanUp without any move.
    bar.model.setUnavailable({{A::duplicates, u"Choisis d'abord un dossier"_qs}});
    bar.model.setText(u"doublons et nettoyage"_qs);
    bar.showAndFocus();
    QSignalSpy launched(&bar.model, &CommandBarModel::launchRequested);
    const QList<CommandRowView*> rows = bar.view.actionRows();
    QCOMPARE(rows.size(), 2);
    CommandRowView* disabled = rows.at(0);
    CommandRowView* cleanUp = rows.at(1);
    QVERIFY(!disabled->isEnabled());
    QCOMPARE(disabled->opacity(), 0.4);
    QCOMPARE(disabled->detail(), u"Choisis d'abord un dossier"_qs);

    // Hovering or clicking a disabled row changes nothing.
    QCOMPARE(bar.model.selected(), std::optional(A::cleanUp));
    enter(disabled);
    // A disabled row must ignore a click as well as a hover; neither may launch it or take the
    // choice from cleanUp.
    QTest::mouseClick(disabled, Qt::LeftButton);
    QCOMPARE(bar.model.selected(), std::optional(A::cleanUp));
    QCOMPARE(launched.count(), 0);
    QTest::mouseClick(cleanUp, Qt::LeftButton);
    QCOMPARE(launched.count(), 1);

    // An action row is one accessible button: title and detail, selected when chosen.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(cleanUp);
    QVERIFY(row);
    QCOMPARE(row->role(), QAccessible::Button);
    QCOMPARE(row->text(QAccessible::Name), u"Nettoyer, Installeurs, doublons"_qs);
    QVERIFY(row->state().selected);
    // The title and detail are part of the button's name, so they must not turn up again as
    // children and be read twice.
    QCOMPARE(row->childCount(), 0);

    // Files: hovering an act row chooses it, leaving keeps it; a click chooses a file, a double
    // click reveals it, as does the accessible action.
    const FoundFiles found = invoices(tree, 3);
    bar.model.setText(u"facture"_qs);
    bar.model.showFound(found);
    // The files replace the action rows, so the bar is resized before its new lines are hovered
    // and clicked.
    bar.fit();
    QSignalSpy revealed(&bar.model, &CommandBarModel::revealRequested);
    CommandChoiceLine* inText = bar.view.choiceLines().at(1);
    enter(inText);
    QCOMPARE(bar.model.selectedGroup(), std::optional(ActGroup::inText));
    // Leaving must not clear the choice, or Return would have nothing to act on once the pointer
    // has wandered off.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(inText, &leave);
    QCOMPARE(bar.model.selectedGroup(), std::optional(ActGroup::inText));
    QCOMPARE(inText->detail(), u"Une fenêtre pour choisir"_qs);
    // Two files by name in two folders act at once without showing a folder.
    QCOMPARE(bar.view.choiceLines().at(0)->detail(), u"La rosace s'ouvre sur eux"_qs);

    CommandFileRow* second = bar.view.fileList()->lines().at(1);
    QTest::mouseClick(second, Qt::LeftButton);
    QCOMPARE(bar.model.selectedFile(), std::optional(found.files().at(1)));
    QCOMPARE(revealed.count(), 0);
    // The double click also brings ordinary presses with it, which only choose the file, so
    // exactly one reveal is expected.
    QTest::mouseDClick(second, Qt::LeftButton);
    QCOMPARE(revealed.count(), 1);
    QCOMPARE(revealed.at(0).at(0).toString(), found.files().at(1));
    QAccessibleInterface* file = QAccessible::queryAccessibleInterface(bar.view.fileList()->lines().at(2));
    // Only the start and the end are compared, because the files carry real modification dates.
    // File 2 has an even index, hence the folder Téléchargements.
    QVERIFY(file->text(QAccessible::Name).startsWith(u"relevé de compte 2.pdf, Téléchargements · "_qs));
    QVERIFY(file->text(QAccessible::Name).endsWith(u" · dans le texte"_qs));
    QCOMPARE(file->text(QAccessible::Description), u"Retour : afficher dans le gestionnaire de fichiers"_qs);
    file->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(revealed.count(), 2);
    QCOMPARE(revealed.at(1).at(0).toString(), found.files().at(2));

    // One folder: the folder and the rosette open.
    bar.model.showFound(found.replacingFiles({found.files().at(0), found.files().at(2)}));
    QCOMPARE(bar.view.choiceLines().at(0)->title(),
             u"Agir sur le fichier dont le nom contient « facture »"_qs);
    QCOMPARE(bar.view.choiceLines().at(0)->detail(), u"Le dossier et la rosace s'ouvrent sur eux"_qs);
}

void CommandBarViewTest::analysingDimsTheRows()
{
    // All phrases get the same vector, so no action stands out. That is enough here: having
    // vectors at all is what makes the bar wait, and the answer itself is not checked.
    Bar bar([](const QStringList& phrases, std::stop_token) {
        return QList<QList<float>>(phrases.size(), QList<float>{1.f});
    });
    bar.model.setText(u"doublons"_qs);
    QCOMPARE(bar.view.actionRows().first()->opacity(), 1.0);
    bar.model.setText(u"quelque chose d'autre"_qs);
    QVERIFY(bar.model.isAnalysing());
    QCOMPARE(bar.view.listTexts(), QStringList{u"Analyse…"_qs});
    // The duplicates row stays in place during the analysis, dimmed like a disabled row because
    // Return cannot launch it for now.
    QCOMPARE(bar.view.actionRows().first()->opacity(), 0.4);
    // The pause runs on the manual clock, so the dimmed state lasts until this line and can be
    // checked without racing a timer.
    bar.clock.advance(CommandMatcher::defaultPause());
    QTRY_VERIFY(!bar.model.isAnalysing());
    QCOMPARE(bar.view.actionRows().first()->opacity(), 1.0);
}

void CommandBarViewTest::fieldFocus()
{
    Bar bar;
    // The spy is created before the window is shown, so that the first focus is counted.
    QSignalSpy focused(&bar.model, &CommandBarModel::fieldFocused);
    bar.showAndFocus();
    QCOMPARE(focused.count(), 1);
    // A child of the view, so focus moves within one window. Declared after the bar, it is
    // destroyed first and detaches itself from its parent.
    QLineEdit other(&bar.view);
    other.show();
    other.setFocus();
    QTRY_VERIFY(other.hasFocus());
    // Losing the focus sends nothing; only gaining it does, as the last line confirms with a
    // second signal.
    QCOMPARE(focused.count(), 1);
    bar.view.field()->setFocus();
    QTRY_COMPARE(focused.count(), 2);
}

void CommandBarViewTest::pictures_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("matched"); // a request the keywords of that language recognise
    // Each request must contain a keyword of its own language, as the bars here have no vectors to
    // fall back on.
    QTest::newRow("français") << u"fr"_qs << u"vire les doublons"_qs;
    QTest::newRow("english") << u"en"_qs << u"remove the duplicates"_qs;
}

// In each language, whose sentences are not the same length: the bar empty, with a recognised
// request, with one it does not understand, and with files found.
void CommandBarViewTest::pictures()
{
    QFETCH(QString, language);
    QFETCH(QString, matched);
    // Has to come before any Bar is built, since the matcher and the view take their words from
    // the running language.
    QVERIFY(Translations::install(language));
    // A failed check returns from the test at once, so the guard is what brings French back for
    // the tests that follow in either case.
    const auto french = qScopeGuard([] { Translations::install(u"fr"_qs); });
    // The French pictures keep their names.
    const QString tongue = language == u"fr"_qs ? QString() : u"_"_qs + language;
    test::TempTree tree;
    for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        m_appearance.setScheme(scheme);
        // An empty bar in the light scheme is saved as ui_command_bar_empty_light.png in French
        // and as ui_command_bar_empty_light_en.png in English.
        const QString suffix = (scheme == ColorScheme::light ? u"light"_qs : u"dark"_qs) + tongue;
        // Shown as its panel shows it on the laptop's screen: a quarter of the area below its top,
        // moved up as far as its height needs; whole inside the area, nothing cut or overlapping.
        const auto save = [&](Bar& bar, const QString& name) {
            bar.fit();
            const QRect area = test::laptopArea;
            const QSize size = bar.view.frameGeometry().size();
            // Take an area 800 high from 0: a bar of 300 sits at min(200, 500) = 200, one of 700
            // moves up to min(200, 100) = 100, and one of 900 is held at the top by the max with
            // 0.
            bar.view.move(area.x() + (area.width() - size.width()) / 2,
                          std::max(area.y(), std::min(area.y() + area.height() / 4,
                                                      area.y() + area.height() - size.height())));
            bar.view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bar.view));
            // Fitted a second time because showing a widget applies its style and fonts, which can
            // change the size it asks for.
            bar.fit();
            QVERIFY(test::render(&bar.view).save(
                test::outputPath(u"ui_command_bar_%1_%2.png"_qs.arg(name, suffix))));
            // Checked after the picture is saved, so a failing layout leaves an image to look at.
            const QStringList faults = test::layoutFaults(&bar.view);
            QVERIFY2(faults.isEmpty(), qPrintable(name + QLatin1Char('\n') + faults.join(QLatin1Char('\n'))));
        };
        {
            // Each bar lives in a block of its own and is gone before the next is shown, so no
            // other bar shares the screen with it.
            Bar bar;
            save(bar, u"empty"_qs);
        }
        {
            Bar bar;
            bar.model.setText(matched);
            // Makes sure that the keyword was recognised in this language; otherwise the picture
            // would show the two closest actions under the wrong name.
            QCOMPARE(bar.view.actionRows().size(), 1);
            save(bar, u"matched"_qs);
        }
        {
            Bar bar;
            bar.model.setText(u"xyzzy"_qs);
            save(bar, u"not_understood"_qs);
        }
        {
            Bar bar;
            bar.model.setText(u"facture"_qs);
            const FoundFiles found = invoices(tree, 8, true);
            bar.model.showFound(found);
            // Choosing the second file puts a highlighted line in the picture, along with the hint
            // that belongs to a chosen file.
            bar.model.selectFile(found.files().at(1));
            save(bar, u"found"_qs);
        }
    }
}

// The widgets need a full application, not just a core one. The moc output is included after it
// because the test class is declared in this source file.
QTEST_MAIN(CommandBarViewTest)
#include "tst_command_bar_view.moc"
