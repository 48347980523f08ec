/*
 * Checks the petal layout model and the action templates without a window. Layouts are written as
 * short comma-separated words, which helpers turn into items and custom actions and back, so an
 * edit can be compared as text before and after. Two tests run from data tables; the others build
 * a layout and edit it step by step. The tests share two pieces of process-wide state, the
 * XDG_CONFIG_HOME variable and the installed language, so a test that changes either one puts it
 * back before its comparisons. The folder configuration has to be in place before the shared
 * template list is first built.
 */
#include "TempTree.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Translations.h"
#include "ui/rosette/ActionTemplate.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/PetalLayoutStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <functional>
#include <limits>

using namespace quorvane;

using Edit = std::function<void(PetalLayout&)>;
// Qt Test keeps table columns as meta types, so a std::function needs this declaration before
// addColumn and QFETCH accept it.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(std::optional<PetalLayout>)

namespace {

// Custom action ids c1 … c9 of the notation below.
QUuid customId(int n)
{
    // The digit fills the last place of the final twelve-digit group, so n must be a single digit
    // for the text to keep the length of a UUID.
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(n));
}

// Reads one word of the notation: "c" and a digit is a custom item, and the rest is looked up as a
// built-in action. The lookup result is dereferenced directly, so a word must be either a custom
// one or a known raw value.
PetalItem item(const QString& word)
{
    // The length test matters because "cleanUp" also starts with a c and must reach the action
    // lookup.
    if (word.size() == 2 && word.at(0) == QLatin1Char('c'))
        return PetalItem::custom(customId(word.at(1).digitValue()));
    return PetalItem::action(*petalActionFromRawValue(word));
}

// An empty string gives an empty list: the empty part is skipped and never reaches item(), which
// could not look it up.
QList<PetalItem> itemList(const QString& words)
{
    QList<PetalItem> list;
    for (const QString& word : words.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list.append(item(word));
    return list;
}

// The inverse of itemList(), used to compare whole lists as one string. For example, the action
// byType followed by customId(2) reads "byType,c2".
QString words(const QList<PetalItem>& items)
{
    QStringList list;
    for (const PetalItem& i : items) {
        if (i.kind == PetalItem::Kind::action) {
            list.append(i.id());
        } else {
            // A custom id can't be decoded directly, so it is compared with the nine ids of the
            // notation until one matches.
            bool named = false;
            for (int n = 1; n <= 9 && !named; ++n) {
                if (i.customId == customId(n)) {
                    list.append(QStringLiteral("c%1").arg(n));
                    named = true;
                }
            }
            // An id outside c1 to c9 is written in full, so an unexpected item shows up in a
            // failed comparison instead of dropping out of the list.
            if (!named)
                list.append(i.id());
        }
    }
    return list.join(QLatin1Char(','));
}

// The id follows from n alone, so action(2, …) and the word "c2" refer to the same custom action
// whatever its name or destination.
CustomAction action(int n, const QString& name, const QString& destination, bool createsDestination = false)
{
    CustomAction made;
    made.id = customId(n);
    made.name = name;
    made.destination = destination;
    made.createsDestination = createsDestination;
    return made;
}

// A layout in the notation: petals "byType,c1,…" and custom actions "c1,c2" (named "Action n", with a
// destination below /nowhere).
PetalLayout layout(const QString& petals, const QString& actions = {})
{
    PetalLayout built;
    built.items = itemList(petals);
    for (const PetalItem& i : itemList(actions)) {
        // Gets the number back through the notation: the item for "c2" is written as "c2", mid(1)
        // leaves "2", and n is 2. This works for custom words; a built-in word in the actions
        // string would give 0.
        const int n = words({i}).mid(1).toInt();
        built.customActions.append(
            action(n, QStringLiteral("Action %1").arg(n), QStringLiteral("/nowhere/%1").arg(n)));
    }
    return built;
}

// Keeps the order of the stored actions, so a comparison also catches an edit that reorders them.
QString actionWords(const PetalLayout& l)
{
    QList<PetalItem> list;
    for (const CustomAction& a : l.customActions)
        list.append(PetalItem::custom(a.id));
    return words(list);
}

// The four invariants of every layout an edit leaves.
bool keepsInvariants(const PetalLayout& l)
{
    // The edit rows expect this range to hold the layout at two petals when one is removed and at
    // eight when one is added.
    if (!PetalLayout::petalCountRange.contains(l.items.size()))
        return false;
    // A set drops duplicates, so a smaller size means that the same item sits on two petals.
    if (QSet<PetalItem>(l.items.cbegin(), l.items.cend()).size() != l.items.size())
        return false;
    QSet<QUuid> ids;
    for (const CustomAction& a : l.customActions)
        ids.insert(a.id);
    if (ids.size() != l.customActions.size())
        return false;
    // Each custom petal needs its action, but not the reverse: an action without a petal is valid
    // and stays off the rosette.
    for (const PetalItem& i : l.items) {
        if (i.kind == PetalItem::Kind::custom && !ids.contains(i.customId))
            return false;
    }
    return true;
}

// A full rosette. "usual" counts as a petal here although its action is reported as unavailable.
const QString eight = QStringLiteral("byType,byDate,toSort,rename,duplicates,cleanUp,extensions,usual");

} // namespace

// m_home lives as long as the test object because the environment and the template destinations
// point into its folders during the run.
class PetalLayoutTest : public QObject
{
    Q_OBJECT
    test::TempTree m_home;

private slots:
    // Qt Test calls this once before the other test slots, so the variable is set before any of
    // them asks for the templates. Pictures and documents get absolute paths and videos a $HOME
    // path, so templates() covers both forms.
    void initTestCase()
    {
        // The user's folders come from the XDG user-dirs file, read when the templates are first built.
        m_home.file("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + m_home.path("Mes images").toUtf8() +
                                                 "\"\nXDG_VIDEOS_DIR=\"$HOME/Vid\xC3\xA9os\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"" +
                                                 m_home.path("Docs").toUtf8() + "\"\n");
        qputenv("XDG_CONFIG_HOME", m_home.path("config").toUtf8());
    }

    // Each row gives a starting layout, one edit and the expected result. A refused edit is
    // written by repeating the starting petals and actions as the expectation.
    void edits_data()
    {
        QTest::addColumn<QString>("petals");
        QTest::addColumn<QString>("actions");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("expectedPetals");
        QTest::addColumn<QString>("expectedActions");

        // The lambdas capture their arguments by value because the edit runs later, in edits(),
        // when the references passed here are gone.
        const auto add = [](const QString& w) { return Edit([w](PetalLayout& l) { l.add(item(w)); }); };
        const auto remove = [](const QString& w) { return Edit([w](PetalLayout& l) { l.remove(item(w)); }); };
        const auto place = [](const QString& w, qsizetype index) {
            return Edit([w, index](PetalLayout& l) { l.place(item(w), index); });
        };
        // The destination is fixed and no icon is passed, since these rows compare petals and ids;
        // icons are checked in iconsAndColours().
        const auto save = [](int n, const QString& name) {
            return Edit(
                [n, name](PetalLayout& l) { l.saveCustomAction(action(n, name, "/x"), std::nullopt); });
        };
        const auto update = [](int n, const QString& name) {
            return Edit(
                [n, name](PetalLayout& l) { l.updateCustomAction(action(n, name, "/x"), std::nullopt); });
        };
        const auto erase = [](int n) {
            return Edit([n](PetalLayout& l) { l.deleteCustomAction(customId(n)); });
        };

        QTest::newRow("add to eight petals") << eight << "" << add("cleanUp") << eight << "";
        // Unlike "cleanUp" in the row above, c1 is not yet on the rosette and its action exists,
        // so the petal limit is the sole reason for refusing it.
        QTest::newRow("add to eight petals, new item") << eight << "c1" << add("c1") << eight << "c1";
        QTest::newRow("add an item already there") << "byType,byDate"
                                                   << "" << add("byDate") << "byType,byDate"
                                                   << "";
        // Being unavailable does not keep an item off the rosette: add() accepts it like any other
        // action.
        QTest::newRow("add an unavailable action") << "byType,byDate"
                                                   << "" << add("usual") << "byType,byDate,usual"
                                                   << "";
        // Accepting c2 would leave a petal without an action, which breaks the last invariant.
        QTest::newRow("add a custom item without its action") << "byType,byDate"
                                                              << "c1" << add("c2") << "byType,byDate"
                                                              << "c1";
        QTest::newRow("add a custom item") << "byType,byDate"
                                           << "c1" << add("c1") << "byType,byDate,c1"
                                           << "c1";
        QTest::newRow("remove from two petals") << "byType,c1"
                                                << "c1" << remove("c1") << "byType,c1"
                                                << "c1";
        // Taking the petal off leaves the custom action stored, so c1 can be added again.
        QTest::newRow("remove from three petals") << "byType,c1,rename"
                                                  << "c1" << remove("c1") << "byType,rename"
                                                  << "c1";
        QTest::newRow("remove an item not there") << "byType,byDate,rename"
                                                  << "" << remove("toSort") << "byType,byDate,rename"
                                                  << "";
        // cleanUp is already at index 4, so placing it at index 1 moves byDate to index 4. The
        // petals swap places and nothing is lost or doubled.
        QTest::newRow("place exchanges") << "byType,byDate,toSort,rename,cleanUp"
                                         << "" << place("cleanUp", 1) << "byType,cleanUp,toSort,rename,byDate"
                                         << "";
        QTest::newRow("place on its own slot") << "byType,byDate,toSort"
                                               << "" << place("byDate", 1) << "byType,byDate,toSort"
                                               << "";
        // c1 has no petal yet, so it takes the slot of byDate, which leaves the rosette. The count
        // stays at three.
        QTest::newRow("place replaces") << "byType,byDate,toSort"
                                        << "c1" << place("c1", 1) << "byType,c1,toSort"
                                        << "c1";
        // With three petals the valid indexes are 0 to 2. Index 3 is refused rather than treated
        // as an append.
        QTest::newRow("place at the count") << "byType,byDate,toSort"
                                            << "" << place("rename", 3) << "byType,byDate,toSort"
                                            << "";
        QTest::newRow("place at a negative index") << "byType,byDate,toSort"
                                                   << "" << place("rename", -1) << "byType,byDate,toSort"
                                                   << "";
        QTest::newRow("place a custom item without its action")
            << "byType,byDate,toSort"
            << "" << place("c3", 0) << "byType,byDate,toSort"
            << "";
        // Saving a new action appends it to the stored actions and, while there is room, also
        // gives it the last petal.
        QTest::newRow("save places the action") << "byType,byDate"
                                                << "c1" << save(2, "Photos") << "byType,byDate,c2"
                                                << "c1,c2";
        QTest::newRow("save on eight petals keeps the action off the rosette")
            << eight << "" << save(2, "Photos") << eight << "c2";
        // Only ids are compared in this table, so this row shows that no second c1 appears. That
        // the stored name also survives is checked in refusedEditsLeaveEverythingUnchanged().
        QTest::newRow("save with an id that exists") << "byType,byDate"
                                                     << "c1" << save(1, "Autre") << "byType,byDate"
                                                     << "c1";
        QTest::newRow("update an unknown id") << "byType,byDate"
                                              << "c1" << update(2, "Autre") << "byType,byDate"
                                              << "c1";
        QTest::newRow("update keeps the position") << "byType,c2"
                                                   << "c1,c2,c3" << update(2, "Autre") << "byType,c2"
                                                   << "c1,c2,c3";
        // Deleting the action would take its petal along and leave one, below the minimum, so the
        // whole deletion is refused.
        QTest::newRow("delete a petal of two") << "byType,c1"
                                               << "c1" << erase(1) << "byType,c1"
                                               << "c1";
        // c1 has no petal here, so the count does not change and the deletion goes through even
        // with two petals.
        QTest::newRow("delete off the rosette of two") << "byType,byDate"
                                                       << "c1,c2" << erase(1) << "byType,byDate"
                                                       << "c2";
        // The petal and the action go together, and the remaining items keep their order in both
        // lists.
        QTest::newRow("delete a petal of three") << "c2,byType,c1"
                                                 << "c1,c2,c3" << erase(2) << "byType,c1"
                                                 << "c1,c3";
        QTest::newRow("delete an unknown id") << "byType,byDate"
                                              << "c1" << erase(5) << "byType,byDate"
                                              << "c1";
    }

    void edits()
    {
        QFETCH(QString, petals);
        QFETCH(QString, actions);
        QFETCH(Edit, edit);
        QFETCH(QString, expectedPetals);
        QFETCH(QString, expectedActions);
        PetalLayout l = layout(petals, actions);
        // Checked before the edit too, so that a badly written row fails here and is not blamed on
        // the edit.
        QVERIFY(keepsInvariants(l));
        edit(l);
        QCOMPARE(words(l.items), expectedPetals);
        QCOMPARE(actionWords(l), expectedActions);
        QVERIFY(keepsInvariants(l));
    }

    // Compares the whole layout, including names, icons and colours, which the table of edits does
    // not see. With two petals, one of them c1, both deleting c1 and removing byType must be
    // refused.
    void refusedEditsLeaveEverythingUnchanged()
    {
        PetalLayout l = layout("byType,c1", "c1,c2");
        l.setIcon(PetalIcon::emoji(QStringLiteral("\U0001F4C1")), item("c1"));
        l.setColor(PetalColor::red, item("c1"));
        const PetalLayout before = l;
        l.deleteCustomAction(customId(1));
        l.remove(item("byType"));
        // Id 2 is already stored, so saving must change neither its name nor its icon. The next
        // call is the opposite case: updating id 7, which does not exist, must not leave a stray
        // icon entry.
        l.saveCustomAction(action(2, "Autre nom", "/y"), PetalIcon::symbol("star"));
        l.updateCustomAction(action(7, "Inconnue", "/y"), PetalIcon::symbol("star"));
        QCOMPARE(l, before);
        // The queries have to agree with the edits: c1 sits on one of two petals and can't go,
        // while c2 is off the rosette and can.
        QVERIFY(!l.canDeleteCustomAction(customId(1)));
        QVERIFY(l.canDeleteCustomAction(customId(2)));
        QVERIFY(!l.canRemove());
        QVERIFY(l.canAdd());
    }

    void iconsAndColours()
    {
        PetalLayout l = layout("byType,byDate,toSort", "c1");
        const PetalItem byDate = item("byDate");
        l.setIcon(PetalIcon::symbol("star"), byDate);
        QCOMPARE(l.icon(byDate), PetalIcon::symbol("star"));
        // The default symbol is no entry.
        l.setIcon(PetalIcon::symbol("calendar"), byDate);
        // Choosing the default symbol clears the earlier "star" entry, so the map holds only what
        // differs from the default and icon() falls back to "calendar".
        QVERIFY(!l.icons.contains(byDate));
        QCOMPARE(l.icon(byDate), PetalIcon::symbol("calendar"));
        // An emoji is stored whatever its text.
        l.setIcon(PetalIcon::emoji("abc"), byDate);
        QCOMPARE(l.icon(byDate), PetalIcon::emoji("abc"));
        l.setIcon(std::nullopt, byDate);
        QVERIFY(l.icons.isEmpty());
        // Custom items default to "folder", whether their action exists, like c1, or not, like c7.
        QCOMPARE(l.icon(item("c1")), PetalIcon::symbol("folder"));
        QCOMPARE(l.icon(item("c7")), PetalIcon::symbol("folder"));

        // A petal taken off and put back has its icon and colour again.
        l.setColor(PetalColor::violet, byDate);
        l.setIcon(PetalIcon::symbol("star"), byDate);
        // Allowed because there are three petals. The icon and colour entries are keyed by item
        // and not by slot, so they outlast the petal.
        l.remove(byDate);
        QCOMPARE(l.color(byDate), std::optional(PetalColor::violet));
        l.add(byDate);
        // add() appends, so byDate comes back at the end and not at its former index 1.
        QCOMPARE(l.items.last(), byDate);
        QCOMPARE(l.color(byDate), std::optional(PetalColor::violet));
        QCOMPARE(l.icon(byDate), PetalIcon::symbol("star"));
        l.setColor(std::nullopt, byDate);
        QCOMPARE(l.color(byDate), std::nullopt);

        // Saving and updating set the icon of the custom item; deleting removes its entries.
        l.saveCustomAction(action(2, "Photos", "/x"), PetalIcon::emoji(QStringLiteral("\U0001F4F7")));
        QCOMPARE(l.icon(item("c2")), PetalIcon::emoji(QStringLiteral("\U0001F4F7")));
        l.updateCustomAction(action(2, "Photos", "/x"), PetalIcon::symbol("folder"));
        // "folder" is the default of a custom item, so updating with it removes the emoji entry
        // instead of storing a new one.
        QVERIFY(!l.icons.contains(item("c2")));
        l.updateCustomAction(action(2, "Images", "/y"), PetalIcon::symbol("photo"));
        QCOMPARE(l.customAction(customId(2))->name, QStringLiteral("Images"));
        QCOMPARE(l.icon(item("c2")), PetalIcon::symbol("photo"));
        l.setColor(PetalColor::green, item("c2"));
        // Saving gave c2 a fourth petal, so deleting it leaves three and is permitted. The icon
        // and colour set just before must go with it.
        l.deleteCustomAction(customId(2));
        QVERIFY(!l.icons.contains(item("c2")));
        QVERIFY(!l.colors.contains(item("c2")));
        QVERIFY(!l.customAction(customId(2)));
    }

    void available()
    {
        // The result holds the built-in actions first, including those already on petals and those
        // reported as unavailable, then the custom ones. "c2,c1" is given out of numeric order to
        // show that the stored order is kept.
        const PetalLayout l = layout("byType,byDate", "c2,c1");
        QCOMPARE(words(l.available()),
                 QStringLiteral(
                     "byType,byDate,toSort,bySubject,usual,duplicates,cleanUp,rename,extensions,c2,c1"));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("petal");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail"); // "-" for none
        // Filled in for available items too: unavailableReason() then gives the general text "Rien
        // à proposer ici".
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("available");
        QTest::newRow("built-in") << "byDate"
                                  << "Par date"
                                  << "Un dossier par mois"
                                  << "Rien à proposer ici" << true;
        QTest::newRow("after the first version") << "bySubject"
                                                 << "Par sujet"
                                                 << "Après la V1 : son pétale reste grisé"
                                                 << "Arrive après la V1" << false;
        QTest::newRow("usual") << "usual"
                               << "Comme d'habitude"
                               << "Dans tes dossiers"
                               << "Arrive après la V1" << false;
        QTest::newRow("custom, folder exists") << "c1"
                                               << "Factures"
                                               << "Vers Factures"
                                               << "Rien à proposer ici" << true;
        // The folder itself is absent, but the action may create it and its parent exists, so the
        // item counts as available.
        QTest::newRow("custom, folder to create in an existing folder") << "c2"
                                                                        << "Nouveau"
                                                                        << "Vers Nouveau"
                                                                        << "Rien à proposer ici" << true;
        QTest::newRow("custom, folder gone") << "c3"
                                             << "Perdu"
                                             << "Vers Perdu"
                                             << "Dossier introuvable" << false;
        // Permission to create the folder is not enough: its parent "Absent" is missing too, so
        // the item is unavailable.
        QTest::newRow("custom, folder to create in a missing folder") << "c4"
                                                                      << "Profond"
                                                                      << "Vers Profond"
                                                                      << "Dossier introuvable" << false;
        // c9 is not among the actions that texts() builds, so the title falls back to a fixed text
        // and there is no detail.
        QTest::newRow("custom, action deleted") << "c9"
                                                << "Action supprimée"
                                                << "-"
                                                << "Dossier introuvable" << false;
    }

    void texts()
    {
        QFETCH(QString, petal);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        QFETCH(QString, reason);
        QFETCH(bool, available);
        test::TempTree tree;
        PetalLayout l = layout("byType,byDate");
        // Set directly rather than through the edits, which would also add petals. The folder of
        // c1 lies in Documents, which gives c2 an existing parent.
        l.customActions = {action(1, "Factures", tree.folder("Documents/Factures")),
                           action(2, "Nouveau", tree.path("Documents/Nouveau"), true),
                           action(3, "Perdu", tree.path("Perdu")),
                           action(4, "Profond", tree.path("Absent/Profond"), true)};
        QCOMPARE(l.title(item(petal)), title);
        QCOMPARE(l.detail(item(petal)).value_or(QStringLiteral("-")), detail);
        QCOMPARE(l.unavailableReason(item(petal)), reason);
        QCOMPARE(l.isAvailable(item(petal)), available);
    }

    // The texts are looked up each time they are read, so an installed language shows at once.
    void textsInEnglish()
    {
        PetalLayout l = layout("byType,usual", "c1");
        QVERIFY(Translations::install(QStringLiteral("en")));
        // The English texts are read into variables first and compared after French is back. A
        // failing QCOMPARE leaves the function at once and would otherwise leave English installed
        // for the tests that follow.
        const QString deleted = l.title(item("c7"));
        const QString reason = l.unavailableReason(item("usual"));
        // The detail names the last part of the destination, so "/nowhere/1" reads "To 1".
        const QString detail = l.detail(item("c1")).value_or(QString());
        const QString title = l.title(item("byType"));
        QVERIFY(Translations::install(QStringLiteral("fr")));
        QCOMPARE(deleted, QStringLiteral("Deleted action"));
        QCOMPARE(reason, QStringLiteral("Coming after V1"));
        QCOMPARE(detail, QStringLiteral("To 1"));
        QCOMPARE(title, QStringLiteral("By category"));
        QCOMPARE(l.title(item("byType")), QStringLiteral("Par catégorie"));
    }

    void settleCreatedDestinations()
    {
        test::TempTree tree;
        PetalLayout l = layout("byType,byDate");
        l.customActions = {action(1, "Créé", tree.folder("Créé"), true),
                           action(2, "À créer", tree.path("Plus tard"), true),
                           action(3, "Existant", tree.folder("Existant"))};
        // Clears the flag for c1, whose folder now exists, and keeps it for c2, whose folder is
        // still to be made. c3 never had the flag and stays as it was.
        l.settleCreatedDestinations();
        QCOMPARE(l.customActions.at(0).createsDestination, false);
        QCOMPARE(l.customActions.at(1).createsDestination, true);
        QCOMPARE(l.customActions.at(2).createsDestination, false);
        QCOMPARE(l.customActions.at(0).name, QStringLiteral("Créé"));
    }

    void templates()
    {
        const QList<ActionTemplate>& all = ActionTemplate::all();
        QStringList names, ids, symbols;
        for (const ActionTemplate& t : all) {
            names.append(t.name);
            ids.append(t.id());
            symbols.append(t.symbol);
        }
        QCOMPARE(names, QStringList({"Captures d'écran", "Photos", "Vidéos", "Documents", "Factures"}));
        // The id of a template is its name, which is why names have to differ and why the ids in
        // addables() end in them.
        QCOMPARE(ids, names);
        QCOMPARE(symbols, QStringList({"camera.viewfinder", "photo", "film", "doc.text", "banknote"}));
        for (const QString& name : symbols)
            QVERIFY2(Symbols::isMapped(name), qPrintable(name));
        QCOMPARE(all.at(0).destination, m_home.path("Mes images/Captures d'écran"));
        QCOMPARE(all.at(1).destination, m_home.path("Mes images"));
        // $HOME in the configuration is expanded to the home folder, while the other folders are
        // taken as the absolute paths given.
        QCOMPARE(all.at(2).destination, QDir::homePath() + QStringLiteral("/Vidéos"));
        QCOMPARE(all.at(3).destination, m_home.path("Docs"));
        QCOMPARE(all.at(4).destination, m_home.path("Docs/Factures"));

        QCOMPARE(all.at(0).filter.categories, QSet<FileCategory>({FileCategory::screenshots}));
        QCOMPARE(all.at(1).filter.categories, QSet<FileCategory>({FileCategory::images}));
        QCOMPARE(all.at(2).filter.categories, QSet<FileCategory>({FileCategory::videos}));
        QCOMPARE(all.at(3).filter.categories, QSet<FileCategory>({FileCategory::documents}));
        QVERIFY(all.at(4).filter.categories.isEmpty());
        QCOMPARE(all.at(4).filter.nameContains, QStringLiteral("facture"));
        for (const ActionTemplate& t : all) {
            QVERIFY(t.filter.origin.isEmpty());
            QVERIFY(!t.filter.olderThanDays);
            QVERIFY(!t.filter.largerThanMegabytes);
            // Comparing addresses singles out the last template, the one with a name filter. This
            // relies on both the list and the loop variable being references; a copy would have
            // another address.
            QCOMPARE(t.filter.nameContains.isEmpty(), &t != &all.at(4));
        }

        QCOMPARE(all.at(1).detail(), QStringLiteral("Vers Mes images"));
        QCOMPARE(all.at(0).detail(), QStringLiteral("Vers Captures d'écran"));
        QCOMPARE(all.at(4).detail(), QStringLiteral("« facture » dans le nom, vers Factures"));

        // Each draft gets a fresh id, so one template can be used twice without two actions
        // sharing an id. The other fields compared below come unchanged from the template.
        const ActionDraft first = all.at(4).draft();
        const ActionDraft second = all.at(4).draft();
        QVERIFY(first.id != second.id);
        QVERIFY(!first.id.isNull());
        QCOMPARE(first.name, second.name);
        QCOMPARE(first.name, QStringLiteral("Factures"));
        QCOMPARE(first.filter, all.at(4).filter);
        QCOMPARE(first.destination, std::optional<Path>(all.at(4).destination));
        QCOMPARE(first.icon, std::optional(PetalIcon::symbol("banknote")));
        QCOMPARE(second.icon, first.icon);
    }

    // A folder the desktop turned off points at the home folder; the templates then offer a folder
    // of the home folder named after the category rather than the home folder itself.
    void templatesWithTurnedOffFolders()
    {
        test::TempTree config;
        // Covers the home folder written with and without a trailing slash; both must count as
        // turned off. Videos points to a real subfolder and must be kept.
        config.file("user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n"
                                      "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Builds a new list from the current variable. The list from all() can't be used here,
        // since it is built once from the configuration in m_home.
        const QList<ActionTemplate> templates = ActionTemplate::fromUserFolders();
        // Restored before the comparisons, so that a failure here does not leave later tests
        // reading a folder that is deleted with config.
        qputenv("XDG_CONFIG_HOME", m_home.path("config").toUtf8());
        const QString home = QDir::homePath();
        QStringList destinations;
        for (const ActionTemplate& t : templates)
            destinations.append(t.destination);
        QCOMPARE(destinations,
                 QStringList({home + "/Images/Captures d'écran", home + "/Images", home + "/Films",
                              home + "/Documents", home + "/Documents/Factures"}));
        QCOMPARE(templates.at(1).detail(), QStringLiteral("Vers Images"));
    }

    void addables()
    {
        // Six petals leave room for more. c1 is already on the rosette, so it must not be offered,
        // while c2 and c3 are off it and must be.
        PetalLayout l = layout("byType,byDate,c1,rename,duplicates,cleanUp", "c1,c2,c3");
        l.customActions[1].name = QStringLiteral("Photos");
        l.customActions[2].name = QStringLiteral("vidéos");
        // Captures the layout by reference and asks again at each call, so it reflects the renames
        // and the deletion made in between.
        const auto ids = [&] {
            QStringList list;
            for (const PetalLayout::Addable& a : l.addables(ActionTemplate::all()))
                list.append(a.id());
            return list;
        };
        // The unavailable actions are never offered; "Photos" is made, "vidéos" does not hide "Vidéos".
        QCOMPARE(ids(),
                 QStringList({"toSort", "extensions", "modèle:Captures d'écran", "modèle:Vidéos",
                              "modèle:Documents", "modèle:Factures", item("c2").id(), item("c3").id()}));
        // A canonically equivalent name hides the template too.
        l.customActions[2].name = QStringLiteral("Vide\u0301os");
        // The name now spells é as e plus a combining accent. It differs from "Vidéos" in code
        // units but not as text, so the template counts as already made.
        QVERIFY(!ids().contains(QStringLiteral("modèle:Vidéos")));
        // Renamed or deleted, the action gives the template back.
        l.customActions[1].name = QStringLiteral("Mes photos");
        QVERIFY(ids().contains(QStringLiteral("modèle:Photos")));
        l.customActions[1].name = QStringLiteral("Photos");
        l.deleteCustomAction(customId(2));
        QVERIFY(ids().contains(QStringLiteral("modèle:Photos")));
        // Index 2 is the first template, after the two built-in actions toSort and extensions. The
        // variant must hold the whole template, not just its id.
        QCOMPARE(l.addables(ActionTemplate::all()).at(2).value,
                 (std::variant<PetalItem, ActionTemplate>(ActionTemplate::all().at(0))));

        // On a full rosette a saved action is offered last.
        PetalLayout full = layout(eight);
        full.saveCustomAction(action(4, "Nouvelle", "/x"), PetalIcon::symbol("star"));
        // No templates are passed, so the saved action is expected at the end. It has no petal
        // because all eight are taken, yet it keeps its icon.
        QCOMPARE(full.addables({}).last().id(), item("c4").id());
        QCOMPARE(full.icon(item("c4")), PetalIcon::symbol("star"));
        QVERIFY(!full.canAdd());
    }

    void equality()
    {
        PetalLayout a = layout("byType,byDate", "c1");
        PetalLayout b = a;
        // Both layouts get the same two colours in opposite order, so equality must not depend on
        // the order in which entries were set.
        a.setColor(PetalColor::red, item("byType"));
        a.setColor(PetalColor::blue, item("c1"));
        b.setColor(PetalColor::blue, item("c1"));
        b.setColor(PetalColor::red, item("byType"));
        QCOMPARE(a, b);
        // The order of the petals does count: the same items in swapped slots make a different
        // layout.
        b.items.swapItemsAt(0, 1);
        QVERIFY(a != b);
        QCOMPARE(PetalLayout::defaultLayout(), layout("byType,byDate,toSort,rename,duplicates,cleanUp"));
    }
};

// Runs the tests with a core application, so no display is needed. The moc include below is
// required because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(PetalLayoutTest)
#include "tst_petal_layout.moc"
