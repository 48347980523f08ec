/*
 * Checks how a petal layout becomes JSON bytes and comes back, how the two older text settings are
 * imported, and how the store reads and saves all this in a settings file. The helpers build
 * layouts in memory and JSON by hand, so the decoder also meets input the encoder would not write.
 * Tables pair an input with the expected layout, where an empty optional means the whole input is
 * refused. The store tests work in temporary trees of their own and follow a file through loading,
 * saving and loading again, including damaged contents and paths that cannot be written.
 */
#include "TempTree.h"
#include "platform/SideCopy.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/PetalLayoutStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QtTest>
#include <functional>
#include <limits>

using namespace quorvane;

namespace {

// Upper case without braces is the written form: writtenForm compares idA as text with the
// encoder's output, while QUuid's own toString gives lower case in braces.
const char* const idA = "6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B";
const char* const idB = "0A6B1C2D-3E4F-4A5B-9C6D-7E8F9A0B1C2D";

// QUuid accepts the text without braces and in either case; malformed text would give a null id,
// not an error.
QUuid uuid(const char* text)
{
    return QUuid::fromString(QLatin1String(text));
}

// The filter keeps its default. Callers that need a condition set it afterwards, as fullLayout
// does.
CustomAction action(const char* id, const QString& name, const QString& destination,
                    bool createsDestination = false)
{
    CustomAction made;
    made.id = uuid(id);
    made.name = name;
    made.destination = destination;
    made.createsDestination = createsDestination;
    return made;
}

PetalItem act(PetalAction action)
{
    return PetalItem::action(action);
}

// A layout using every part of the stored form.
PetalLayout fullLayout()
{
    PetalLayout l;
    // Four petals, one of them custom. The action idB below has no petal, so the stored form must
    // also keep actions that are off the rosette.
    l.items = {act(PetalAction::byType), PetalItem::custom(uuid(idA)), act(PetalAction::usual),
               act(PetalAction::extensions)};
    l.customActions = {
        action(idA, QStringLiteral("Factures « 2024 »"), QStringLiteral("/home/u/Documents/Factures")),
        action(idB, QStringLiteral("Captures d'écran"), QStringLiteral("/home/u/Images/Captures d'écran"),
               true)};
    // Each action gets a different filter condition, one a text and one a fraction, so both kinds
    // of value pass through the JSON.
    l.customActions[0].filter.nameContains = QStringLiteral("facture");
    l.customActions[1].filter.largerThanMegabytes = 1.5;
    // Three emoji held together by two zero-width joiners: one picture on screen but five code
    // points, which must come back unbroken.
    l.icons.insert(act(PetalAction::byType),
                   PetalIcon::emoji(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")));
    l.icons.insert(PetalItem::custom(uuid(idB)), PetalIcon::symbol(QStringLiteral("camera")));
    l.icons.insert(act(PetalAction::rename),
                   PetalIcon::symbol(QStringLiteral("pencil"))); // default symbol, off the rosette
    l.colors.insert(act(PetalAction::byType), PetalColor::lagoon);
    l.colors.insert(PetalItem::custom(uuid(idA)), PetalColor::green);
    l.colors.insert(
        PetalItem::custom(QUuid::fromString(QStringLiteral("11111111-2222-4333-8444-555555555555"))),
        PetalColor::pink); // for an action that does not exist
    return l;
}

// {"items":[…],"icons":[],"colors":[],"customActions":[]} with the given items written as action
// objects; extra members replace or add keys, a member holding the text "(absent)" removes its key.
QByteArray stored(const QStringList& actions, const QJsonObject& extra = {})
{
    // The items are written as given, without checking the names, so a test can pass unknown or
    // repeated actions.
    QJsonArray items;
    for (const QString& raw : actions)
        items.append(QJsonObject{{"action", QJsonObject{{"_0", raw}}}});
    QJsonObject root{
        {"items", items}, {"icons", QJsonArray()}, {"colors", QJsonArray()}, {"customActions", QJsonArray()}};
    // Applied after the defaults, so an "items" member here replaces the list built from actions.
    // A null member is stored as null and not removed, which keeps "null" and "absent" apart as
    // two cases.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        if (*it == QJsonValue(QStringLiteral("(absent)")))
            root.remove(it.key());
        else
            root.insert(it.key(), *it);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Starts from what toJson writes, so a test that removes or changes one key has exactly one fault
// in the object.
QJsonObject customActionJson(const char* id)
{
    return action(id, QStringLiteral("Action"), QStringLiteral("/tmp/x")).toJson();
}

// An item is an object whose single key names its kind and whose "_0" holds the value: "byDate"
// gives {"action":{"_0":"byDate"}}. The text is not checked, so wrong names can be written too.
QJsonObject actionItem(const char* raw)
{
    return QJsonObject{{"action", QJsonObject{{"_0", QLatin1String(raw)}}}};
}

QJsonObject customItem(const char* id)
{
    return QJsonObject{{"custom", QJsonObject{{"_0", QLatin1String(id)}}}};
}

QList<PetalItem> actionItems(std::initializer_list<PetalAction> actions)
{
    QList<PetalItem> list;
    for (PetalAction a : actions)
        list.append(act(a));
    return list;
}

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers compare
// with contents that are not empty.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the next start reads from the settings file on disk: a copy of it, read by settings of their
// own (settings on the same path would share what this process already holds of the file).
PetalLayoutStore::Loaded readBack(const QString& file)
{
    // Numbers the copies reread-1.conf, reread-2.conf and so on. QFile::copy does not overwrite,
    // and a path used before could be answered from what QSettings already holds in memory.
    static int count = 0;
    const QString copy = QFileInfo(file).dir().filePath(QStringLiteral("reread-%1.conf").arg(++count));
    if (!QFile::copy(file, copy))
        return {};
    const QSettings settings(copy, QSettings::IniFormat);
    return PetalLayoutStore::read(settings);
}

} // namespace

// The slots share no fields; those that need files make their own tree, so they do not depend on
// one another's order.
class PetalStorageTest : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip()
    {
        const PetalLayout l = fullLayout();
        const QByteArray bytes = l.encoded();
        QVERIFY(!bytes.isEmpty());
        // The bytes are compact JSON on a single line.
        QVERIFY(!bytes.contains('\n'));
        QCOMPARE(PetalLayout::decoded(bytes), std::optional(l));
        // Equal layouts give equal bytes, whatever order their maps were filled in.
        PetalLayout refilled = l;
        refilled.icons.clear();
        // The keys come from l because refilled has just been emptied. Putting them back from last
        // to first reverses the filling order, and the bytes must not show it.
        const QList<PetalItem> keys = l.icons.keys();
        for (auto it = keys.crbegin(); it != keys.crend(); ++it)
            refilled.icons.insert(*it, l.icons.value(*it));
        QCOMPARE(refilled.encoded(), bytes);
        QCOMPARE(PetalLayout::decoded(PetalLayout::defaultLayout().encoded()),
                 std::optional(PetalLayout::defaultLayout()));
    }

    void writtenForm()
    {
        // One entry in each part of the form. The comparison is made on parsed JSON, so it fixes
        // names and nesting but not the order of keys in the bytes.
        PetalLayout l;
        l.items = {act(PetalAction::byDate), PetalItem::custom(uuid(idA))};
        l.customActions = {action(idA, QStringLiteral("A"), QStringLiteral("/a"))};
        l.icons.insert(act(PetalAction::byDate), PetalIcon::symbol(QStringLiteral("star")));
        l.colors.insert(PetalItem::custom(uuid(idA)), PetalColor::yellow);
        const QJsonObject root = QJsonDocument::fromJson(l.encoded()).object();
        QCOMPARE(root.keys(), QStringList({"colors", "customActions", "icons", "items"}));
        QCOMPARE(root.value("items").toArray(), QJsonArray({actionItem("byDate"), customItem(idA)}));
        // Icons and colours are flat arrays that alternate an item and its value, so one icon
        // makes two elements. This is why decoding refuses an odd length.
        QCOMPARE(root.value("icons").toArray(),
                 QJsonArray({actionItem("byDate"), QJsonObject{{"symbol", QJsonObject{{"_0", "star"}}}}}));
        // A colour is a bare text, unlike an icon, which is wrapped in an object naming its kind.
        QCOMPARE(root.value("colors").toArray(), QJsonArray({customItem(idA), "yellow"}));
        QCOMPARE(root.value("customActions").toArray(), QJsonArray({l.customActions.at(0).toJson()}));
        // Empty maps and lists are written too.
        const QJsonObject plain = QJsonDocument::fromJson(PetalLayout::defaultLayout().encoded()).object();
        // An empty list cannot simply be left out: decoding refuses a layout without icons or
        // customActions and accepts a missing value for colors.
        QCOMPARE(plain.value("icons"), QJsonValue(QJsonArray()));
        QCOMPARE(plain.value("colors"), QJsonValue(QJsonArray()));
        QCOMPARE(plain.value("customActions"), QJsonValue(QJsonArray()));
    }

    // A size limit JSON cannot write (a number typed too long to be finite) still gives bytes that
    // read back: the layout and its custom actions are kept.
    void nonFiniteSizeLimit_data()
    {
        QTest::addColumn<double>("megabytes");
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void nonFiniteSizeLimit()
    {
        QFETCH(double, megabytes);
        PetalLayout l = fullLayout();
        // This action already has a name condition, so the limit joins a filter that is otherwise
        // valid.
        l.customActions[0].filter.largerThanMegabytes = megabytes;
        const auto read = PetalLayout::decoded(l.encoded());
        QVERIFY(read);
        QCOMPARE(read->items, l.items);
        QCOMPARE(read->customActions.size(), 2);
        // Compared field by field, without the limit, because it may come back as another value;
        // besides, a NaN does not equal even itself.
        QCOMPARE(read->customActions.at(0).id, l.customActions.at(0).id);
        QCOMPARE(read->customActions.at(0).name, l.customActions.at(0).name);
        // The neighbouring action, with its ordinary limit of 1.5, must come through unchanged.
        QCOMPARE(read->customActions.at(1), l.customActions.at(1));
        QCOMPARE(read->icons, l.icons);
        QCOMPARE(read->colors, l.colors);
    }

    // Two degrees of strictness show in the rows: a fault in items, icons or colors refuses the
    // whole layout, while a custom action that does not read, or repeats an id, is dropped alone.
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<PetalLayout>>("expected");
        const std::optional<PetalLayout> none;
        const QStringList two{"byType", "byDate"};
        // The same two petals as the texts in two. Many expectations below are this layout or a
        // copy with one change.
        PetalLayout twoPetals;
        twoPetals.items = actionItems({PetalAction::byType, PetalAction::byDate});

        QTest::newRow("not JSON") << QByteArray("rosace") << none;
        QTest::newRow("empty bytes") << QByteArray() << none;
        QTest::newRow("array") << QByteArray("[]") << none;
        // The byte 0xFF does not occur in UTF-8, so the text is refused as a whole and not read
        // with a replacement character.
        QTest::newRow("invalid UTF-8")
            << QByteArray("{\"items\":[{\"action\":{\"_0\":\"by\xff\"}}]}") << none;
        QTest::newRow("two petals") << stored(two) << std::optional(twoPetals);
        // One petal is too few and the nine of the next row are too many, so a layout holds two to
        // eight.
        QTest::newRow("one petal") << stored({"byType"}) << none;
        QTest::newRow("nine petals") << stored({"byType", "byDate", "toSort", "bySubject", "usual",
                                                "duplicates", "cleanUp", "rename", "extensions"})
                                     << none;
        QTest::newRow("the same petal twice") << stored({"byType", "byDate", "byType"}) << none;
        QTest::newRow("unknown action") << stored({"byType", "sorting"}) << none;
        // Of the four keys, colors may be missing or null and then counts as empty. The rows below
        // show the other three refused when absent.
        QTest::newRow("without colors") << stored(two, {{"colors", "(absent)"}}) << std::optional(twoPetals);
        QTest::newRow("null colors") << stored(two, {{"colors", QJsonValue::Null}})
                                     << std::optional(twoPetals);
        // Of the right emptiness but the wrong type: an object is not taken for an empty list.
        QTest::newRow("colors not an array") << stored(two, {{"colors", QJsonObject()}}) << none;
        QTest::newRow("without icons") << stored(two, {{"icons", "(absent)"}}) << none;
        QTest::newRow("null icons") << stored(two, {{"icons", QJsonValue::Null}}) << none;
        QTest::newRow("without customActions") << stored(two, {{"customActions", "(absent)"}}) << none;
        QTest::newRow("without items") << stored(two, {{"items", "(absent)"}}) << none;
        QTest::newRow("unknown keys ignored")
            << stored(two, {{"version", 3}, {"extra", QJsonArray()}}) << std::optional(twoPetals);
        QTest::newRow("odd icon pairs")
            << stored(two, {{"icons", QJsonArray({actionItem("byType")})}}) << none;
        QTest::newRow("odd colour pairs")
            << stored(two, {{"colors", QJsonArray({actionItem("byType"), "red", actionItem("byDate")})}})
            << none;
        // Colour names are compared with their case, so "Red" is refused although "red" is
        // accepted further down.
        QTest::newRow("unknown colour")
            << stored(two, {{"colors", QJsonArray({actionItem("byType"), "Red"})}}) << none;
        QTest::newRow("colour not a text")
            << stored(two, {{"colors", QJsonArray({actionItem("byType"), 3})}}) << none;
        // Two kinds in one icon leave no rule for choosing between them, so the entry is refused
        // and the layout with it.
        QTest::newRow("icon with two keys")
            << stored(two, {{"icons", QJsonArray({actionItem("byType"),
                                                  QJsonObject{{"symbol", QJsonObject{{"_0", "a"}}},
                                                              {"emoji", QJsonObject{{"_0", "b"}}}}})}})
            << none;
        // Adds a custom key to a valid action item, so that each half would read if it stood
        // alone.
        QJsonObject bothKeys = actionItem("byType");
        bothKeys.insert("custom", QJsonObject{{"_0", QLatin1String(idA)}});
        QJsonObject damaged = QJsonDocument::fromJson(stored(two)).object();
        QJsonArray items = damaged.value("items").toArray();
        items.replace(0, bothKeys);
        QTest::newRow("item with both keys") << stored(two, {{"items", items}}) << none;
        QTest::newRow("item not an object")
            << stored(two, {{"items", QJsonArray({actionItem("byType"), "byDate"})}}) << none;
        // A petal whose action is not there stays, shown as a deleted action.
        PetalLayout orphan = twoPetals;
        orphan.items.replace(1, PetalItem::custom(uuid(idA)));
        QTest::newRow("custom item without its action")
            << stored(two, {{"items", QJsonArray({actionItem("byType"), customItem(idA)})}})
            << std::optional(orphan);
        // A custom action that does not read, or repeats an earlier one's id, is left out alone.
        PetalLayout oneAction = twoPetals;
        oneAction.customActions = {action(idA, QStringLiteral("Action"), QStringLiteral("/tmp/x"))};
        // Same id but another name, so the result shows which of the two was kept: the earlier
        // one, called "Action".
        QJsonObject renamed = customActionJson(idA);
        renamed.insert("name", "Autre");
        QTest::newRow("two custom actions with one id")
            << stored(two, {{"customActions", QJsonArray({customActionJson(idA), renamed})}})
            << std::optional(oneAction);
        // Put before the valid action in the row below, which shows that reading goes on after an
        // entry that fails.
        QJsonObject unreadableAction = customActionJson(idB);
        unreadableAction.remove("destination");
        QTest::newRow("custom action without destination")
            << stored(two, {{"customActions", QJsonArray({unreadableAction, customActionJson(idA)})}})
            << std::optional(oneAction);

        // The item carries idA in lower case and the action in upper case. They must meet as the
        // same id, so the petal finds its action.
        PetalLayout withAction = twoPetals;
        withAction.items.append(PetalItem::custom(uuid(idA)));
        withAction.customActions = {action(idA, QStringLiteral("Action"), QStringLiteral("/tmp/x"))};
        QTest::newRow("custom item, lower-case id")
            << stored(two, {{"items", QJsonArray({actionItem("byType"), actionItem("byDate"),
                                                  customItem("6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b")})},
                            {"customActions", QJsonArray({customActionJson(idA)})}})
            << std::optional(withAction);

        // Icon and colour entries are kept as read: off the rosette, of missing actions, default symbols.
        PetalLayout kept = twoPetals;
        kept.icons.insert(act(PetalAction::rename), PetalIcon::symbol("pencil"));
        // "abc" is not an emoji, yet the stored form keeps it; the older text import skips the
        // same value.
        kept.icons.insert(PetalItem::custom(uuid(idB)), PetalIcon::emoji("abc"));
        kept.colors.insert(act(PetalAction::cleanUp), PetalColor::orange);
        QTest::newRow("entries kept as read") << kept.encoded() << std::optional(kept);

        // The later of two pairs for one item wins.
        PetalLayout later = twoPetals;
        later.colors.insert(act(PetalAction::byType), PetalColor::blue);
        QTest::newRow("later pair wins")
            << stored(two,
                      {{"colors", QJsonArray({actionItem("byType"), "red", actionItem("byType"), "blue"})}})
            << std::optional(later);

        // A former built-in order becomes the current one; its icons, colours and actions stay.
        PetalLayout migrated = PetalLayout::defaultLayout();
        migrated.colors.insert(act(PetalAction::byType), PetalColor::red);
        migrated.customActions = {action(idA, QStringLiteral("Action"), QStringLiteral("/tmp/x"))};
        QTest::newRow("first former order")
            << stored({"byType", "byDate", "bySubject", "usual", "duplicates", "cleanUp"},
                      {{"colors", QJsonArray({actionItem("byType"), "red"})},
                       {"customActions", QJsonArray({customActionJson(idA)})}})
            << std::optional(migrated);
        PetalLayout second = PetalLayout::defaultLayout();
        QTest::newRow("second former order")
            << stored({"byType", "byDate", "toSort", "usual", "duplicates", "cleanUp"})
            << std::optional(second);
        // The second former order with its first two petals exchanged. Replacement needs an exact
        // match, so an order the user arranged is left alone.
        PetalLayout reordered;
        reordered.items = actionItems({PetalAction::byDate, PetalAction::byType, PetalAction::toSort,
                                       PetalAction::usual, PetalAction::duplicates, PetalAction::cleanUp});
        QTest::newRow("a former order rearranged stays")
            << stored({"byDate", "byType", "toSort", "usual", "duplicates", "cleanUp"})
            << std::optional(reordered);
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<PetalLayout>, expected);
        QCOMPARE(PetalLayout::decoded(bytes), expected);
    }

    void legacyImport_data()
    {
        // The older form is two texts: action names joined by commas, and icon entries joined by
        // semicolons, each written action=kind:text with s for a symbol and e for an emoji.
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("icons");
        QTest::addColumn<bool>("imports");
        QTest::addColumn<QList<PetalItem>>("items");
        QTest::addColumn<QString>("iconsRead"); // "action=kind:text" sorted, joined by " "

        const auto two = actionItems({PetalAction::byType, PetalAction::byDate});
        const QList<PetalItem> none;
        const QString folderEmoji = QStringLiteral("\U0001F4C1");
        QTest::newRow("two petals, no icons") << "byType,byDate"
                                              << "" << true << two << "";
        // One bad part refuses the whole order. Names are not trimmed, empty parts are not
        // skipped, even at either end, and the limits of two to eight different petals hold here
        // too.
        for (const char* order : {"byType,,byDate", "byType, byDate", "byType", "byType,byType",
                                  ",byType,byDate", "byType,byDate,", "",
                                  "byType,byDate,toSort,bySubject,usual,duplicates,cleanUp,"
                                  "rename,extensions"})
            QTest::newRow(qPrintable(QStringLiteral("refused order \"%1\"").arg(QLatin1String(order))))
                << QString::fromLatin1(order) << "" << false << none << "";
        // A former order is replaced on this path as well, and the icon that came with it stays.
        QTest::newRow("second former order, with icons")
            << "byType,byDate,toSort,usual,duplicates,cleanUp"
            << "usual=s:tray" << true << PetalLayout::defaultLayout().items << "usual=symbol:tray";
        // The entry for rename is kept although that petal is not in the order. The expected text
        // is sorted, so byDate comes first although byType was written first.
        QTest::newRow("icon entries")
            << "byType,byDate"
            << QStringLiteral("byType=s:calendar;byDate=e:%1;rename=s:star").arg(folderEmoji) << true << two
            << QStringLiteral("byDate=emoji:%1 byType=symbol:calendar rename=symbol:star").arg(folderEmoji);
        // A bad icon entry is dropped alone, unlike in the JSON form. Among them are text that is
        // not an emoji, an unknown kind x, an unknown action, a missing equals sign and an empty
        // value.
        QTest::newRow("skipped entries")
            << "byType,byDate"
            << "byType=s:folder.fill;rename=e:abc;byType=x:folder;sorting=s:calendar;byType;byDate=;=s:star"
            << true << two << "";
        // Empty entries, such as the one between two semicolons or after the last, are passed
        // over.
        QTest::newRow("later entry wins")
            << "byType,byDate"
            << "byType=s:star;;byType=s:flag;" << true << two << "byType=symbol:flag";
        QTest::newRow("leading equals dropped") << "byType,byDate"
                                                << "=byType=s:star" << true << two << "byType=symbol:star";
        // The entry is split at the first equals sign after the name, so the symbol would be
        // "star=", which is not accepted, and nothing is imported for byType.
        QTest::newRow("further equals belong to the value") << "byType,byDate"
                                                            << "byType=s:star=" << true << two << "";
        // Import keeps a default symbol as a stored icon, while choosing it in the settings panel
        // removes the stored one.
        QTest::newRow("default symbol kept")
            << "byType,byDate"
            << "byType=s:square.grid.2x2" << true << two << "byType=symbol:square.grid.2x2";
        QTest::newRow("unavailable actions import")
            << "usual,bySubject"
            << "extensions=s:puzzlepiece.extension" << true
            << actionItems({PetalAction::usual, PetalAction::bySubject})
            << "extensions=symbol:puzzlepiece.extension";
    }

    void legacyImport()
    {
        QFETCH(QString, order);
        QFETCH(QString, icons);
        QFETCH(bool, imports);
        QFETCH(QList<PetalItem>, items);
        QFETCH(QString, iconsRead);
        const auto l = PetalLayout::fromLegacy(order, icons);
        QCOMPARE(l.has_value(), imports);
        // A refused order has nothing further to compare; the items and iconsRead columns of such
        // rows are empty.
        if (!l)
            return;
        QCOMPARE(l->items, items);
        QStringList read;
        for (auto it = l->icons.cbegin(); it != l->icons.cend(); ++it)
            read.append(
                it.key().id() + QLatin1Char('=') +
                (it->kind == PetalIcon::Kind::symbol ? QStringLiteral("symbol:") : QStringLiteral("emoji:")) +
                it->text);
        // The map runs in the order of its keys, so sorting the texts keeps the expectations
        // independent of how items compare.
        read.sort();
        QCOMPARE(read.join(QLatin1Char(' ')), iconsRead);
        // The older texts have no place for colours or custom actions, so an import leaves both
        // empty.
        QVERIFY(l->colors.isEmpty());
        QVERIFY(l->customActions.isEmpty());
    }

    // The user settings: which key wins, what is written, and that nothing readable is ever replaced
    // by bytes that would not read back.
    void storeLoading()
    {
        test::TempTree tree;
        const QString file = tree.path("quorvane.conf");
        // Starts each block without a file. The blocks end their settings before the next one
        // calls this, because a QSettings writes pending changes when it is destroyed and would
        // bring the removed file back.
        const auto fresh = [&] {
            QFile::remove(file);
            return std::make_unique<QSettings>(file, QSettings::IniFormat);
        };
        {
            auto settings = fresh();
            QCOMPARE(PetalLayoutStore::load(*settings), PetalLayout::defaultLayout());
        }
        {
            auto settings = fresh();
            settings->setValue("ordreDesPetales", "byType,byDate");
            PetalLayout expected;
            expected.items = actionItems({PetalAction::byType, PetalAction::byDate});
            QCOMPARE(PetalLayoutStore::load(*settings), expected);
            // The second load sees this icon, which shows that the first did not store its import:
            // a "rosace" value would take precedence over the older keys.
            settings->setValue("iconesDesPetales", "byDate=s:star");
            expected.icons.insert(act(PetalAction::byDate), PetalIcon::symbol("star"));
            QCOMPARE(PetalLayoutStore::load(*settings), expected);
            // An order that does not import gives the built-in layout.
            settings->setValue("ordreDesPetales", "byType");
            QCOMPARE(PetalLayoutStore::load(*settings), PetalLayout::defaultLayout());
        }
        {
            // An older order written without quotes reads from the file as a list of texts.
            QFile::remove(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // QSettings splits an unquoted value at its commas and returns a list, whose
            // toString() is empty when it has several parts, so the loader has to handle the list
            // itself.
            f.write("[General]\nordreDesPetales=byType,byDate,rename\niconesDesPetales=rename=s:star\n");
            // Closed before the QSettings is made, so the text is on disk when the file is parsed.
            f.close();
            QSettings settings(file, QSettings::IniFormat);
            PetalLayout expected;
            expected.items = actionItems({PetalAction::byType, PetalAction::byDate, PetalAction::rename});
            expected.icons.insert(act(PetalAction::rename), PetalIcon::symbol("star"));
            QCOMPARE(PetalLayoutStore::load(settings), expected);
        }
        {
            // Unreadable "rosace": the built-in layout; the older keys are not read and nothing is written.
            auto settings = fresh();
            settings->setValue("rosace", QByteArray("{\"items\":"));
            settings->setValue("ordreDesPetales", "byType,byDate");
            // Brings the values to disk, so that before holds what load must leave untouched.
            settings->sync();
            const QByteArray before = [&] {
                QFile f(file);
                return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            }();
            QCOMPARE(PetalLayoutStore::load(*settings), PetalLayout::defaultLayout());
            // Would write out anything load had set. Without it a pending change could escape the
            // comparison.
            settings->sync();
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), before);
            // Empty bytes count as stored bytes.
            settings->setValue("rosace", QByteArray());
            // The older order is still set here, so getting the default layout shows that the
            // empty value was not treated as a missing key.
            QCOMPARE(PetalLayoutStore::load(*settings), PetalLayout::defaultLayout());
        }
        {
            // A created folder is settled at load.
            auto settings = fresh();
            PetalLayout l = PetalLayout::defaultLayout();
            // The folder is already there while the action still says it is to be created, so load
            // clears the flag and leaves the petals as they were.
            l.saveCustomAction(action(idA, "Créé", tree.folder("Créé"), true), std::nullopt);
            QCOMPARE(PetalLayoutStore::save(*settings, l).outcome, PetalLayoutStore::Outcome::saved);
            const PetalLayout loaded = PetalLayoutStore::load(*settings);
            QCOMPARE(loaded.customActions.size(), 1);
            QVERIFY(!loaded.customActions.at(0).createsDestination);
            QCOMPARE(loaded.items, l.items);
        }
    }

    void storeSaving()
    {
        // One file runs through the blocks below in order: the first stores l and the later ones
        // rely on finding it there.
        test::TempTree tree;
        const QString file = tree.path("quorvane.conf");
        PetalLayout l = fullLayout();
        {
            QSettings settings(file, QSettings::IniFormat);
            settings.setValue("ordreDesPetales", "byType,byDate");
            settings.setValue("iconesDesPetales", "byType=s:star");
            // A default Saved stands for plain success with nothing kept aside, so comparing with
            // it checks more than the outcome alone.
            QCOMPARE(PetalLayoutStore::save(settings, l), PetalLayoutStore::Saved{});
        }
        {
            // Bytes, read back in a new session; the older keys stay as they were.
            QSettings settings(file, QSettings::IniFormat);
            // The type is checked as well as the bytes, because toByteArray() would also convert a
            // value that had been stored as text.
            QCOMPARE(settings.value("rosace").typeId(), QMetaType::QByteArray);
            QCOMPARE(settings.value("rosace").toByteArray(), l.encoded());
            QCOMPARE(settings.value("ordreDesPetales").toString(), QStringLiteral("byType,byDate"));
            QCOMPARE(settings.value("iconesDesPetales").toString(), QStringLiteral("byType=s:star"));
            // Both older keys are present in the file, so this also shows that "rosace" takes
            // precedence over them.
            QCOMPARE(PetalLayoutStore::load(settings), l);
        }
        {
            // Bytes that would not read back are not written over the stored ones: the custom actions
            // survive to the next start.
            QSettings settings(file, QSettings::IniFormat);
            PetalLayout onePetal = l;
            // One petal is below the minimum of two, so decoding would refuse these bytes.
            onePetal.items = {act(PetalAction::byType)};
            QCOMPARE(PetalLayoutStore::save(settings, onePetal).outcome,
                     PetalLayoutStore::Outcome::unreadable);
            PetalLayout twice = l;
            // Decoding would still give a layout here, but with the repeat dropped: two actions
            // where three were saved. Bytes that merely decode are therefore not enough for save.
            twice.customActions.append(twice.customActions.at(0));
            QCOMPARE(PetalLayoutStore::save(settings, twice).outcome, PetalLayoutStore::Outcome::unreadable);
        }
        {
            QSettings settings(file, QSettings::IniFormat);
            QCOMPARE(PetalLayoutStore::load(settings), l);
            QCOMPARE(PetalLayoutStore::load(settings).customActions.size(), 2);
            // A petal whose action is gone reads back as it was saved.
            PetalLayout orphan = l;
            // Removes idA, whose petal stays among the items.
            orphan.customActions.removeFirst();
            QCOMPARE(PetalLayoutStore::save(settings, orphan), PetalLayoutStore::Saved{});
            QCOMPARE(PetalLayoutStore::load(settings), orphan);
            QCOMPARE(PetalLayoutStore::save(settings, l), PetalLayoutStore::Saved{});
        }
        {
            // A size limit too large to be finite is saved and read back with its action.
            QSettings settings(file, QSettings::IniFormat);
            PetalLayout unlimited = l;
            unlimited.customActions[1].filter.largerThanMegabytes = std::numeric_limits<double>::infinity();
            QCOMPARE(PetalLayoutStore::save(settings, unlimited).outcome, PetalLayoutStore::Outcome::saved);
            const PetalLayout loaded = PetalLayoutStore::load(settings);
            QCOMPARE(loaded.customActions.size(), 2);
            QCOMPARE(loaded.customActions.at(1).name, l.customActions.at(1).name);
            // The exact number is left open, since JSON has no infinity: any huge value passes,
            // but the 1.5 it replaced would not.
            QVERIFY(*loaded.customActions.at(1).filter.largerThanMegabytes > 1e300);
        }
        {
            // Settings that cannot be written say so.
            tree.file("plain");
            // Here "plain" is a file and not a folder, so no settings file can be created beneath
            // it.
            QSettings settings(tree.path("plain/quorvane.conf"), QSettings::IniFormat);
            QCOMPARE(PetalLayoutStore::save(settings, l).outcome, PetalLayoutStore::Outcome::notWritten);
        }
    }

    // A stored layout damaged by hand or by a fault, in a real settings file: what reads is kept and
    // what does not is left out and reported; the stored bytes go beside the settings before the
    // first change is written over them, and the next start reads that change whole.
    void damagedStoredLayout_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<PetalLayout>("expected");
        QTest::addColumn<int>("leftOut"); // -1: nothing of the layout reads

        const PetalLayout l = fullLayout();
        // The damage is done to the JSON of a complete layout, so the petals, icons and colours
        // around the actions stay valid and must be kept.
        const QJsonObject root = QJsonDocument::fromJson(l.encoded()).object();
        const auto damaged = [&](const std::function<void(QJsonArray&)>& damage) {
            QJsonObject copy = root;
            QJsonArray actions = copy.value("customActions").toArray();
            damage(actions);
            // Qt's JSON arrays and objects are values: the changed copy has to be put back, here
            // and in the two lambdas below, or the damage would be lost.
            copy.insert("customActions", actions);
            return QJsonDocument(copy).toJson(QJsonDocument::Compact);
        };
        const auto withoutName = [](QJsonArray& actions) {
            QJsonObject action = actions.at(0).toObject();
            action.remove("name");
            actions.replace(0, action);
        };
        const auto badDestination = [](QJsonArray& actions) {
            QJsonObject action = actions.at(1).toObject();
            // The bracket of the address is opened and never closed, so the text is not a valid
            // URL.
            action.insert("destination", "http://[::bad");
            actions.replace(1, action);
        };
        // The petal of the action left out stays, shown as a deleted action, with its colour.
        PetalLayout withoutFirst = l;
        withoutFirst.customActions.removeFirst();
        PetalLayout withoutSecond = l;
        // The second action has no petal, but its icon is still stored and must remain in the
        // layout.
        withoutSecond.customActions.removeLast();
        PetalLayout withoutBoth = l;
        withoutBoth.customActions.clear();
        QTest::newRow("an action without its name") << damaged(withoutName) << withoutFirst << 1;
        QTest::newRow("a malformed destination") << damaged(badDestination) << withoutSecond << 1;
        // The first action lacks its name and the second is a bare text in place of an object, so
        // two are reported and the list ends up empty.
        QTest::newRow("every action damaged") << damaged([&](QJsonArray& actions) {
            withoutName(actions);
            actions.replace(1, QStringLiteral("Captures d'écran"));
        }) << withoutBoth << 2;
        QTest::newRow("a layout of garbage")
            << QByteArray("\x93\x07{\"items\":[\xff garbage") << PetalLayout::defaultLayout() << -1;
        // Valid JSON, but items is an object and not a list, so nothing is taken from it and the
        // default layout is used.
        QTest::newRow("JSON of the wrong shape")
            << QByteArray(R"({"items":{"byType":1},"icons":[],"customActions":[]})")
            << PetalLayout::defaultLayout() << -1;
    }

    void damagedStoredLayout()
    {
        QFETCH(QByteArray, stored);
        QFETCH(PetalLayout, expected);
        QFETCH(int, leftOut);
        test::TempTree tree;
        const QString file = tree.path("quorvane.conf");
        {
            // The writer ends with this block, which writes the damaged bytes to the file before
            // the store reads them.
            QSettings writer(file, QSettings::IniFormat);
            writer.setValue(PetalLayoutStore::layoutKey, stored);
        }
        QSettings settings(file, QSettings::IniFormat);
        const PetalLayoutStore::Loaded loaded = PetalLayoutStore::read(settings);
        QCOMPARE(loaded.layout, expected);
        // Rows with -1 expect no left-out actions, because a layout that does not read at all is
        // reported through unreadable instead.
        QCOMPARE(loaded.leftOutActions.size(), std::max(leftOut, 0));
        for (const QString& why : loaded.leftOutActions)
            QVERIFY2(why.startsWith(QLatin1String("customActions.")), qPrintable(why));
        QCOMPARE(loaded.unreadable.isEmpty(), leftOut >= 0);

        PetalLayout changed = loaded.layout;
        // All the expected layouts contain byType and have at least four petals, so the change is
        // real and leaves no fewer than three.
        changed.remove(act(PetalAction::byType));
        const PetalLayoutStore::Saved saved = PetalLayoutStore::save(settings, changed);
        QCOMPARE(saved.outcome, PetalLayoutStore::Outcome::saved);
        // The name of the copy comes from the settings file: quorvane.conf gives
        // quorvane-rosace-illisible.json in the same folder.
        QCOMPARE(saved.keptAside, tree.path("quorvane-rosace-illisible.json"));
        // The copy holds the original bytes, garbage included, and not what could be read from
        // them.
        QCOMPARE(contents(saved.keptAside), stored);
        const PetalLayoutStore::Loaded next = readBack(file);
        QCOMPARE(next.layout, changed);
        QVERIFY(next.leftOutActions.isEmpty());
        QVERIFY(next.unreadable.isEmpty());

        // Whole from then on: the next change keeps nothing more aside.
        changed.add(act(PetalAction::byType));
        QCOMPARE(PetalLayoutStore::save(settings, changed), PetalLayoutStore::Saved{});
        // A single match means that the second save added no copy. The reread file made by
        // readBack does not fit the pattern.
        QCOMPARE(QDir(tree.path()).entryList({"*illisible*"}), QStringList{"quorvane-rosace-illisible.json"});
    }

    // A copy never takes the place of a file; the same bytes kept again are the same copy.
    void keptCopiesReplaceNothing()
    {
        test::TempTree tree;
        tree.file("q-rosace-illisible.json", "earlier");
        const auto copy = platform::SideCopy::keep("later", tree.path(), "q-rosace-illisible", ".json");
        // The plain name is taken by other bytes, so a number goes in before the extension.
        QCOMPARE(copy, std::optional(tree.path("q-rosace-illisible (2).json")));
        QCOMPARE(contents(*copy), QByteArray("later"));
        // The same bytes kept again give the path of the existing copy, not a third file.
        QCOMPARE(platform::SideCopy::keep("later", tree.path(), "q-rosace-illisible", ".json"), copy);
        QCOMPARE(contents(tree.path("q-rosace-illisible.json")), QByteArray("earlier"));
        // A missing folder gives no copy and an empty result.
        QCOMPARE(platform::SideCopy::keep("later", tree.path("missing"), "q", ".json"), std::nullopt);
    }

    // A settings file that does not read whole keeps saying so through QSettings' status, also once
    // written: the outcome is what reached the disk.
    void damagedSettingsFile()
    {
        test::TempTree tree;
        QByteArray noise(5 * 1024 * 1024, '\0');
        // A fixed seed gives the same noise on each run. The 5,242,880 bytes are filled as
        // 1,310,720 numbers of four bytes, with none left over.
        QRandomGenerator(102).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        const QString file = tree.file("quorvane.conf", noise);
        QSettings settings(file, QSettings::IniFormat);
        QCOMPARE(settings.status(), QSettings::FormatError);
        const PetalLayout l = fullLayout();
        // The settings still report the format error from opening, so save cannot take that status
        // as its result.
        QCOMPARE(PetalLayoutStore::save(settings, l), PetalLayoutStore::Saved{});
        QCOMPARE(readBack(file).layout, l);
        // The same settings, once their file cannot be written: not written.
        QVERIFY(QFile::remove(file));
        // A folder with the name of the settings file stands in its way, so the write that follows
        // has to fail.
        QVERIFY(QDir().mkpath(file));
        PetalLayout changed = l;
        changed.remove(act(PetalAction::byType));
        QCOMPARE(PetalLayoutStore::save(settings, changed).outcome, PetalLayoutStore::Outcome::notWritten);
    }
};

// Nothing here draws, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(PetalStorageTest)
#include "tst_petal_storage.moc"
