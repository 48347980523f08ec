/*
 * Pins down the geometry used to draw and hit-test the ring of petals: the fixed radii, the
 * mapping from a canvas point to a main petal or sub-petal, the angles of the drawn sectors, and
 * the outline built from them. Expected values are literal numbers or come from local helpers that
 * repeat the basic trigonometry, so an error in the geometry code cannot cancel itself out. One
 * test ties drawing to hit testing by feeding the middle of each drawn sub-petal back into the
 * lookup.
 */
#include "FakeAppearance.h"
#include "ui/foundation/Motion.h"
#include "ui/rosette/RosaceGeometry.h"
#include "ui/rosette/SectorShape.h"

#include <QPainterPath>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace quorvane;
namespace G = quorvane::RosaceGeometry;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// The canvas point at `angle` degrees (0 along +x, clockwise on screen) and `distance` from the
// centre, written out here rather than through the code under test.
QPointF at(double angle, double distance)
{
    const double a = angle * std::numbers::pi / 180;
    return {264 + distance * std::cos(a), 264 + distance * std::sin(a)};
}

// The result lies between -180 and 180, so angles can be compared by size only for shapes that do
// not cross straight left. The petal outlined below, from -57.5 to -2.5, does not.
double angleOf(const QPointF& p, const QPointF& c)
{
    return std::atan2(p.y() - c.y(), p.x() - c.x()) * 180 / std::numbers::pi;
}

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

} // namespace

class RosetteGeometryTest : public QObject
{
    Q_OBJECT

private slots:
    void radiiAndCanvas()
    {
        QCOMPARE(G::innerRadius, 68.0);
        QCOMPARE(G::outerRadius, 168.0);
        QCOMPARE(G::hoverRadius(), 184.0);
        QCOMPARE(G::subRingInnerRadius(), 184.0);
        QCOMPARE(G::subRingOuterRadius(), 248.0);
        // Half the canvas is 264 units: 16 more than the sub-ring's outer radius of 248, and 8
        // more than 256, the last distance at which subPetalIndex() still answers.
        QCOMPARE(G::size(), 528.0);
        QCOMPARE(G::centre(), QPointF(264, 264));
    }

    void radiiIgnoreReducedMotion()
    {
        test::FakeAppearance appearance;
        appearance.setReduceMotion(true);
        platform::Appearance::install(&appearance);
        // Shows that reduced motion is really in force: the hover distance is 0. The radii below
        // must stay the same all the same, or the hit areas and the canvas size would shift with a
        // motion setting.
        QCOMPARE(Tokens::Motion::current().distancePetalHover, 0.0);
        QCOMPARE(G::hoverRadius(), 184.0);
        QCOMPARE(G::subRingOuterRadius(), 248.0);
        QCOMPARE(G::size(), 528.0);
        // The appearance is a local variable, so it has to be uninstalled before it goes out of
        // scope.
        platform::Appearance::install(nullptr);
    }

    // The rows follow one calculation: a is the angle measured from straight up, k is a divided by
    // the pitch 360 / count, and k is rounded and wrapped modulo count. For 210 degrees and six
    // petals, atan2 gives -150, so a = -60, k = -1 and the petal is 5.
    void petalIndex_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<int> none;

        // Six petals, centred at -90, -30, 30, 90, 150, 210, clockwise on a y-down canvas.
        QTest::newRow("6: straight up") << at(-90, 100) << 6 << std::optional(0);
        QTest::newRow("6: upper right") << at(-30, 120) << 6 << std::optional(1);
        QTest::newRow("6: lower right (y grows down)") << at(30, 120) << 6 << std::optional(2);
        QTest::newRow("6: straight right, boundary goes up to 2")
            << QPointF(364, 264) << 6 << std::optional(2);
        QTest::newRow("6: straight down") << QPointF(264, 364) << 6 << std::optional(3);
        QTest::newRow("6: lower left") << at(150, 100) << 6 << std::optional(4);
        QTest::newRow("6: upper left") << at(210, 100) << 6 << std::optional(5);
        QTest::newRow("6: just left of the top") << at(-91, 100) << 6 << std::optional(0);
        // Drawn petals stop 2.5 degrees short of the border on each side, but hit testing leaves
        // no gap. At -60.5, k = 29.5 / 60 = 0.49 gives petal 0; at -59.5, k = 30.5 / 60 = 0.51
        // gives petal 1.
        QTest::newRow("6: in the gap between 0 and 1") << at(-60.5, 150) << 6 << std::optional(0);
        QTest::newRow("6: in the gap, past the middle") << at(-59.5, 150) << 6 << std::optional(1);
        QTest::newRow("6: centre") << QPointF(264, 264) << 6 << none;
        QTest::newRow("6: in the hole") << at(-90, 60) << 6 << none;
        QTest::newRow("6: beyond the hover band") << at(-90, 190) << 6 << none;
        QTest::newRow("6: canvas corner") << QPointF(0, 0) << 6 << none;

        // Both limits of the band are included.
        QTest::newRow("inner limit") << QPointF(264, 264 - 68) << 6 << std::optional(0);
        QTest::newRow("just inside the hole") << QPointF(264, 264 - 67.99) << 6 << none;
        QTest::newRow("outer limit") << QPointF(264, 264 - 184) << 6 << std::optional(0);
        QTest::newRow("just beyond") << QPointF(264, 264 - 184.01) << 6 << none;

        // Four petals: upper left (-135, a = -45, k = -0.5) rounds away from zero to -1, petal 3.
        QTest::newRow("4: upper left boundary") << QPointF(164, 164) << 4 << std::optional(3);
        QTest::newRow("4: right") << QPointF(400, 264) << 4 << std::optional(1);
        QTest::newRow("4: lower right boundary") << QPointF(364, 364) << 4 << std::optional(2);

        // Counts at the ends.
        QTest::newRow("count 0") << at(-90, 100) << 0 << none;
        QTest::newRow("count -1") << at(-90, 100) << -1 << none;
        // A single petal owns the full circle. Straight down, k = 180 / 360 = 0.5 rounds to 1, and
        // only the modulo by 1 brings it back to petal 0.
        QTest::newRow("count 1 up") << at(-90, 100) << 1 << std::optional(0);
        QTest::newRow("count 1 down") << at(90, 150) << 1 << std::optional(0);
        QTest::newRow("count 1 left") << at(180, 70) << 1 << std::optional(0);
        QTest::newRow("2: right goes to the lower petal") << QPointF(364, 264) << 2 << std::optional(1);
        // atan2 gives +180 straight left (dy is +0): a = 270, k = 1.5, rounded to 2, petal 0.
        QTest::newRow("2: left boundary") << QPointF(164, 264) << 2 << std::optional(0);
        QTest::newRow("8: right") << QPointF(400, 264) << 8 << std::optional(2);
        QTest::newRow("8: left") << QPointF(130, 264) << 8 << std::optional(6);
        QTest::newRow("8: upper left") << at(-135, 120) << 8 << std::optional(7);
    }

    void petalIndex()
    {
        QFETCH(QPointF, point);
        QFETCH(int, count);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(G::petalIndex(point, count), expected);
    }

    // Around the whole circle, every sample lands on the petal whose centre angle is nearest.
    void petalIndexAroundTheCircle()
    {
        for (int count = 2; count <= 8; ++count) {
            for (int step = 0; step < 720; ++step) {
                // The quarter-degree offset keeps every sample off the borders, where the result
                // would hang on the rounding rule. For six petals the borders lie at 30, 90, 150
                // degrees and so on from the top, the samples at 0.25, 0.75, 1.25.
                const double angle = step * 0.5 + 0.25 - 90;
                const double pitch = 360.0 / count;
                // Uses floor after adding half a pitch instead of rounding. With six petals and
                // step 60 the angle is -59.75, and floor((30.25 + 30) / 60) = 1.
                const int expected = int(std::floor((angle + 90 + pitch / 2) / pitch)) % count;
                // Just inside both limits of the band, in the middle of the petal, and on its
                // drawn outer edge at 168: the distance must not affect the index.
                for (double d : {68.001, 100.0, 168.0, 183.999})
                    QCOMPARE(G::petalIndex(at(angle, d), count), std::optional(expected));
            }
        }
    }

    void subPetalIndex_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("parent");
        QTest::addColumn<int>("parentCount");
        QTest::addColumn<int>("count");
        QTest::addColumn<std::optional<int>>("expected");
        const std::optional<int> none;

        // Parent 2 of 6 (centre 30), 3 sub-petals: cells start at -15, 15, 45; the ring ends at 75.
        QTest::newRow("ring start") << at(-15, 200) << 2 << 6 << 3 << std::optional(0);
        QTest::newRow("first cell") << at(0, 200) << 2 << 6 << 3 << std::optional(0);
        QTest::newRow("middle cell at 30") << at(30, 200) << 2 << 6 << 3 << std::optional(1);
        QTest::newRow("gap between 1 and 2") << at(44.9, 200) << 2 << 6 << 3 << std::optional(1);
        QTest::newRow("last cell") << at(74.9, 200) << 2 << 6 << 3 << std::optional(2);
        QTest::newRow("past the end") << at(75.1, 200) << 2 << 6 << 3 << none;
        QTest::newRow("angle 80") << at(80, 200) << 2 << 6 << 3 << none;
        // The sub-ring is an arc, not a full circle, so cells past the last one must not wrap
        // modulo count. From the start at -15, 210 degrees is 225 / 30 = cell 7.5, well beyond the
        // three that exist.
        QTest::newRow("far side") << at(210, 200) << 2 << 6 << 3 << none;
        // Only 0.1 degrees before the start: it must neither round up into cell 0 nor wrap round
        // to the last cell.
        QTest::newRow("before the start") << at(-15.1, 200) << 2 << 6 << 3 << none;
        QTest::newRow("inner limit") << at(30, 184) << 2 << 6 << 3 << std::optional(1);
        QTest::newRow("below the band") << at(30, 183.99) << 2 << 6 << 3 << none;
        // Directly to the right the distance is exactly 256, 8 units past the drawn edge at 248.
        // The angle 0 is 15 degrees after the start, so it falls in cell 0.
        QTest::newRow("outer limit 256") << QPointF(264 + 256, 264) << 2 << 6 << 3 << std::optional(0);
        QTest::newRow("beyond 256") << at(30, 256.01) << 2 << 6 << 3 << none;
        QTest::newRow("main ring") << at(30, 120) << 2 << 6 << 3 << none;
        QTest::newRow("centre") << QPointF(264, 264) << 2 << 6 << 3 << none;

        // Parent 0 (straight up) of 6 with 4 choices: cells from -150 to -30, across the top.
        QTest::newRow("top: first") << at(-140, 220) << 0 << 6 << 4 << std::optional(0);
        // Cells are 30 degrees wide and the index is rounded down: (-90.1 + 150) / 30 = 1.997
        // gives cell 1, while -89.9 gives 2.003 and cell 2.
        QTest::newRow("top: straight up is between 1 and 2")
            << at(-90.1, 220) << 0 << 6 << 4 << std::optional(1);
        QTest::newRow("top: right of straight up") << at(-89.9, 220) << 0 << 6 << 4 << std::optional(2);
        QTest::newRow("top: last") << at(-31, 220) << 0 << 6 << 4 << std::optional(3);
        QTest::newRow("top: past the end") << at(-29, 220) << 0 << 6 << 4 << none;

        // Parent 5 of 6 (centre 210, i.e. -150): the ring wraps over +-180.
        QTest::newRow("wrap: 180 is cell 1") << at(180, 220) << 5 << 6 << 2 << std::optional(0);
        // The two cells cover 180 to 240, but atan2 reports this point as -170. It has to be read
        // as 190, 10 degrees after the start.
        QTest::newRow("wrap: -170") << at(-170, 220) << 5 << 6 << 2 << std::optional(0);
        QTest::newRow("wrap: -150") << at(-150, 220) << 5 << 6 << 2 << std::optional(1);

        // No sub-petals means no cell to return, and a parent count of 0 leaves no pitch from
        // which to find the parent's centre.
        QTest::newRow("count 0") << at(30, 200) << 2 << 6 << 0 << none;
        QTest::newRow("parent count 0") << at(30, 200) << 0 << 0 << 3 << none;
    }

    void subPetalIndex()
    {
        QFETCH(QPointF, point);
        QFETCH(int, parent);
        QFETCH(int, parentCount);
        QFETCH(int, count);
        QFETCH(std::optional<int>, expected);
        QCOMPARE(G::subPetalIndex(point, parent, parentCount, count), expected);
    }

    void subSectorAngles()
    {
        QVERIFY(G::subSectorAngles(2, 6, 0).isEmpty());
        QVERIFY(G::subSectorAngles(2, 6, -2).isEmpty());

        const auto three = G::subSectorAngles(2, 6, 3);
        QCOMPARE(three.size(), 3);
        // The first cell runs from -15 to 15, and the drawn sector gives up 2.5 degrees at each
        // end. That leaves 25 degrees drawn and 5 between neighbours.
        QCOMPARE(three[0], std::make_pair(-12.5, 12.5));
        QCOMPARE(three[1], std::make_pair(17.5, 42.5));
        QCOMPARE(three[2], std::make_pair(47.5, 72.5));

        // Eight cells span 240 degrees around -90, from -210 to 30, so the first ones lie beyond
        // -180 and the lookup below has to handle the wrap.
        const auto eight = G::subSectorAngles(0, 8, 8);
        for (int k = 0; k < eight.size(); ++k) {
            QCOMPARE(eight[k].second - eight[k].first, 25.0);
            if (k > 0)
                QCOMPARE(eight[k].first - eight[k - 1].first, 30.0);
            // Each drawn sub-petal lies inside its own hit cell.
            const double mid = (eight[k].first + eight[k].second) / 2;
            // 216 is midway between the sub-ring's radii, 184 and 248.
            QCOMPARE(G::subPetalIndex(at(mid, 216), 0, 8, 8), std::optional(k));
        }
        // The ring is centred on the parent.
        QCOMPARE((eight.first().first + eight.last().second) / 2, -90.0);
    }

    void mainPetalPlacement()
    {
        // Petal 0 of 2 is centred at -90 with a pitch of 180, so its cell runs from -180 to 0 and
        // loses 2.5 degrees at each end.
        QCOMPARE(G::petalAngles(0, 2), std::make_pair(-177.5, -2.5));
        QCOMPARE(G::petalAngles(1, 2), std::make_pair(2.5, 177.5));
        QCOMPARE(G::petalAngles(1, 6), std::make_pair(-57.5, -2.5));
        QCOMPARE(G::petalCentreAngle(2, 8), 0.0);
        QVERIFY(distance(G::pointAt(-90, 118), QPointF(264, 146)) < 1e-9);
        QVERIFY(distance(G::pointAt(90, 118), QPointF(264, 382)) < 1e-9);
        QVERIFY(distance(G::pointAt(0, 150), QPointF(414, 264)) < 1e-9);
    }

    void segmentCount_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("last");
        QTest::addColumn<int>("expected");
        // One segment covers 1.5 degrees, rounded down, with a minimum of 4. One degree would give
        // 0 and is raised to 4; 17.4 - 10 = 7.4 gives 4.93 and stays at 4; 9 degrees give 6 in
        // either direction.
        QTest::newRow("tiny") << 0.0 << 1.0 << 4;
        QTest::newRow("under 7.5") << 10.0 << 17.4 << 4;
        QTest::newRow("nine") << 0.0 << 9.0 << 6;
        QTest::newRow("backwards") << 9.0 << 0.0 << 6;
        QTest::newRow("quarter") << 0.0 << 90.0 << 60;
    }

    void segmentCount()
    {
        QFETCH(double, first);
        QFETCH(double, last);
        QFETCH(int, expected);
        QCOMPARE(SectorShape::segmentCount(first, last), expected);
    }

    void mainPetalOutline()
    {
        // Petal 1 of 6: 55 degrees from -57.5 to -2.5.
        const SectorShape shape{-57.5, -2.5, 68, 168};
        const QRectF canvas(0, 0, 528, 528);
        const QPainterPath path = shape.path(canvas);
        const QPointF c(264, 264);

        // 287 segments in six polylines (62 + 30 + 62 + 54 + 25 + 54). The path drops the repeated
        // junction points where two polylines meet on the outline; it keeps the straight end edge
        // (between the third and fourth) and the start edge that closes the outline.
        QCOMPARE(path.elementCount(), 1 + 287 + 1 + 1);
        QVERIFY(path.elementAt(0).isMoveTo());
        const QPointF first = path.elementAt(0);
        const QPointF last = path.elementAt(path.elementCount() - 1);
        QVERIFY(distance(first, last) < 1e-9);

        // The first point lies on the start edge, at the foot of the outer corner circle.
        QVERIFY(std::abs(angleOf(first, c) - -57.5) < 0.5);
        // A corner circle of radius 12 touching the outer arc has its centre at 168 - 12 = 156.
        // Seen from the ring's centre it is asin(12 / 156) = 4.41 degrees inside the straight
        // edge, which it touches at a distance of 156 * cos(4.41) = 155.54.
        const double alphaOuter = std::asin(12.0 / 156) * 180 / std::numbers::pi;
        QVERIFY(std::abs(alphaOuter - 4.41) < 0.01);
        QVERIFY(std::abs(distance(first, c) - 156 * std::cos(alphaOuter * std::numbers::pi / 180)) < 1e-6);

        // Outer arc: its points at radius 168, angles growing (clockwise on screen).
        const int outerStart = 62;
        // The first corner ends at element 62, where the outer arc starts. The arc keeps 55 - 2 *
        // 4.41 = 46.2 degrees, which at 1.5 per segment makes 30, so it ends at element 92.
        const int outerEnd = 62 + 30;
        double previous = -1000;
        for (int i = outerStart; i <= outerEnd; ++i) {
            const QPointF p = path.elementAt(i);
            QVERIFY(std::abs(distance(p, c) - 168) < 1e-9);
            QVERIFY(angleOf(p, c) > previous);
            previous = angleOf(p, c);
        }
        // The inner arc runs back from the end edge to the start edge at radius 68.
        const int innerStart = 63 + 30 + 62 + 54;
        QVERIFY(std::abs(distance(path.elementAt(innerStart), c) - 68) < 1e-9);
        QVERIFY(angleOf(path.elementAt(innerStart), c) > angleOf(path.elementAt(innerStart + 25), c));

        // Every point lies within the sector's radii and angles; the hole and neighbours stay out.
        const QRectF bounds = path.boundingRect();
        QVERIFY(bounds.left() > 264 && bounds.bottom() < 264 + 1);
        QVERIFY(path.contains(at(-30, 118)));
        QVERIFY(!path.contains(at(-30, 60)));
        QVERIFY(!path.contains(at(-30, 175)));
        // -60 is the border with petal 0, in the gap 2.5 degrees outside this petal: the hit test
        // answers there, the drawing does not cover it.
        QVERIFY(!path.contains(at(-60, 118)));
        QVERIFY(!path.contains(at(0, 118)));
        // The rounded corners cut the sharp corner points off.
        QVERIFY(!path.contains(at(-57.3, 167.5)));
        // Both corner points lie 0.2 degrees and 0.5 units inside the sector's limits, so a
        // sharp-cornered outline would contain them.
        QVERIFY(!path.contains(at(-2.7, 68.5)));
    }

    void outlineUsesOnlyTheRectangleCentre()
    {
        const SectorShape shape{184 - 12.5, 184 + 12.5, 184, 248};
        const QPainterPath big = shape.path(QRectF(0, 0, 528, 528));
        // The centre of this rectangle is (105, 55). It is far smaller than the radii, yet the
        // outline must only move, not shrink.
        const QPainterPath moved = shape.path(QRectF(100, 50, 10, 10));
        QCOMPARE(big.elementCount(), moved.elementCount());
        const QPointF shift = QPointF(105, 55) - QPointF(264, 264);
        for (int i = 0; i < big.elementCount(); ++i)
            QVERIFY(distance(QPointF(big.elementAt(i)) + shift, moved.elementAt(i)) < 1e-9);
        // Sub-petal corner angles are about 2.91 and 3.51 degrees.
        QVERIFY(std::abs(std::asin(12.0 / 236) * 180 / std::numbers::pi - 2.91) < 0.01);
        // The corner circles' centres lie 12 units inside the band, at 248 - 12 = 236 and 184 + 12
        // = 196.
        QVERIFY(std::abs(std::asin(12.0 / 196) * 180 / std::numbers::pi - 3.51) < 0.01);
    }

    void outlineSurvivesRadiiItIsNotMeantFor()
    {
        // These radii are smaller than the corner radius of 12. With an outer radius of 10 the
        // circle's centre would be at -2, and asin(12 / -2) is NaN. The test asks only for finite
        // coordinates, not for a particular shape.
        for (const SectorShape& shape :
             {SectorShape{0, 30, 0, 10}, SectorShape{0, 30, -5, 0}, SectorShape{0, 30, 0, 0}}) {
            const QPainterPath path = shape.path(QRectF(0, 0, 100, 100));
            for (int i = 0; i < path.elementCount(); ++i) {
                QVERIFY(std::isfinite(path.elementAt(i).x));
                QVERIFY(std::isfinite(path.elementAt(i).y));
            }
        }
    }
};

// Points, angles and painter paths need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(RosetteGeometryTest)
#include "tst_rosette_geometry.moc"
