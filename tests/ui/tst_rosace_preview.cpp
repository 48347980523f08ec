/*
 * Checks the small petal-ring preview from three sides: which petal answers a point, what a screen
 * reader is told, and which colours reach the pixels. Hit testing is a table over a static
 * function, while the colour test paints a preview into an image and reads single pixels back
 * through the same point helpers. One fake appearance stays installed from the first test to the
 * last. Equality of action drafts is covered here too.
 */
#include "FakeAppearance.h"
#include "ViewRendering.h"
#include "ui/actions/RosacePreview.h"
#include "ui/foundation/Tokens.h"
#include "ui/rosette/ActionDraft.h"
#include "ui/rosette/PetalLayout.h"

#include <QAccessible>
#include <QtTest>
#include <cmath>
#include <limits>
#include <numbers>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The frame point at `angle` degrees (clockwise from +x on screen) and `pixels` from the centre.
QPointF framePoint(double angle, double pixels)
{
    // Screen y grows downwards, so a positive sine moves the point down: -90 degrees and 100
    // pixels give (132, 32), straight above the centre.
    const double a = angle * std::numbers::pi / 180;
    return {132 + pixels * std::cos(a), 132 + pixels * std::sin(a)};
}

// The frame point `units` canvas units from the centre at `angle` degrees.
QPointF canvasDistance(double angle, double units)
{
    // 244 pixels stand for 368 canvas units, so the hole's edge at 68 units is about 45.1 pixels
    // from the centre and the petals' outer edge at 168 units about 111.4.
    return framePoint(angle, units * 244.0 / 368.0);
}

// Leaves out DrawWindowBackground, which render() includes by default. A pixel the widget's own
// painting does not touch then keeps alpha 0, and the transparency checks in looks() rely on that.
QImage renderClear(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares red, green and blue only and ignores alpha. The tolerance absorbs rounding from
// blending and the premultiplied format.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A layout with a custom action whose folder exists, one whose folder is gone, and colours.
PetalLayout mixedLayout(const QString& folder)
{
    // The result has seven petals: the saved custom action comes last, pink goes to index 1, and
    // index 3 gets an unknown id.
    PetalLayout layout = PetalLayout::defaultLayout();
    CustomAction bills{QUuid::createUuid(), QStringLiteral("Factures"), {}, Path(folder), false};
    layout.saveCustomAction(bills, PetalIcon::emoji(QStringLiteral("🧾")));
    layout.setColor(PetalColor::pink, PetalItem::action(PetalAction::byDate));
    layout.setColor(PetalColor::green, PetalItem::custom(bills.id));
    // A petal whose custom action the layout no longer holds.
    layout.items[3] = PetalItem::custom(QUuid::createUuid());
    return layout;
}

} // namespace

class RosacePreviewTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

private slots:
    void initTestCase()
    {
        // install() is given the address of a member of this test object, so cleanupTestCase()
        // replaces it with null before that object is destroyed.
        platform::Appearance::install(&m_appearance);
        QVERIFY(test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }

    void petalIndex_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<int> none;
        QTest::newRow("4, right") << QPointF(232, 132) << 4 << std::optional(1);
        QTest::newRow("4, above") << QPointF(132, 32) << 4 << std::optional(0);
        QTest::newRow("4, below") << QPointF(132, 232) << 4 << std::optional(2);
        QTest::newRow("8, above") << QPointF(132, 32) << 8 << std::optional(0);
        QTest::newRow("8, below") << QPointF(132, 232) << 8 << std::optional(4);
        QTest::newRow("centre") << QPointF(132, 132) << 4 << none;
        // The inner limit belongs to the petal: 67.9 units is still the hole, 68 already answers.
        QTest::newRow("inside the hole") << canvasDistance(-90, 67.9) << 4 << none;
        QTest::newRow("inner edge") << canvasDistance(-90, 68) << 4 << std::optional(0);
        QTest::newRow("just inside the outer edge") << canvasDistance(-90, 167.99) << 4 << std::optional(0);
        QTest::newRow("just past the edge") << canvasDistance(-90, 168.05) << 4 << none;
        // About 173 canvas units: the radial menu would still answer there, the drawing does not.
        QTest::newRow("hover band") << QPointF(132, 17) << 4 << none;
        // On a border, the angle from the top divided by the petal pitch ends in a half, which
        // rounds away from zero. Here 90 / 60 = 1.5 gives petal 2; up right, 45 / 90 = 0.5 gives
        // 1; up left, -0.5 gives -1, which wraps to petal 3 of 4.
        QTest::newRow("6, border at 0 degrees") << canvasDistance(0, 100) << 6 << std::optional(2);
        QTest::newRow("4, border up right") << canvasDistance(-45, 100) << 4 << std::optional(1);
        QTest::newRow("4, border up left") << canvasDistance(-135, 100) << 4 << std::optional(3);
        QTest::newRow("3, straight below") << canvasDistance(90, 100) << 3 << std::optional(2);
        // Left of the centre the angle runs past 180: the modulo must bring it back, never below 0.
        QTest::newRow("7, up left") << canvasDistance(-100, 100) << 7 << std::optional(0);
        // Without petals there is no pitch to divide by, so zero and negative counts must give
        // none.
        QTest::newRow("count 0") << QPointF(132, 32) << 0 << none;
        QTest::newRow("negative count") << QPointF(132, 32) << -2 << none;
        QTest::newRow("outside the frame") << QPointF(300, 132) << 4 << none;
        // NaN compares false against both radii, and converting it to an int is undefined
        // behaviour, so it must end as none.
        QTest::newRow("not a number") << QPointF(std::numeric_limits<double>::quiet_NaN(), 132) << 4 << none;
        QTest::newRow("infinite") << QPointF(132, std::numeric_limits<double>::infinity()) << 4 << none;
    }
    void petalIndex()
    {
        QFETCH(QPointF, point);
        QFETCH(int, count);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(RosacePreview::petalIndex(point, count), expected);
    }

    void draftEquality_data()
    {
        QTest::addColumn<ActionDraft>("first");
        QTest::addColumn<ActionDraft>("second");
        QTest::addColumn<bool>("equal");
        FileFilter filter;
        filter.nameContains = QStringLiteral("facture");
        // The variants copied from base keep its id, so changing one field shows whether that
        // field takes part in the comparison.
        const ActionDraft base =
            ActionDraft::make(QStringLiteral("Résumé"), filter, std::nullopt, std::nullopt);
        ActionDraft decomposed = base;
        // Each é is an e followed by the combining accent U+0301: other code points than in base,
        // but canonically equivalent text.
        decomposed.name = QStringLiteral("Re\u0301sume\u0301");
        QTest::newRow("same draft") << base << base << true;
        QTest::newRow("name in another canonical form") << base << decomposed << true;
        ActionDraft otherName = base;
        otherName.name = QStringLiteral("Resume");
        QTest::newRow("other name") << base << otherName << false;
        // make() gives the new draft its own id, and the id counts even when all other fields
        // match.
        QTest::newRow("fresh id, same fields")
            << base << ActionDraft::make(base.name, base.filter, base.destination, base.icon) << false;
        ActionDraft withFolder = base;
        withFolder.destination = Path(QStringLiteral("/home/u/Factures"));
        QTest::newRow("destination absent and present") << base << withFolder << false;
        ActionDraft symbol = base;
        symbol.icon = PetalIcon::symbol(QStringLiteral("⭐"));
        ActionDraft emoji = base;
        emoji.icon = PetalIcon::emoji(QStringLiteral("⭐"));
        QTest::newRow("symbol and emoji of the same text") << symbol << emoji << false;
        QTest::newRow("no icon and an icon") << base << emoji << false;
        ActionDraft otherFilter = base;
        otherFilter.filter.olderThanDays = 30;
        QTest::newRow("other filter") << base << otherFilter << false;
    }
    void draftEquality()
    {
        QFETCH(ActionDraft, first);
        QFETCH(ActionDraft, second);
        QFETCH(bool, equal);
        QCOMPARE(first == second, equal);
        // Two filled optionals compare through the drafts' own operator==, so the result must not
        // change.
        QCOMPARE(std::optional(first) == std::optional(second), equal);
    }

    // The whole ring is one accessible element without children. Its value lists the petals
    // numbered from 1, so the unknown id at index 3 is read as number 4.
    void accessibility()
    {
        test::TempTree tree;
        const PetalLayout layout = mixedLayout(tree.path());
        RosacePreview preview(layout);
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(&preview);
        QVERIFY(element);
        QCOMPARE(element->text(QAccessible::Name), QStringLiteral("Ta rosace, 7 pétales"));
        QCOMPARE(element->text(QAccessible::Value),
                 QStringLiteral("1, Par catégorie ; 2, Par date ; 3, À trier ; 4, Action supprimée ; "
                                "5, Doublons ; 6, Nettoyer ; 7, Factures"));
        QCOMPARE(element->childCount(), 0);
    }

    // Colours by state, sampled in each petal between the hole and the icon.
    void looks_data() { test::addSchemeRows(); }
    void looks()
    {
        QFETCH(ColorScheme, scheme);
        m_appearance.setScheme(scheme);
        const auto settings = m_appearance.settings();
        test::TempTree tree;
        const PetalLayout layout = mixedLayout(tree.path());
        const int count = int(layout.items.size());
        // Samples the centre line of a petal 90 units out, 22 past the hole's edge. For index 2 of
        // 7 the angle is 720 / 7 - 90 = 12.9 degrees and the pixel is (190, 145).
        auto sample = [&](const QImage& image, int index) {
            const double angle = index * 360.0 / count - 90;
            return image.pixelColor(canvasDistance(angle, 90).toPoint());
        };

        // The target wins over the selection of the same petal; byDate (pink) is selected.
        RosacePreview preview(layout, 0, 0);
        QImage image = renderClear(preview);
        QVERIFY(near(sample(image, 0), Tokens::accent.resolved(settings)));
        QVERIFY(near(sample(image, 2), Tokens::surface.resolved(settings)));
        // A pink petal at rest wears the tint over the surface.
        QColor surface = Tokens::surface.resolved(settings);
        QColor tint = tintColor(PetalColor::pink).resolved(settings);
        // Source-over blending per channel. With a surface of 255, a tint of 100 and an alpha of
        // 0.2 it gives 204 + 20 = 224. Conversion to int drops the fraction, which near()
        // tolerates.
        const QColor blended((surface.red() * (1 - tint.alphaF()) + tint.red() * tint.alphaF()),
                             (surface.green() * (1 - tint.alphaF()) + tint.green() * tint.alphaF()),
                             (surface.blue() * (1 - tint.alphaF()) + tint.blue() * tint.alphaF()));
        QVERIFY(near(sample(image, 1), blended));
        // A coloured target takes its colour's highlight, without tint.
        preview.setTarget(1);
        image = renderClear(preview);
        QVERIFY(near(sample(image, 1), highlightColor(PetalColor::pink).resolved(settings)));
        // Petal 0 is still selected but no longer the target, and here it shows the plain surface:
        // selection does not change the fill at this point.
        QVERIFY(near(sample(image, 0), surface));
        // A target outside the petals highlights none.
        preview.setTarget(count);
        image = renderClear(preview);
        for (int i = 0; i < count; ++i)
            QVERIFY(sample(image, i) != Tokens::accent.resolved(settings));

        // Without background nothing is drawn outside the ring, not even the corners.
        QCOMPARE(image.pixelColor(QPoint(132, 2)), Tokens::background.resolved(settings));
        QCOMPARE(image.pixelColor(QPoint(1, 1)).alpha(), 0); // outside the rounded corner
        // (132, 2) is 130 pixels above the centre, beyond the petals' outer edge, so only the
        // background could have coloured it.
        preview.setHasBackground(false);
        image = renderClear(preview);
        QCOMPARE(image.pixelColor(QPoint(132, 2)).alpha(), 0);
        QCOMPARE(image.pixelColor(QPoint(10, 2)).alpha(), 0);

        // Pictures to look at: a selected petal, and the centre naming the target.
        const QString name = test::schemeName(scheme);
        // For these pictures the test checks only that saving succeeds.
        RosacePreview selected(layout, std::nullopt, 4);
        QVERIFY(test::render(&selected).save(
            test::outputPath(QStringLiteral("rosace-preview-selected-%1.png").arg(name))));
        RosacePreview named(layout, 1, std::nullopt, true, false);
        QVERIFY(test::render(&named).save(
            test::outputPath(QStringLiteral("rosace-preview-named-%1.png").arg(name))));
        PetalLayout two = PetalLayout::defaultLayout();
        two.items = two.items.mid(0, 2);
        RosacePreview pair(two, 0, 1);
        QVERIFY(test::render(&pair).save(
            test::outputPath(QStringLiteral("rosace-preview-two-%1.png").arg(name))));
        // The appearance object outlives this row, so its scheme is set to light rather than left
        // as the row had it.
        m_appearance.setScheme(ColorScheme::light);
    }
};

// The tests build and render widgets, which need a full application object.
QTEST_MAIN(RosacePreviewTest)
#include "tst_rosace_preview.moc"
