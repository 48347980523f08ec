/*
 * Tests the icon picker as a widget that reports choices but does not apply them. Clicks and typed
 * emoji arrive in m_icons and m_colors, and the marks on the cells move only when the test,
 * playing the owner, calls setCurrent() or setColorCurrent(). In both lists an empty optional is a
 * real answer: back to the default icon, or no colour. The remaining tests cover the heading and
 * margins, the search, the emoji field with its chooser, and pictures in each scheme.
 */
#include "FakeAppearance.h"
#include "FakeEmojiChooser.h"
#include "ViewRendering.h"
#include "ui/actions/IconPicker.h"
#include "ui/foundation/PlainButton.h"
#include "ui/rosette/PetalSymbols.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QtTest>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;

namespace {

// Serves as the default icon of every picker made here and often as the current one too, in which
// case there is no default to go back to.
const PetalIcon folder = PetalIcon::symbol(QStringLiteral("folder"));

} // namespace

class IconPickerTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;
    // What the picker reported, in order. Both lists are emptied by init() before each test and
    // data row, so checks for an empty list mean that nothing was reported since then.
    QList<std::optional<PetalIcon>> m_icons;
    QList<std::optional<PetalColor>> m_colors;

    // Without withColor the picker gets no colour choice and shows no swatches. An empty chooser
    // means that the emoji page has no button for one.
    std::unique_ptr<IconPicker> makePicker(const PetalIcon& current, bool withColor, bool embedded = false,
                                           std::function<void()> chooser = {})
    {
        std::optional<IconPicker::ColorChoice> color;
        // The choice starts with no colour, so the first swatch is the marked one until
        // setColorCurrent() says otherwise.
        if (withColor)
            color = IconPicker::ColorChoice{std::nullopt,
                                            [this](std::optional<PetalColor> c) { m_colors.append(c); }};
        return std::make_unique<IconPicker>(
            QStringLiteral("Factures"), current, folder, color, embedded,
            [this](const std::optional<PetalIcon>& icon) { m_icons.append(icon); }, std::move(chooser));
    }

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init()
    {
        m_icons.clear();
        m_colors.clear();
    }

    // The heading depends on both flags: embedded it is short, alone it names the petal, and it
    // mentions the colour only when there is one to choose.
    void frame_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<bool>("withColor");
        QTest::addColumn<QString>("heading");
        QTest::newRow("embedded, with colours") << true << true << QStringLiteral("Icône");
        QTest::newRow("alone") << false << false << QStringLiteral("Icône du pétale « Factures »");
        QTest::newRow("alone, with colours")
            << false << true << QStringLiteral("Icône et couleur du pétale « Factures »");
    }
    void frame()
    {
        QFETCH(bool, embedded);
        QFETCH(bool, withColor);
        QFETCH(QString, heading);
        const auto picker = makePicker(folder, withColor, embedded);
        QCOMPARE(picker->heading()->text(), heading);
        // Nine swatches are the "no colour" one, which comes first, and eight colours.
        QCOMPARE(picker->swatches().size(), withColor ? 9 : 0);
        if (!embedded) {
            QCOMPARE(picker->width(), 320);
            QCOMPARE(picker->layout()->contentsMargins(), QMargins(16, 16, 16, 16));
        } else {
            // Embedded, the margins are left to the surrounding view. The fixed width of 320 is
            // checked only for a picker standing alone.
            QCOMPARE(picker->layout()->contentsMargins(), QMargins());
        }
    }

    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("titles");
        QTest::addColumn<QStringList>("symbols"); // empty: the whole catalogue
        QTest::addColumn<bool>("nothingFound");
        QTest::newRow("empty: the sections") << QString() << 5 << QStringList() << false;
        // Three spaces are not an empty query: the section titles disappear, but every symbol
        // still matches.
        QTest::newRow("spaces: the catalogue, flat") << QStringLiteral("   ") << 0 << QStringList() << false;
        QTest::newRow("a word") << QStringLiteral("Facture") << 0 << QStringList() << false;
        QTest::newRow("nothing") << QStringLiteral("zzz") << 0 << QStringList() << true;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(int, titles);
        QFETCH(bool, nothingFound);
        const auto picker = makePicker(folder, false);
        picker->searchField()->setText(query);
        QCOMPARE(picker->shownSectionTitles().size(), titles);
        QStringList expected;
        // The expected names come from the catalogue's own search, so this checks that the picker
        // shows those results in the same order, not which words match. For an empty query they
        // must equal the sections' symbols read one after the other.
        for (const PetalSymbols::Symbol& symbol : PetalSymbols::search(query))
            expected.append(symbol.name);
        if (nothingFound) {
            QVERIFY(picker->shownSymbols().isEmpty());
            QCOMPARE(picker->noResultText(), QStringLiteral("Aucune icône pour « %1 ».").arg(query));
        } else {
            // Keeps two empty lists from passing as a match.
            QVERIFY(!expected.isEmpty());
            QCOMPARE(picker->shownSymbols(), expected);
            QVERIFY(picker->noResultText().isEmpty());
        }
        // Clearing the search brings the sections back.
        picker->searchField()->clear();
        QCOMPARE(picker->shownSectionTitles().size(), 5);
        QCOMPARE(picker->shownSymbols().size(), PetalSymbols::all().size());
    }

    // Symbols and the default icon are reported; the marks follow what the owner passes back.
    void symbolsAndDefault()
    {
        const auto picker = makePicker(folder, false);
        QVERIFY(picker->symbolButton(QStringLiteral("folder"))->isSelected);
        // The current icon already is the default one, so there is nothing to reset.
        QVERIFY(!picker->defaultButton()->isEnabled());
        picker->symbolButton(QStringLiteral("doc.text"))->click();
        QCOMPARE(m_icons, QList<std::optional<PetalIcon>>{PetalIcon::symbol(QStringLiteral("doc.text"))});
        QVERIFY(picker->symbolButton(QStringLiteral("folder"))->isSelected); // not changed by the picker
        picker->setCurrent(PetalIcon::symbol(QStringLiteral("doc.text")));
        QVERIFY(!picker->symbolButton(QStringLiteral("folder"))->isSelected);
        QVERIFY(picker->symbolButton(QStringLiteral("doc.text"))->isSelected);
        QVERIFY(picker->defaultButton()->isEnabled());
        picker->defaultButton()->click();
        // The default is reported as an empty optional and not as the folder symbol.
        QCOMPARE(m_icons.last(), std::nullopt);
        // A symbol icon of the same text as an emoji marks no cell.
        picker->setCurrent(PetalIcon::emoji(QStringLiteral("folder")));
        QVERIFY(!picker->symbolButton(QStringLiteral("folder"))->isSelected);
        QVERIFY(picker->defaultButton()->isEnabled());
    }

    // The first emoji in the typed text is reported and replaces the whole field. Text without one
    // stays as typed and reports nothing.
    void emojiRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reported"); // empty: nothing
        QTest::addColumn<QString>("left");
        QTest::newRow("letters") << QStringLiteral("abc") << QString() << QStringLiteral("abc");
        // Unicode gives plain digits the Emoji property too, so a test on that property alone
        // would wrongly accept "42".
        QTest::newRow("digits") << QStringLiteral("42") << QString() << QStringLiteral("42");
        QTest::newRow("emoji after text")
            << QStringLiteral("salut 🧾 et 🎉") << QStringLiteral("🧾") << QStringLiteral("🧾");
        // One visible emoji can be several code points: a heart and its variation selector here,
        // two people-and-object emoji tied by a joiner next, two regional indicators for the flag.
        // Cutting after the first code point would break all three.
        QTest::newRow("heart with its selector")
            << QStringLiteral("❤️") << QStringLiteral("❤️") << QStringLiteral("❤️");
        QTest::newRow("joined sequence") << QStringLiteral("x👩‍💻") << QStringLiteral("👩‍💻")
                                         << QStringLiteral("👩‍💻");
        QTest::newRow("flag") << QStringLiteral("🇫🇷!") << QStringLiteral("🇫🇷") << QStringLiteral("🇫🇷");
    }
    void emojiRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reported);
        QFETCH(QString, left);
        const auto picker = makePicker(folder, false);
        picker->setTab(IconPicker::Tab::emoji);
        picker->emojiField()->setText(typed);
        QCOMPARE(picker->emojiText(), left);
        if (reported.isEmpty()) {
            QVERIFY(m_icons.isEmpty());
        } else {
            QVERIFY(!m_icons.isEmpty());
            // The number of reports is left open, but each must carry the complete emoji; a
            // partial one on the way would fail.
            for (const auto& icon : m_icons)
                QCOMPARE(icon, PetalIcon::emoji(reported));
        }
    }

    void emojiPageShowsCurrentEmoji()
    {
        auto picker = makePicker(folder, false);
        picker->setTab(IconPicker::Tab::emoji);
        // Leaves text that is not an emoji in the field, then goes to the other page and back to
        // see whether opening the page overwrites it.
        picker->emojiField()->setText(QStringLiteral("abc"));
        picker->setTab(IconPicker::Tab::symbols);
        picker->setTab(IconPicker::Tab::emoji);
        QCOMPARE(picker->emojiText(), QStringLiteral("abc")); // a symbol: the field keeps its text
        QVERIFY(m_icons.isEmpty());

        picker = makePicker(PetalIcon::emoji(QStringLiteral("🎉")), false);
        // The field is filled when the emoji page is opened, not when the picker is built, so it
        // is still empty here.
        QCOMPARE(picker->emojiText(), QString());
        picker->setTab(IconPicker::Tab::emoji);
        QCOMPARE(picker->emojiText(), QStringLiteral("🎉"));
        QCOMPARE(picker->tab(), IconPicker::Tab::emoji);
    }

    void colors()
    {
        const auto picker = makePicker(folder, true, true);
        // A reference to the picker's own list, good for as long as this picker lives.
        const QList<PlainButton*>& swatches = picker->swatches();
        QCOMPARE(swatches.first()->accessibleName(), QStringLiteral("Aucune couleur"));
        QCOMPARE(swatches.at(4)->toolTip(), QStringLiteral("Rose"));
        QVERIFY(swatches.first()->isSelected);
        // Index 4 is the fourth colour, since index 0 is "no colour". The click is reported, but
        // the mark stays on the first swatch until the colour is passed back.
        swatches.at(4)->click();
        QCOMPARE(m_colors, QList<std::optional<PetalColor>>{PetalColor::pink});
        QVERIFY(swatches.first()->isSelected);
        picker->setColorCurrent(PetalColor::pink);
        QVERIFY(!swatches.first()->isSelected);
        QVERIFY(swatches.at(4)->isSelected);
        swatches.first()->click();
        QCOMPARE(m_colors.last(), std::nullopt);
    }

    // The chooser opens once the field has the focus; without one the field stands alone.
    void emojiChooser()
    {
        // Declared before the picker, whose callback refers to it, so it is destroyed after it.
        test::FakeEmojiChooser chooser;
        auto picker = makePicker(folder, false, false, [&chooser] { chooser.open(); });
        picker->show();
        picker->activateWindow();
        // A widget has the focus only in an active window, so hasFocus() below would be false
        // without this wait.
        QVERIFY(QTest::qWaitForWindowActive(picker.get()));
        picker->setTab(IconPicker::Tab::emoji);
        QVERIFY(picker->emojiChooserButton());
        picker->emojiChooserButton()->click();
        QVERIFY(picker->emojiField()->hasFocus());
        // Right after the click the field has the focus but the chooser is not open yet; it opens
        // from the event loop, which QTRY_COMPARE runs until the count reaches 1.
        QCOMPARE(chooser.opened, 0);
        QTRY_COMPARE(chooser.opened, 1);

        // Replacing the picker destroys the first one. The new one gets no callback, so there is
        // no button to find.
        picker = makePicker(folder, false);
        QCOMPARE(picker->emojiChooserButton(), nullptr);
    }

    void pictures_data() { test::addSchemeRows(); }
    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        m_appearance.setScheme(scheme);
        const QString name = test::schemeName(scheme);
        auto picker = makePicker(PetalIcon::symbol(QStringLiteral("doc.text")), true);
        picker->setColorCurrent(PetalColor::violet);
        // The picker is not inside a layout or a shown window, so it has to be brought to its
        // preferred size before it is drawn.
        picker->adjustSize();
        QVERIFY(test::render(picker.get())
                    .save(test::outputPath(QStringLiteral("icon-picker-%1.png").arg(name))));
        picker->searchField()->setText(QStringLiteral("photo"));
        QVERIFY(test::render(picker.get())
                    .save(test::outputPath(QStringLiteral("icon-picker-search-%1.png").arg(name))));
        // A callback that does nothing is enough to make the chooser's button appear in the
        // picture.
        picker = makePicker(PetalIcon::emoji(QStringLiteral("🧾")), false, false, [] {});
        picker->setTab(IconPicker::Tab::emoji);
        picker->adjustSize();
        QVERIFY(test::render(picker.get())
                    .save(test::outputPath(QStringLiteral("icon-picker-emoji-%1.png").arg(name))));
        // The fake is shared by the whole class, so the light scheme is put back for what runs
        // next.
        m_appearance.setScheme(ColorScheme::light);
    }
};

QTEST_MAIN(IconPickerTest)
#include "tst_icon_picker.moc"
