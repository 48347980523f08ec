/*
 * Checks how the search results model groups found files by folder, checks and folds them, and how
 * the key handler turns key presses into calls on it. Small builders make file lists under one
 * invented home folder, and a test feeds them to a fresh model, acts on it, then compares its
 * state with the expected one. Signal spies count what the model asks of its owner, so a missing
 * signal fails as surely as an extra one. No test touches the disk: the paths are plain text.
 */
#include "OptionalPrinting.h"
#include "core/Paths.h"
#include "ui/search/SearchResultsKeys.h"
#include "ui/search/SearchResultsModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace quorvane;
using Item = SearchResultsModel::Item;
using Filter = SearchResultsModel::Filter;
using Action = SearchResultsModel::Action;

namespace {

// Must stay above twoFolders. Namespace constants in one source file are built in the order they
// are written, and twoFolders calls at(), which reads this one.
const Path home = u"/home/ana"_qs;

// The folder may hold slashes itself: at("Documents/A", "facture 1.pdf") gives
// "/home/ana/Documents/A/facture 1.pdf".
Path at(const QString& folder, const QString& name)
{
    return home + u"/"_qs + folder + u"/"_qs + name;
}

// A search for "facture": files whose name holds the word are found by name, the others in their
// text.
FoundFiles result(const QStringList& files, const QStringList& words = {u"facture"_qs})
{
    // The words go in twice, joined with spaces as the first argument and as a list as the last,
    // so the two cannot disagree.
    return FoundFiles(words.join(u' '), files, u"Fichiers trouvés"_qs, true, words);
}

// `count` files named "facture <i>.pdf" spread over `folders` folders "Dossier <first>", …
QStringList spread(int count, int folders, int first = 0)
{
    // Files are dealt out in turn: spread(7, 3) puts files 0, 3 and 6 in "Dossier 0", 1 and 4 in
    // "Dossier 1", 2 and 5 in "Dossier 2". The folder count must not be zero, as it is the
    // divisor. Two calls with different folder ranges repeat file names but never a whole path.
    QStringList files;
    for (int i = 0; i < count; ++i)
        files.append(at(u"Dossier %1"_qs.arg(first + i % folders), u"facture %1.pdf"_qs.arg(i)));
    return files;
}

// Takes bare folder names and puts the home folder in front, so the expected values in the tests
// stay short.
QSet<Path> folderSet(const QStringList& folderNames)
{
    QSet<Path> folders;
    for (const QString& name : folderNames)
        folders.insert(home + u"/"_qs + name);
    return folders;
}

// Turns a list into a set, for comparisons where the order of the files must not count.
QSet<Path> fileSet(const QStringList& files)
{
    return QSet<Path>(files.cbegin(), files.cend());
}

// Actions built here differ in their index and enabled flag alone, so a test tells them apart by
// the index that comes back with the signal.
Action action(qint64 index, bool enabled)
{
    RosacePetal petal;
    petal.label = u"Par type"_qs;
    petal.symbol = u"square.grid.2x2"_qs;
    petal.isEnabled = enabled;
    return Action{index, petal};
}

// Two folders: A holds a name match and a text match, B two name matches. The lines are, in
// order: A, facture 1, releve 1, B, facture 2, facture 3.
const QStringList twoFolders{at(u"A"_qs, u"facture 1.pdf"_qs), at(u"A"_qs, u"releve 1.pdf"_qs),
                             at(u"B"_qs, u"facture 2.pdf"_qs), at(u"B"_qs, u"facture 3.pdf"_qs)};

} // namespace

namespace quorvane {
// QCOMPARE finds this overload through the namespace of its argument, so it must sit in quorvane
// and not in the unnamed namespace above. Without it a failed comparison could not show the items.
char* toString(const SearchResultsItem& item)
{
    // Qt Test frees the returned text with delete[], hence the heap copy by qstrdup; the UTF-8
    // buffer itself dies at the end of the statement. Giving both values to one arg() call fills
    // them in a single pass, so a percent sign in a path is not taken for a place marker.
    return qstrdup(QString(u"%1 %2"_qs.arg(item.isFolder() ? u"folder"_qs : u"file"_qs, item.url)).toUtf8());
}
} // namespace quorvane

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test: it fills the table for the slot of the same name, which then runs once per row.
class SearchResultsModelTest : public QObject
{
    Q_OBJECT

private slots:
    void initialState_data();
    void initialState();
    void emptyResult();
    void folderTitles_data();
    void folderTitles();
    void foldersFollowTheFoundOrder();
    void checksFollowTheFilter();
    void update_data();
    void update();
    void updateEndsTheSearchAndKeepsAShownFocus();
    void callbacksOnlyOnChange();
    void openAndChoose();
    void moveFocus_data();
    void moveFocus();
    void keys_data();
    void keys();
};

void SearchResultsModelTest::initialState_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("folded");

    // The two rows stand on either side of the limit: 50 files still open every folder, one more
    // folds them all.
    QTest::newRow("50 files: every folder open") << 50 << false;
    QTest::newRow("51 files: every folder folded") << 51 << true;
}

void SearchResultsModelTest::initialState()
{
    QFETCH(int, count);
    QFETCH(bool, folded);

    // File 7 falls in "Dossier 2", since 7 % 5 is 2. Its replacement below stays in that folder,
    // so there are still five folders and the same number of files.
    QStringList files = spread(count, 5);
    // One content match among them, which starts unchecked.
    files[7] = at(u"Dossier 2"_qs, u"releve.pdf"_qs);
    SearchResultsModel model(result(files), Filter::all, {}, home);
    QCOMPARE(model.query(), u"facture"_qs);
    QCOMPARE(model.folders().size(), 5);
    QCOMPARE(model.collapsed(), folded ? folderSet({u"Dossier 0"_qs, u"Dossier 1"_qs, u"Dossier 2"_qs,
                                                    u"Dossier 3"_qs, u"Dossier 4"_qs})
                                       : QSet<Path>());
    // Folded folders leave their 5 header lines. Open ones add a line per file, so 50 files make
    // 55 lines.
    QCOMPARE(model.visibleItems().size(), folded ? 5 : 5 + count);
    QCOMPARE(model.checked().size(), count - 1);
    QVERIFY(!model.isChecked(files[7]));
    // "Dossier 2" holds ten files in both rows, nine checked name matches and the unchecked text
    // match, which makes it mixed.
    QCOMPARE(model.checkState(model.folders()[2]), CheckState::mixed);
    QCOMPARE(model.checkState(model.folders()[0]), CheckState::checked);
    QVERIFY(!model.focus());
}

void SearchResultsModelTest::emptyResult()
{
    // The search key's window: no text, no file.
    SearchResultsModel model(FoundFiles(), Filter::all, {action(0, true)}, home);
    // Editing is switched on first because the key loop below tests how the field behaves when
    // there is no line to go to.
    model.setEditing(true);
    QSignalSpy opened(&model, &SearchResultsModel::openRequested);
    QSignalSpy chosen(&model, &SearchResultsModel::choiceRequested);
    QVERIFY(model.folders().isEmpty());
    QVERIFY(model.visibleItems().isEmpty());
    QVERIFY(model.checked().isEmpty());
    model.open();
    // The action is enabled, so the missing signal can come from nothing but the lack of checked
    // files.
    model.choose(model.actions().first());
    model.moveFocus(1);
    model.moveFocus(-1);
    QVERIFY(!model.focus());

    // Leaving the empty field is swallowed: the keyboard stays in the field.
    SearchResultsKeys keys(model);
    // The same keys leave the field when there are lines, as the "field:" rows of keys_data()
    // show. Here they must still count as handled, or they would travel on to the window.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab, Qt::Key_Down})
        QVERIFY(keys.handleKey(key, Qt::NoModifier, false));
    QVERIFY(model.isEditing());
    QVERIFY(opened.isEmpty());
    QVERIFY(chosen.isEmpty());
}

void SearchResultsModelTest::folderTitles_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");

    // A title drops the home folder and joins the remaining parts with " / ".
    QTest::newRow("below the home folder")
        << home << home + u"/Documents/Factures"_qs << u"Documents / Factures"_qs;
    QTest::newRow("one level down") << home << home + u"/Téléchargements"_qs << u"Téléchargements"_qs;
    // "Documents/.." cancels out and "." vanishes, which leaves "Bureau/Photos" below home.
    QTest::newRow("dots resolved") << home << home + u"/Documents/../Bureau/./Photos"_qs
                                   << u"Bureau / Photos"_qs;
    QTest::newRow("home written with a slash")
        << home + u"/"_qs << home + u"/Documents"_qs << u"Documents"_qs;
    // With the home part taken off nothing would be left to show, so the full path serves as the
    // title.
    QTest::newRow("the home folder itself") << home << home << home;
    QTest::newRow("another volume") << home << u"/media/ana/Clé USB/Photos"_qs
                                    << u"/media/ana/Clé USB/Photos"_qs;
    // "/home/anabelle" begins with the same characters as "/home/ana". The match must therefore
    // end at a slash; a bare prefix test would cut the name in two.
    QTest::newRow("a name that only starts like home")
        << home << u"/home/anabelle/Documents"_qs << u"/home/anabelle/Documents"_qs;
    QTest::newRow("the root folder") << home << u"/"_qs << u"/"_qs;
}

void SearchResultsModelTest::folderTitles()
{
    // The fetched home hides the constant of the same name for the rest of this test, so each row
    // can spell the home folder its own way.
    QFETCH(QString, home);
    QFETCH(QString, folder);
    QFETCH(QString, title);

    // Titles depend on the home folder alone, so a model without files is enough.
    const SearchResultsModel model(FoundFiles(), Filter::all, {}, home);
    QCOMPARE(model.folderTitle(folder), title);
}

void SearchResultsModelTest::foldersFollowTheFoundOrder()
{
    const QString outside = u"/media/ana/Archives/facture 9.pdf"_qs;
    // The two folders alternate on purpose. A folder takes its place from its first file, and
    // later files join it there: A, B, A, B gives A with files 0 and 2, then B with files 1 and 3.
    const QStringList files{at(u"Documents/A"_qs, u"facture 1.pdf"_qs), at(u"B"_qs, u"releve 1.pdf"_qs),
                            at(u"Documents/A"_qs, u"releve 2.pdf"_qs), at(u"B"_qs, u"facture 2.pdf"_qs),
                            outside};
    SearchResultsModel model(result(files), Filter::all, {}, home);
    using Folder = SearchResultsModel::Folder;
    const Path a = home + u"/Documents/A"_qs;
    const Path b = home + u"/B"_qs;
    const Path archives = u"/media/ana/Archives"_qs;
    // The entries stand in the order all, by name, in text. Outside the home folder the title is
    // the path itself.
    QCOMPARE(model.foldersByFilter()[0], (QList<Folder>{{a, u"Documents / A"_qs, {files[0], files[2]}},
                                                        {b, u"B"_qs, {files[1], files[3]}},
                                                        {archives, archives, {outside}}}));
    QCOMPARE(model.foldersByFilter()[1], (QList<Folder>{{a, u"Documents / A"_qs, {files[0]}},
                                                        {b, u"B"_qs, {files[3]}},
                                                        {archives, archives, {outside}}}));
    // Folder order is worked out per filter. The first text match is file 1 in B, so B now comes
    // before A, and the archives folder is absent because it has no text match.
    QCOMPARE(model.foldersByFilter()[2],
             (QList<Folder>{{b, u"B"_qs, {files[1]}}, {a, u"Documents / A"_qs, {files[2]}}}));
    // The two narrower filters split the files between them: 3 by name and 2 in text make 5.
    QCOMPARE(model.count(Filter::all), 5);
    QCOMPARE(model.count(Filter::byName), 3);
    QCOMPARE(model.count(Filter::inText), 2);

    model.setFilter(Filter::inText);
    QCOMPARE(model.visibleItems(),
             (QList<Item>{Item::folder(b), Item::file(files[1]), Item::folder(a), Item::file(files[2])}));
}

void SearchResultsModelTest::checksFollowTheFilter()
{
    SearchResultsModel model(result(twoFolders), Filter::all, {}, home);
    QSignalSpy layout(&model, &SearchResultsModel::layoutChanged);
    QSignalSpy opened(&model, &SearchResultsModel::openRequested);
    // Asks the model again at each call, since the filter in force decides which files the folder
    // holds; a copy kept from before would describe the old filter.
    const auto folderA = [&] { return model.folders().first(); };
    QCOMPARE(model.checkState(folderA()), CheckState::mixed);

    // Under the name filter the folder holds its name match only, checked; its toggle leaves the
    // unchecked content match alone.
    model.setFilter(Filter::byName);
    QCOMPARE(model.checkState(folderA()), CheckState::checked);
    model.toggleFolder(folderA());
    QCOMPARE(model.checked(), fileSet({twoFolders[2], twoFolders[3]}));

    // A mixed folder is checked whole, then unchecked whole.
    model.setFilter(Filter::all);
    // The toggle under the name filter unchecked "facture 1", so checking "releve 1" leaves the
    // folder mixed the other way round.
    model.toggleFile(twoFolders[1]);
    QCOMPARE(model.checkState(folderA()), CheckState::mixed);
    model.toggleFolder(folderA());
    QCOMPARE(model.checkState(folderA()), CheckState::checked);
    model.toggleFolder(folderA());
    QCOMPARE(model.checkState(folderA()), CheckState::unchecked);
    QCOMPARE(layout.size(), 2); // the two filter changes; checking never asks for a layout

    // Files hidden by the filter still go, in found order.
    model.toggleFile(twoFolders[1]);
    model.setFilter(Filter::inText);
    model.open();
    // The count is tested first because a failed QCOMPARE leaves the test, so first() below is
    // never called on an empty list.
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first().first().value<QList<Path>>(),
             (QList<Path>{twoFolders[1], twoFolders[2], twoFolders[3]}));
}

void SearchResultsModelTest::update_data()
{
    // The cells of each row must follow the order of these columns, and their types must match, as
    // Qt Test checks both at run time.
    QTest::addColumn<QStringList>("oldFiles");
    QTest::addColumn<QStringList>("newFiles");
    QTest::addColumn<QStringList>("newWords");
    QTest::addColumn<QStringList>("toggled");  // files the user flips before the update
    QTest::addColumn<QStringList>("expanded"); // folders the user opens before the update
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<QStringList>("collapsed");

    const QStringList facture{u"facture"_qs};
    const Path f1 = at(u"A"_qs, u"facture 1.pdf"_qs);
    const Path r1 = at(u"A"_qs, u"releve 1.pdf"_qs);
    const Path devis = at(u"A"_qs, u"devis.pdf"_qs);
    const Path devis2 = at(u"B"_qs, u"devis 2.pdf"_qs);
    // "facture 1" starts checked and "releve 1" unchecked; flipping both leaves "releve 1" alone,
    // and the update must not go back to the defaults.
    QTest::newRow("same files keep every choice")
        << QStringList{f1, r1} << QStringList{f1, r1} << facture << QStringList{f1, r1} << QStringList()
        << QStringList{r1} << QStringList();
    QTest::newRow("same files in another order")
        << QStringList{f1, r1} << QStringList{r1, f1} << facture << QStringList{r1} << QStringList()
        << QStringList{f1, r1} << QStringList();
    // With the new word "devis.pdf" has become a name match, but it was already in the list, so it
    // stays unchecked. "devis 2.pdf" is new and gets the default for a name match, checked.
    QTest::newRow("a new name match arrives checked, an old file keeps its choice")
        << QStringList{f1, devis} << QStringList{f1, devis, devis2} << QStringList{u"devis"_qs}
        << QStringList() << QStringList() << QStringList{f1, devis2} << QStringList();
    QTest::newRow("files no longer found drop out")
        << QStringList{f1, r1} << QStringList{r1} << facture << QStringList{r1} << QStringList()
        << QStringList{r1} << QStringList();
    // Going from 30 to 80 files crosses the limit, so even the three folders that were open before
    // get folded.
    QTest::newRow("30 to 80 files folds every folder")
        << spread(30, 3) << spread(80, 6) << facture << QStringList() << QStringList() << spread(80, 6)
        << QStringList{u"Dossier 0"_qs, u"Dossier 1"_qs, u"Dossier 2"_qs,
                       u"Dossier 3"_qs, u"Dossier 4"_qs, u"Dossier 5"_qs};
    // Both lists are above the limit, so earlier choices hold: "Dossier 0" stays open as the user
    // left it, 1 to 3 stay folded, and the new "Dossier 4" arrives folded.
    QTest::newRow("80 to 90 files folds only the new folders")
        << spread(80, 4) << spread(90, 5) << facture << QStringList() << QStringList{u"Dossier 0"_qs}
        << spread(90, 5) << QStringList{u"Dossier 1"_qs, u"Dossier 2"_qs, u"Dossier 3"_qs, u"Dossier 4"_qs};
    // The new list has 20 files in folders 0, 1 and 5. The new "Dossier 5" arrives open, "Dossier
    // 1" stays folded though the list is now short, and the vanished folders 2 and 3 leave the
    // folded set.
    QTest::newRow("80 to 20 files folds nothing new")
        << spread(80, 4) << spread(10, 2) + spread(10, 1, 5) << facture << QStringList()
        << QStringList{u"Dossier 0"_qs} << spread(10, 2) + spread(10, 1, 5) << QStringList{u"Dossier 1"_qs};
}

void SearchResultsModelTest::update()
{
    QFETCH(QStringList, oldFiles);
    QFETCH(QStringList, newFiles);
    QFETCH(QStringList, newWords);
    QFETCH(QStringList, toggled);
    QFETCH(QStringList, expanded);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, collapsed);

    SearchResultsModel model(result(oldFiles), Filter::all, {}, home);
    for (const Path& file : toggled)
        model.toggleFile(file);
    for (const QString& folder : expanded)
        model.setCollapsed(home + u"/"_qs + folder, false);
    // The user's choices must be made before this call, since the test is about what the update
    // keeps of them.
    model.update(result(newFiles, newWords));
    QCOMPARE(model.checked(), fileSet(checked));
    QCOMPARE(model.collapsed(), folderSet(collapsed));
    // Compared as a list, so the new ranking must be kept exactly, unlike the two sets above.
    QCOMPARE(model.found().files(), newFiles);
    QCOMPARE(model.checkedFiles().size(), checked.size());
}

void SearchResultsModelTest::updateEndsTheSearchAndKeepsAShownFocus()
{
    SearchResultsModel model(result(twoFolders), Filter::all, {}, home);
    model.setEditing(true);
    QSignalSpy layout(&model, &SearchResultsModel::layoutChanged);
    QSignalSpy searched(&model, &SearchResultsModel::searchRequested);

    // Nothing changed: still a layout, and the search is over.
    model.setSearching(true);
    model.update(model.found());
    QCOMPARE(layout.size(), 1);
    QVERIFY(!model.isSearching());
    QVERIFY(model.isEditing());
    QCOMPARE(model.query(), u"facture"_qs);

    // The same files ranked anew: the focus stays, folders and files follow the new order.
    model.select(Item::file(twoFolders[1]));
    QList<Path> ranked = twoFolders;
    // The reversed order is facture 3, facture 2, releve 1, facture 1, which brings B before A and
    // turns the files round inside each folder.
    std::reverse(ranked.begin(), ranked.end());
    model.update(model.found().replacingFiles(ranked));
    QCOMPARE(model.focus(), Item::file(twoFolders[1]));
    QCOMPARE(model.visibleItems().first(), Item::folder(home + u"/B"_qs));
    QCOMPARE(model.folders().last().files, (QList<Path>{twoFolders[1], twoFolders[0]}));

    // The focused file dropped: no focus.
    model.update(result({twoFolders[0], twoFolders[2]}));
    QVERIFY(!model.focus());

    // The focused file's folder newly folded: no focus either.
    model.select(Item::file(twoFolders[0]));
    // The list grows from 2 files to 64 and crosses the limit, so A is folded over the focused
    // file. Folding by hand moves the focus to the header instead, as callbacksOnlyOnChange()
    // shows.
    model.update(result(twoFolders + spread(60, 3)));
    QVERIFY(model.isCollapsed(home + u"/A"_qs));
    QVERIFY(!model.focus());
    // Four updates, four layouts: selecting a line, folding or losing the focus within an update
    // adds none.
    QCOMPARE(layout.size(), 4);
    QVERIFY(searched.isEmpty());
}

void SearchResultsModelTest::callbacksOnlyOnChange()
{
    SearchResultsModel model(result(twoFolders), Filter::all, {}, home);
    QSignalSpy searched(&model, &SearchResultsModel::searchRequested);
    QSignalSpy layout(&model, &SearchResultsModel::layoutChanged);
    QSignalSpy focus(&model, &SearchResultsModel::focusChanged);

    // Setting the value already in place must stay silent. The filter call is covered too, by the
    // layout count of 1 after the first fold below.
    model.setQuery(u"facture"_qs);
    model.setFilter(Filter::all);
    QVERIFY(searched.isEmpty());
    model.setQuery(u"factures 2024"_qs);
    QCOMPARE(searched.size(), 1);
    QCOMPARE(searched.first().first().toString(), u"factures 2024"_qs);

    // Folding the focused file's folder brings the focus to its header; folding it again does
    // nothing.
    const Path a = home + u"/A"_qs;
    model.select(Item::file(twoFolders[1]));
    model.setCollapsed(a, true);
    QCOMPARE(model.focus(), Item::folder(a));
    model.setCollapsed(a, true);
    QCOMPARE(layout.size(), 1);

    // A click on a header focuses it, ends editing and flips the fold.
    model.setEditing(true);
    model.toggleCollapsed(home + u"/B"_qs);
    QCOMPARE(model.focus(), Item::folder(home + u"/B"_qs));
    QVERIFY(!model.isEditing());
    QVERIFY(model.isCollapsed(home + u"/B"_qs));
    QCOMPARE(layout.size(), 2);

    // A filter that hides the focused line drops it.
    model.setCollapsed(home + u"/B"_qs, false);
    model.select(Item::file(twoFolders[3]));
    // Forgets the focus changes made so far, so the count below belongs to the filter change
    // alone.
    focus.clear();
    model.setFilter(Filter::inText);
    QVERIFY(!model.focus());
    QCOMPARE(focus.size(), 1);
    // The four layouts are folding A, folding B, opening B and changing the filter.
    QCOMPARE(layout.size(), 4);
}

void SearchResultsModelTest::openAndChoose()
{
    SearchResultsModel model(result(twoFolders), Filter::all, {action(0, true), action(3, false)}, home);
    QSignalSpy opened(&model, &SearchResultsModel::openRequested);
    QSignalSpy chosen(&model, &SearchResultsModel::choiceRequested);
    QSignalSpy closed(&model, &SearchResultsModel::closeRequested);

    model.choose(model.actions()[1]); // greyed petal
    QVERIFY(chosen.isEmpty());
    model.choose(model.actions()[0]);
    QCOMPARE(chosen.size(), 1);
    // The signal carries the action's own index first, then the checked files in found order;
    // "releve 1" is missing because text matches start unchecked.
    QCOMPARE(chosen.first()[0].toLongLong(), 0);
    QCOMPARE(chosen.first()[1].value<QList<Path>>(),
             (QList<Path>{twoFolders[0], twoFolders[2], twoFolders[3]}));

    // Unchecks everything, so that open() and the enabled action have nothing to send; the count
    // of chosen signals must stay at 1.
    for (const Path& file : model.checkedFiles())
        model.toggleFile(file);
    model.open();
    model.choose(model.actions()[0]);
    QVERIFY(opened.isEmpty());
    QCOMPARE(chosen.size(), 1);
    QVERIFY(closed.isEmpty());
    model.requestClose();
    QCOMPARE(closed.size(), 1);
}

void SearchResultsModelTest::moveFocus_data()
{
    QTest::addColumn<int>("from"); // line index, -1: no focus
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("to");

    QTest::newRow("no focus, Down: first line") << -1 << 1 << 0;
    QTest::newRow("no focus, Up: last line") << -1 << -1 << 5;
    QTest::newRow("Down") << 2 << 1 << 3;
    QTest::newRow("Up") << 2 << -1 << 1;
    // The focus stops at either end and does not wrap round.
    QTest::newRow("Down on the last line stays") << 5 << 1 << 5;
    QTest::newRow("Up on the first line stays") << 0 << -1 << 0;
}

void SearchResultsModelTest::moveFocus()
{
    QFETCH(int, from);
    QFETCH(int, step);
    QFETCH(int, to);

    SearchResultsModel model(result(twoFolders), Filter::all, {}, home);
    const QList<Item> lines = model.visibleItems();
    // Guards the indexing below: the rows use line numbers up to 5.
    QCOMPARE(lines.size(), 6);
    if (from >= 0)
        model.setFocus(lines[from]);
    model.moveFocus(step);
    QCOMPARE(model.focus(), lines[to]);
}

void SearchResultsModelTest::keys_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("focus"); // line index, -1: no focus
    QTest::addColumn<bool>("quickLook");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("usKey");
    QTest::addColumn<bool>("handled");
    // The expected state and signals as one text, in the form that keys() builds: "edit" while in
    // the field, the focused line or "-", the checked count, the folded count if there is one,
    // then the signals in the order they came.
    QTest::addColumn<QString>("outcome");

    // The columns hold int, and Qt Test compares cell types exactly, hence the casts from Qt's
    // enums in the rows.
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    // At rest: 3 checked, nothing folded.
    // clang-format off
    QTest::newRow("Down without focus") << false << -1 << false << int(Qt::Key_Down) << none << false << 0 << true << "focus 0, checked 3";
    QTest::newRow("Up without focus") << false << -1 << false << int(Qt::Key_Up) << none << false << 0 << true << "focus 5, checked 3";
    QTest::newRow("held Down repeats") << false << 1 << false << int(Qt::Key_Down) << none << true << 0 << true << "focus 2, checked 3";
    QTest::newRow("Space checks a file") << false << 2 << false << int(Qt::Key_Space) << none << false << 0 << true << "focus 2, checked 4";
    // A held key still counts as handled but changes nothing, so the file does not flicker between
    // checked and unchecked. Arrow keys do repeat, as the row above shows.
    QTest::newRow("held Space acts once") << false << 2 << false << int(Qt::Key_Space) << none << true << 0 << true << "focus 2, checked 3";
    QTest::newRow("Space on a mixed folder") << false << 0 << false << int(Qt::Key_Space) << none << false << 0 << true << "focus 0, checked 4";
    // Both files of B were checked, so unchecking the folder takes 3 down to 1.
    QTest::newRow("Space on a checked folder") << false << 3 << false << int(Qt::Key_Space) << none << false << 0 << true << "focus 3, checked 1";
    QTest::newRow("Space without focus") << false << -1 << false << int(Qt::Key_Space) << none << false << 0 << true << "focus -, checked 3";
    QTest::newRow("Left on a file: its folder") << false << 2 << false << int(Qt::Key_Left) << none << false << 0 << true << "focus 0, checked 3";
    QTest::newRow("Left on a folder folds it") << false << 3 << false << int(Qt::Key_Left) << none << false << 0 << true << "focus 3, checked 3, folded 1";
    QTest::newRow("Right on a file") << false << 1 << false << int(Qt::Key_Right) << none << false << 0 << true << "focus 1, checked 3";
    QTest::newRow("Return opens") << false << 1 << false << int(Qt::Key_Return) << none << false << 0 << true << "focus 1, checked 3, open";
    QTest::newRow("Enter opens") << false << -1 << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 0 << true << "focus -, checked 3, open";
    QTest::newRow("held Return acts not") << false << -1 << false << int(Qt::Key_Return) << none << true << 0 << true << "focus -, checked 3";
    QTest::newRow("Escape closes the window") << false << 1 << false << int(Qt::Key_Escape) << none << false << 0 << true << "focus 1, checked 3, close";
    // With the preview open, Escape closes just that; the window gets no close request from the
    // same press.
    QTest::newRow("Escape closes the preview first") << false << 1 << true << int(Qt::Key_Escape) << none << false << 0 << true << "focus 1, checked 3, look closed";
    QTest::newRow("Down with the preview follows") << false << 0 << true << int(Qt::Key_Down) << none << false << 0 << true << "focus 1, checked 3, look facture 1.pdf";
    QTest::newRow("Up onto a folder closes the preview") << false << 1 << true << int(Qt::Key_Up) << none << false << 0 << true << "focus 0, checked 3, look closed";
    QTest::newRow("Ctrl+Y shows the focused file") << false << 2 << false << int(Qt::Key_Y) << ctrl << false << 0 << true << "focus 2, checked 3, look releve 1.pdf";
    QTest::newRow("Ctrl+Y on a folder shows nothing") << false << 0 << false << int(Qt::Key_Y) << ctrl << false << 0 << true << "focus 0, checked 3";
    QTest::newRow("Ctrl+Y closes the preview") << false << 2 << true << int(Qt::Key_Y) << ctrl << false << 0 << true << "focus 2, checked 3, look closed";
    // The key typed is no Latin letter, so the key in the same place on a US keyboard decides.
    QTest::newRow("Ctrl+Y, Cyrillic layout") << false << 2 << false << 0x41D /* Н */ << ctrl << false << int(Qt::Key_Y) << true << "focus 2, checked 3, look releve 1.pdf";
    // Here the key typed is itself a Latin letter and wins over its place: on QWERTZ, Z sits where
    // US keyboards have Y, and Ctrl+Z must not open the preview.
    QTest::newRow("Ctrl+Z in the place of Y, QWERTZ") << false << 2 << false << int(Qt::Key_Z) << ctrl << false << int(Qt::Key_Y) << false << "focus 2, checked 3";
    QTest::newRow("Ctrl+F enters the field") << false << 2 << false << int(Qt::Key_F) << ctrl << false << 0 << true << "edit, focus 2, checked 3";
    QTest::newRow("Ctrl+F, Greek layout") << false << -1 << false << int(Qt::Key_unknown) << ctrl << false << int(Qt::Key_F) << true << "edit, focus -, checked 3";
    QTest::newRow("Ctrl+A passes on") << false << -1 << false << int(Qt::Key_A) << ctrl << false << 0 << false << "focus -, checked 3";
    QTest::newRow("Tab in the list passes on") << false << -1 << false << int(Qt::Key_Tab) << none << false << 0 << false << "focus -, checked 3";
    QTest::newRow("field: Return leaves for the first line") << true << -1 << false << int(Qt::Key_Return) << none << false << 0 << true << "focus 0, checked 3";
    QTest::newRow("field: Down leaves for the first line") << true << -1 << false << int(Qt::Key_Down) << none << false << 0 << true << "focus 0, checked 3";
    // Leaving the field picks the first line when nothing had the focus; an earlier focus is kept
    // as it was.
    QTest::newRow("field: Tab keeps an earlier focus") << true << 4 << false << int(Qt::Key_Tab) << none << false << 0 << true << "focus 4, checked 3";
    QTest::newRow("field: Enter") << true << -1 << false << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 0 << true << "focus 0, checked 3";
    QTest::newRow("field: letters go to the field") << true << -1 << false << int(Qt::Key_A) << none << false << 0 << false << "edit, focus -, checked 3";
    // Unhandled on purpose, so that a space can be typed; the focused file keeps its check
    // although it has the focus.
    QTest::newRow("field: Space goes to the field") << true << 1 << false << int(Qt::Key_Space) << none << false << 0 << false << "edit, focus 1, checked 3";
    QTest::newRow("field: Escape closes") << true << -1 << false << int(Qt::Key_Escape) << none << false << 0 << true << "edit, focus -, checked 3, close";
    QTest::newRow("field: Ctrl+Y still previews") << true << 1 << false << int(Qt::Key_Y) << ctrl << false << 0 << true << "edit, focus 1, checked 3, look facture 1.pdf";
    // clang-format on
}

void SearchResultsModelTest::keys()
{
    QFETCH(bool, editing);
    QFETCH(int, focus);
    QFETCH(bool, quickLook);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, held);
    QFETCH(int, usKey);
    QFETCH(bool, handled);
    QFETCH(QString, outcome);

    SearchResultsModel model(result(twoFolders), Filter::all, {}, home);
    // Taken before any key is pressed, so the line numbers in the outcome refer to the unfolded
    // list even when the key folds a folder.
    const QList<Item> lines = model.visibleItems();
    model.setEditing(editing);
    if (focus >= 0)
        model.setFocus(lines[focus]);
    SearchResultsKeys keys(model);
    keys.setQuickLookOpen(quickLook);
    QStringList events;
    // Connected after the setup, so that setting the editing state, the focus or the preview
    // leaves no trace in the events.
    connect(&model, &SearchResultsModel::openRequested, this, [&] { events.append(u"open"_qs); });
    connect(&model, &SearchResultsModel::closeRequested, this, [&] { events.append(u"close"_qs); });
    connect(&keys, &SearchResultsKeys::quickLookRequested, this,
            [&](const Path& file) { events.append(u"look "_qs + lastComponent(file)); });
    connect(&keys, &SearchResultsKeys::quickLookCloseRequested, this,
            [&] { events.append(u"look closed"_qs); });

    // Zero in the table stands for no US key and is passed on as an empty optional.
    QCOMPARE(keys.handleKey(key, Qt::KeyboardModifiers(modifiers), held,
                            usKey ? std::optional<int>(usKey) : std::nullopt),
             handled);
    QStringList facts;
    if (model.isEditing())
        facts.append(u"edit"_qs);
    facts.append(u"focus "_qs + (model.focus() ? QString::number(lines.indexOf(*model.focus())) : u"-"_qs));
    facts.append(u"checked %1"_qs.arg(model.checked().size()));
    if (!model.collapsed().isEmpty())
        facts.append(u"folded %1"_qs.arg(model.collapsed().size()));
    // One comparison covers state and signals together, so an unexpected signal fails the row just
    // as a wrong focus does.
    QCOMPARE((facts + events).join(u", "_qs), outcome);
}

// The guiless main starts a QCoreApplication, so the tests run without a display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(SearchResultsModelTest)
#include "tst_search_results_model.moc"
