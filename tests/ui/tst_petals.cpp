#include "TempTree.h"
#include "core/DecodingError.h"
#include "core/TextRules.h"
#include "ui/foundation/PetalAction.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/PetalColor.h"
#include "ui/rosette/PetalIcon.h"
#include "ui/rosette/PetalItem.h"
#include "ui/rosette/PetalSymbols.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>
#include <QtTest>

using namespace quorvane;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

QJsonObject object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QStringList names(const QList<PetalSymbols::Symbol>& symbols)
{
    QStringList list;
    for (const auto& symbol : symbols)
        list.append(symbol.name);
    return list;
}

} // namespace

// Petal actions, items, icons, colours and the symbol catalogue.
class PetalValuesTest : public QObject
{
    Q_OBJECT
private slots:
    void actionTable()
    {
        const QList<PetalAction>& all = allPetalActions();
        QCOMPARE(all.size(), 9);
        QStringList raws, symbols;
        for (PetalAction action : all) {
            raws.append(rawValue(action));
            symbols.append(symbol(action));
            QCOMPARE(petalActionFromRawValue(rawValue(action)), std::optional<PetalAction>(action));
            QCOMPARE(isAvailable(action), action != PetalAction::bySubject && action != PetalAction::usual);
        }
        QCOMPARE(raws, QStringList({"byType", "byDate", "toSort", "bySubject", "usual", "duplicates",
                                    "cleanUp", "rename", "extensions"}));
        QCOMPARE(symbols, QStringList({"square.grid.2x2", "calendar", "clock", "square.3.layers.3d",
                                       "tray.and.arrow.down", "square.on.square", "trash", "pencil",
                                       "puzzlepiece.extension"}));
        QCOMPARE(title(PetalAction::byType), QStringLiteral("Par catégorie"));
        QCOMPARE(subtitle(PetalAction::byType), QStringLiteral("Images, documents, vidéos\u2026"));
        QCOMPARE(title(PetalAction::usual), QStringLiteral("Comme d'habitude"));
        QCOMPARE(subtitle(PetalAction::bySubject), QStringLiteral("Après la V1 : son pétale reste grisé"));
        QCOMPARE(title(PetalAction::toSort), QStringLiteral("À trier"));
        QCOMPARE(qHash(PetalAction::rename, 7), qHash(QStringLiteral("rename"), 7));

        for (const char* bad : {"", "ByType", " byType", "byType ", "sorting"})
            QVERIFY2(!petalActionFromRawValue(QString::fromUtf8(bad)), bad);
    }

    void colorTable()
    {
        QStringList raws, titles;
        for (PetalColor color : allPetalColors()) {
            raws.append(rawValue(color));
            titles.append(title(color));
            QCOMPARE(petalColorFromRawValue(rawValue(color)), std::optional<PetalColor>(color));
        }
        QCOMPARE(raws, QStringList({"lagoon", "blue", "violet", "pink", "red", "orange", "yellow", "green"}));
        QCOMPARE(titles,
                 QStringList({"Lagon", "Bleu", "Violet", "Rose", "Rouge", "Orange", "Jaune", "Vert"}));
        // Shades are the tokens themselves (tokens sharing values stay distinct tokens).
        QCOMPARE(&highlightColor(PetalColor::lagoon), &Tokens::accent);
        QCOMPARE(&tintColor(PetalColor::lagoon), &Tokens::accentTint);
        QCOMPARE(&foregroundColor(PetalColor::lagoon), &Tokens::iconAccent);
        QCOMPARE(&highlightColor(PetalColor::blue), &Tokens::petalBlueHighlight);
        QCOMPARE(&tintColor(PetalColor::violet), &Tokens::petalVioletTint);
        QCOMPARE(&foregroundColor(PetalColor::pink), &Tokens::petalPinkForeground);
        QCOMPARE(&highlightColor(PetalColor::red), &Tokens::petalRedHighlight);
        QCOMPARE(&tintColor(PetalColor::orange), &Tokens::petalOrangeTint);
        QCOMPARE(&foregroundColor(PetalColor::yellow), &Tokens::petalYellowForeground);
        QCOMPARE(&highlightColor(PetalColor::green), &Tokens::petalGreenHighlight);
        QVERIFY(!petalColorFromRawValue("Blue"));
        QVERIFY(!petalColorFromRawValue(""));
    }

    void items()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b"));
        const PetalItem custom = PetalItem::custom(id);
        QCOMPARE(custom.id(), QStringLiteral("6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"));
        QCOMPARE(custom.defaultSymbol(), QStringLiteral("folder"));
        QCOMPARE(custom.builtInAction(), std::nullopt);
        QCOMPARE(custom.customActionId(), std::optional<QUuid>(id));
        QCOMPARE(PetalItem::action(PetalAction::rename).id(), QStringLiteral("rename"));
        QCOMPARE(PetalItem::action(PetalAction::rename).defaultSymbol(), QStringLiteral("pencil"));
        QCOMPARE(PetalItem::action(PetalAction::rename).builtInAction(), std::optional(PetalAction::rename));

        QVERIFY(PetalItem::action(PetalAction::rename) != custom);
        QVERIFY(PetalItem::action(PetalAction::rename) != PetalItem::custom(QUuid()));
        QCOMPARE(PetalItem::custom(QUuid(id)), custom);
        QVERIFY(PetalItem::custom(QUuid::createUuid()) != custom);
        // A custom item's unused action field plays no part in equality or hashing.
        PetalItem other = PetalItem::custom(id);
        other.builtIn = PetalAction::extensions;
        QCOMPARE(other, custom);
        QCOMPARE(qHash(other), qHash(custom));
        const QSet<PetalItem> set{custom, other, PetalItem::action(PetalAction::byType),
                                  PetalItem::action(PetalAction::byType)};
        QCOMPARE(set.size(), 2);
    }

    void itemAndIconJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // the item's id, or the icon as "kind:text"; empty: unreadable
        QTest::addColumn<bool>("isIcon");
        QTest::newRow("action") << QByteArray(R"({"action":{"_0":"byType"}})") << "byType" << false;
        QTest::newRow("action, other keys ignored")
            << QByteArray(R"({"x":1,"action":{"_0":"cleanUp","_1":2}})") << "cleanUp" << false;
        QTest::newRow("custom, lower case")
            << QByteArray(R"({"custom":{"_0":"6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b"}})")
            << "6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B" << false;
        QTest::newRow("both keys")
            << QByteArray(
                   R"({"action":{"_0":"byType"},"custom":{"_0":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"}})")
            << "" << false;
        QTest::newRow("neither key") << QByteArray(R"({"symbol":{"_0":"byType"}})") << "" << false;
        QTest::newRow("unknown action") << QByteArray(R"({"action":{"_0":"ByType"}})") << "" << false;
        QTest::newRow("action not a text") << QByteArray(R"({"action":{"_0":3}})") << "" << false;
        QTest::newRow("action without payload") << QByteArray(R"({"action":{}})") << "" << false;
        QTest::newRow("action payload not an object") << QByteArray(R"({"action":"byType"})") << "" << false;
        QTest::newRow("uuid in braces")
            << QByteArray(R"({"custom":{"_0":"{6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B}"}})") << "" << false;
        QTest::newRow("uuid without hyphens")
            << QByteArray(R"({"custom":{"_0":"6F1C2B3A4D5E4F608A9B0C1D2E3F4A5B"}})") << "" << false;
        QTest::newRow("uuid with a letter out of range")
            << QByteArray(R"({"custom":{"_0":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5G"}})") << "" << false;
        QTest::newRow("symbol") << QByteArray(R"({"symbol":{"_0":"folder"}})") << "symbol:folder" << true;
        QTest::newRow("symbol, any text") << QByteArray(R"({"symbol":{"_0":""}})") << "symbol:" << true;
        QTest::newRow("emoji, any text") << QByteArray(R"({"emoji":{"_0":"abc"}})") << "emoji:abc" << true;
        QTest::newRow("icon with both keys")
            << QByteArray(R"({"symbol":{"_0":"a"},"emoji":{"_0":"b"}})") << "" << true;
        QTest::newRow("icon with neither key") << QByteArray(R"({"sf":{"_0":"a"}})") << "" << true;
        QTest::newRow("icon payload null") << QByteArray(R"({"emoji":{"_0":null}})") << "" << true;
    }

    void itemAndIconJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QFETCH(bool, isIcon);
        const QJsonObject input = QJsonDocument::fromJson(json).object();
        try {
            QString got;
            if (isIcon) {
                const PetalIcon icon = PetalIcon::fromJson(input);
                got = (icon.kind == PetalIcon::Kind::symbol ? QStringLiteral("symbol:")
                                                            : QStringLiteral("emoji:")) +
                      icon.text;
                QCOMPARE(PetalIcon::fromJson(icon.toJson()), icon);
            } else {
                const PetalItem item = PetalItem::fromJson(input);
                got = item.id();
                QCOMPARE(PetalItem::fromJson(item.toJson()), item);
            }
            QVERIFY2(!expected.isEmpty(), "decoded a value that should be unreadable");
            QCOMPARE(got, expected);
        } catch (const DecodingError&) {
            QVERIFY2(expected.isEmpty(), "could not decode a readable value");
        }
    }

    void writtenForms()
    {
        QCOMPARE(PetalItem::action(PetalAction::toSort).toJson(), object(R"({"action":{"_0":"toSort"}})"));
        QCOMPARE(PetalItem::custom(QUuid::fromString(QStringLiteral("6f1c2b3a-4d5e-4f60-8a9b-0c1d2e3f4a5b")))
                     .toJson(),
                 object(R"({"custom":{"_0":"6F1C2B3A-4D5E-4F60-8A9B-0C1D2E3F4A5B"}})"));
        QCOMPARE(PetalIcon::emoji(QStringLiteral("\U0001F600")).toJson(),
                 object("{\"emoji\":{\"_0\":\"\xF0\x9F\x98\x80\"}}"));
        QCOMPARE(PetalIcon::symbol("folder").toJson(), object(R"({"symbol":{"_0":"folder"}})"));
    }

    void firstEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("empty") << QString() << none;
        QTest::newRow("letters") << QStringLiteral("abc") << none;
        QTest::newRow("grinning face between letters")
            << QStringLiteral("a\U0001F600b") << std::optional<QString>(QStringLiteral("\U0001F600"));
        QTest::newRow("thumbs up with skin tone")
            << QStringLiteral("\U0001F44D\U0001F3FDx")
            << std::optional<QString>(QStringLiteral("\U0001F44D\U0001F3FD"));
        QTest::newRow("heavy heart alone") << QStringLiteral("\u2764") << none;
        QTest::newRow("heavy heart with variation selector")
            << QStringLiteral("a\u2764\uFE0F") << std::optional<QString>(QStringLiteral("\u2764\uFE0F"));
        QTest::newRow("family joined by zero-width joiners")
            << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467!")
            << std::optional<QString>(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"));
        QTest::newRow("flag") << QStringLiteral("x\U0001F1EB\U0001F1F7")
                              << std::optional<QString>(QStringLiteral("\U0001F1EB\U0001F1F7"));
        // Digits have the Emoji property but sit below U+0080, and neither U+FE0F nor U+20E3 has it.
        QTest::newRow("digit with variation selector") << QStringLiteral("1\uFE0F") << none;
        QTest::newRow("keycap") << QStringLiteral("1\uFE0F\u20E3") << none;
        QTest::newRow("accented letter") << QStringLiteral("e\u0301") << none;
        QTest::newRow("copyright sign alone") << QStringLiteral("\u00A9") << none;
    }

    void firstEmoji()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(quorvane::firstEmoji(text), expected);
    }

    void legacyIconValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // "kind:text", empty for none
        QTest::newRow("catalogue symbol") << "s:calendar"
                                          << "symbol:calendar";
        QTest::newRow("default symbol outside the catalogue") << "s:puzzlepiece.extension"
                                                              << "symbol:puzzlepiece.extension";
        QTest::newRow("unknown symbol") << "s:folder.fill"
                                        << "";
        QTest::newRow("empty symbol") << "s:"
                                      << "";
        QTest::newRow("one emoji") << QStringLiteral("e:\U0001F4C1") << QStringLiteral("emoji:\U0001F4C1");
        QTest::newRow("two emoji") << QStringLiteral("e:\U0001F4C1\U0001F4C1") << "";
        QTest::newRow("letters") << "e:abc"
                                 << "";
        QTest::newRow("empty emoji") << "e:"
                                     << "";
        QTest::newRow("other prefix") << "x:folder"
                                      << "";
        QTest::newRow("short") << "s"
                               << "";
        QTest::newRow("upper-case prefix") << "S:folder"
                                           << "";
        QTest::newRow("prefix carrying a mark") << QStringLiteral("s:\u0301folder") << "";
    }

    void legacyIconValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const auto icon = PetalIcon::fromLegacyValue(value);
        QString got;
        if (icon)
            got = (icon->kind == PetalIcon::Kind::symbol ? QStringLiteral("symbol:")
                                                         : QStringLiteral("emoji:")) +
                  icon->text;
        QCOMPARE(got, expected);
    }

    void symbolCatalogue()
    {
        const auto& sections = PetalSymbols::sections();
        QStringList titles;
        QList<int> counts;
        for (const auto& section : sections) {
            titles.append(section.title);
            counts.append(section.symbols.size());
        }
        QCOMPARE(titles, QStringList({"Dossiers et documents", "Travail et argent",
                                      "Photos, musique et vidéo", "Maison et voyage", "Rangement"}));
        QCOMPARE(counts, QList<int>({27, 20, 19, 23, 14}));
        QCOMPARE(PetalSymbols::all().size(), 103);
        QCOMPARE(PetalSymbols::all().first().name, QStringLiteral("folder"));
        QCOMPARE(PetalSymbols::all().last().name, QStringLiteral("textformat"));
        const QStringList allNames = names(PetalSymbols::all());
        QCOMPARE(QSet<QString>(allNames.cbegin(), allNames.cend()).size(), 103);
        for (const auto& symbol : PetalSymbols::all()) {
            QCOMPARE(text::folded(symbol.keywords), symbol.keywords);
            QVERIFY(!symbol.keywords.contains(QStringLiteral("  ")));
        }
        // Every default symbol but the extensions one lies in the catalogue.
        for (PetalAction action : allPetalActions())
            QCOMPARE(names(PetalSymbols::all()).contains(symbol(action)), action != PetalAction::extensions);
    }

    void symbolSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("screen") << "ecran" << QStringList{"display"};
        QTest::newRow("screen with capital and accent")
            << QStringLiteral("  \u00C9CRAN ") << QStringList{"display"};
        QTest::newRow("decomposed accent") << QStringLiteral("E\u0301cran") << QStringList{"display"};
        QTest::newRow("doc") << "doc" << QStringList{"doc", "doc.text", "doc.richtext", "doc.on.doc"};
        QTest::newRow("name alone") << "2x2" << QStringList{"square.grid.2x2"};
        QTest::newRow("two words") << "photo image" << QStringList{"photo", "photo.on.rectangle"};
        QTest::newRow("later keyword") << "passe" << QStringList{"key"};
        QTest::newRow("prefixes only") << "asse" << QStringList{};
        QTest::newRow("words in any order") << "voyage avion" << QStringList{"airplane"};
        QTest::newRow("no match") << "zzz" << QStringList{};
        QTest::newRow("tab is not a separator") << "doc\ttext" << QStringList{};
    }

    void symbolSearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        QCOMPARE(names(PetalSymbols::search(query)), expected);
    }

    void symbolSearchWithoutWords()
    {
        QCOMPARE(PetalSymbols::search(QString()), PetalSymbols::all());
        QCOMPARE(PetalSymbols::search(QStringLiteral("   ")), PetalSymbols::all());
        QVERIFY(!PetalSymbols::matches({QString(), QString()}, {}));
    }

    // Every symbol a petal can show has a drawing of its own in the bundled set; the sheet of all of
    // them is written to the test output folder to be looked at.
    void everySymbolDrawable()
    {
        QStringList needed = names(PetalSymbols::all());
        for (PetalAction action : allPetalActions())
            needed.append(symbol(action));
        for (const QString& name : needed) {
            QVERIFY2(Symbols::isMapped(name), qPrintable(name));
            QVERIFY2(QFile::exists(Symbols::resourcePath(name)), qPrintable(name));
            QSvgRenderer renderer(Symbols::svg(name, Qt::black, Symbols::Weight::regular, 24));
            QVERIFY2(renderer.isValid(), qPrintable(name));
        }

        const int cell = 96, columns = 12;
        const int rows = (PetalSymbols::all().size() + columns - 1) / columns;
        QImage sheet(columns * cell, rows * cell, QImage::Format_ARGB32);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        QFont font;
        font.setPixelSize(9);
        painter.setFont(font);
        for (int i = 0; i < PetalSymbols::all().size(); ++i) {
            const QString& name = PetalSymbols::all().at(i).name;
            const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
            const QImage drawn =
                Symbols::pixmap(name, 40, QColor(0x0B808A), Symbols::Weight::regular, 1).toImage();
            int inked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x)
                    inked += qAlpha(drawn.pixel(x, y)) > 0;
            QVERIFY2(inked > 20, qPrintable(name));
            painter.drawImage(QPointF(box.x() + 28, box.y() + 14), drawn);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(2, 60, -2, 0), Qt::AlignHCenter | Qt::TextWrapAnywhere, name);
        }
        painter.end();
        QVERIFY(sheet.save(test::testOutputFolder() + QStringLiteral("/petal-symbols.png")));
    }

    void knownSymbols()
    {
        QVERIFY(PetalSymbols::isKnown("puzzlepiece.extension"));
        QVERIFY(PetalSymbols::isKnown("folder"));
        QVERIFY(PetalSymbols::isKnown("textformat"));
        QVERIFY(!PetalSymbols::isKnown("folder.fill"));
        QVERIFY(!PetalSymbols::isKnown(""));
        QVERIFY(!PetalSymbols::isKnown("Folder"));
    }
};

QTEST_MAIN(PetalValuesTest)
#include "tst_petals.moc"
