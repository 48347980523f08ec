#include "FakeAppearance.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/PetalAction.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/Wording.h"
#include "ui/rosette/PetalIconView.h"
#include "ui/rosette/PetalLayout.h"
#include "ui/rosette/PetalView.h"
#include "ui/rosette/RosaceCenterView.h"
#include "ui/rosette/RosaceModel.h"
#include "ui/rosette/RosaceView.h"
#include "ui/rosette/ScopeCapsule.h"
#include "ui/rosette/SectorMask.h"
#include "ui/rosette/SubPetalView.h"

#include <QApplication>
#include <QBitmap>
#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QScopeGuard>
#include <QtTest>
#include <cmath>
#include <numbers>

using namespace quorvane;
using platform::ColorScheme;
using quorvane::test::FakeAppearance;
using quorvane::test::outputPath;
using quorvane::test::render;
using SubRing = RosaceModel::SubRing;
using Work = RosaceModel::Work;

Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// The canvas point at `angle` degrees (clockwise from +x on screen) and `distance` from the centre.
QPointF at(double angle, double distance)
{
    const double a = angle * std::numbers::pi / 180;
    return {264 + distance * std::cos(a), 264 + distance * std::sin(a)};
}

QPoint pixel(double angle, double distance)
{
    return at(angle, distance).toPoint();
}

RosacePetal actionPetal(PetalAction action, bool enabled)
{
    return RosacePetal::fromItem(PetalItem::action(action), PetalLayout::defaultLayout(), enabled);
}

// The rosette of the built-in layout: by category, by date, to sort, rename, duplicates, clean up.
QList<RosacePetal> defaultPetals(bool enabled = true)
{
    QList<RosacePetal> petals;
    for (const PetalItem& item : PetalLayout::defaultLayout().items)
        petals.append(RosacePetal::fromItem(item, PetalLayout::defaultLayout(), enabled));
    return petals;
}

QList<RosacePetal> conversionChoices(const QStringList& labels = {"PDF", "JPEG", "PNG", "HEIC"})
{
    QList<RosacePetal> choices;
    for (const QString& label : labels) {
        RosacePetal choice;
        choice.label = label;
        choice.symbol = QStringLiteral("doc");
        choice.unavailableReason = QStringLiteral("Déjà dans ce format");
        choice.isEnabled = true;
        choices.append(choice);
    }
    return choices;
}

// The rosette with its parts in reach.
class ExaminedRosace final : public RosaceView
{
public:
    using RosaceView::centerView;
    using RosaceView::entranceProgress;
    using RosaceView::entranceScale;
    using RosaceView::petalViews;
    using RosaceView::RosaceView;
    using RosaceView::scopeCapsule;
    using RosaceView::subPetalViews;
};

// A shell in miniature: records the choices and opens the conversion ring like the coordinator.
struct Shell
{
    RosaceModel& model;
    QList<int> chosen;
    QList<int> chosenSub;
    int opened = 0;
    int written = 0;
    int scopeActions = 0;

    explicit Shell(RosaceModel& m)
        : model(m)
    {
        QObject::connect(&model, &RosaceModel::petalChosen, [this](int i) { chosen.append(i); });
        QObject::connect(&model, &RosaceModel::subPetalChosen, [this](int i) {
            chosenSub.append(i);
            model.setSubRing(std::nullopt);
        });
        QObject::connect(&model, &RosaceModel::writeRequested, [this] { ++written; });
        QObject::connect(&model, &RosaceModel::scopeActionTriggered, [this] { ++scopeActions; });
        QObject::connect(&model, &RosaceModel::groupOpenRequested, [this] {
            ++opened;
            model.setSubRing(
                SubRing(*model.groupPetal(), conversionChoices(), QStringLiteral("Choisis un format")));
        });
    }
};

} // namespace

class RosetteViewTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

    // A shown rosette with the built-in petals, ready for the pointer.
    struct Fixture
    {
        RosaceModel model;
        Shell shell{model};
        QWidget host;
        ExaminedRosace* view;
        QList<int> passedKeys; // keys the rosette left to its panel

        explicit Fixture(const QList<RosacePetal>& petals = defaultPetals())
            : model(petals)
            , view(new ExaminedRosace(&model, &host))
        {
            // Room around the rosette, for the pointer to leave it.
            host.resize(RosaceView::panelSize() + QSize(72, 72));
            view->move(36, 36);
            host.show();
            view->setFocus();
        }
    };

    // The pointer goes through the window, as the desktop's would: to the part under it, masks and
    // all, with the enter and leave events that follow.
    static void moveTo(Fixture& f, const QPoint& point)
    {
        QTest::mouseMove(f.host.windowHandle(), f.view->mapTo(&f.host, point));
    }
    static void clickAt(Fixture& f, const QPoint& point)
    {
        moveTo(f, point);
        QTest::mouseClick(f.host.windowHandle(), Qt::LeftButton, {}, f.view->mapTo(&f.host, point));
    }

    static bool settled(const ExaminedRosace* view)
    {
        for (const PetalView* petal : view->petalViews()) {
            const double p = petal->highlightProgress();
            if (p != (petal->isHighlighted() ? 1.0 : 0.0))
                return false;
        }
        return view->entranceProgress() == 1.0;
    }

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY(quorvane::test::useInterfaceFont());
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init() { m_appearance.set({}); }

    // ---- Placement --------------------------------------------------------------------------------

    void panelSize() { QCOMPARE(RosaceView::panelSize(), QSize(528, 528)); }

    void origin_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<std::optional<QRect>>("frame");
        QTest::addColumn<QPoint>("expected");
        const std::optional<QRect> screen = QRect(0, 0, 1920, 1080);
        QTest::newRow("no frame") << QPoint(500, 400) << std::optional<QRect>() << QPoint(236, 136);
        QTest::newRow("no frame, near the corner")
            << QPoint(10, 10) << std::optional<QRect>() << QPoint(-254, -254);
        QTest::newRow("middle of the screen") << QPoint(960, 540) << screen << QPoint(696, 276);
        QTest::newRow("top left corner") << QPoint(10, 10) << screen << QPoint(0, 0);
        QTest::newRow("bottom right corner")
            << QPoint(1915, 1075) << screen << QPoint(1920 - 528, 1080 - 528);
        QTest::newRow("just fits at the bottom")
            << QPoint(700, 1080 - 264) << screen << QPoint(436, 1080 - 528);
        QTest::newRow("under a top panel")
            << QPoint(400, 20) << std::optional<QRect>(QRect(0, 32, 1920, 1048)) << QPoint(136, 32);
        QTest::newRow("second screen left of the first")
            << QPoint(-1500, 900) << std::optional<QRect>(QRect(-1600, 0, 1600, 1000))
            << QPoint(-1600, 1000 - 528);
        QTest::newRow("screen above the first")
            << QPoint(300, -1000) << std::optional<QRect>(QRect(0, -1200, 1280, 1200)) << QPoint(36, -1200);
        // Near each corner of a 1366×768 laptop with a top bar and a bottom panel: whole inside the
        // area the panels leave.
        const std::optional<QRect> laptop = QRect(0, 32, 1366, 696);
        QTest::newRow("laptop, top left") << QPoint(3, 3) << laptop << QPoint(0, 32);
        QTest::newRow("laptop, top right") << QPoint(1363, 3) << laptop << QPoint(1366 - 528, 32);
        QTest::newRow("laptop, bottom left") << QPoint(3, 765) << laptop << QPoint(0, 728 - 528);
        QTest::newRow("laptop, bottom right") << QPoint(1363, 765) << laptop << QPoint(1366 - 528, 728 - 528);
        QTest::newRow("narrow frame: the left edge wins")
            << QPoint(700, 500) << std::optional<QRect>(QRect(100, 0, 400, 1080)) << QPoint(100, 236);
        QTest::newRow("short frame: the top edge wins")
            << QPoint(700, 500) << std::optional<QRect>(QRect(0, 300, 1920, 300)) << QPoint(436, 300);
    }

    void origin()
    {
        QFETCH(QPoint, point);
        QFETCH(std::optional<QRect>, frame);
        QFETCH(QPoint, expected);
        QCOMPARE(RosaceView::origin(point, frame), expected);
    }

    // ---- Petal views ----------------------------------------------------------------------------

    void petalPlacement()
    {
        RosaceModel two(defaultPetals().mid(0, 2));
        ExaminedRosace twoView(&two);
        const auto petals = twoView.petalViews();
        QCOMPARE(petals.size(), 2);
        const QRectF top = petals[0]->sector().boundingRect();
        const QRectF bottom = petals[1]->sector().boundingRect();
        // 175-degree sectors from -177.5 to -2.5 and from 2.5 to 177.5: the top and bottom halves.
        QVERIFY(top.bottom() < 264 && bottom.top() > 264);
        QVERIFY(petals[0]->sector().contains(at(-90, 118)));
        QVERIFY(petals[1]->sector().contains(at(90, 118)));
        QVERIFY(!petals[0]->sector().contains(at(-1, 118)));

        RosaceModel eight([] {
            QList<RosacePetal> list = defaultPetals();
            list.append(actionPetal(PetalAction::extensions, true));
            list.append(actionPetal(PetalAction::usual, true));
            return list;
        }());
        ExaminedRosace eightView(&eight);
        const PetalView* third = eightView.petalViews()[2];
        // Centred at 0 degrees: 40 degrees wide, gaps of 5 on each side.
        QVERIFY(third->sector().contains(at(19.5, 118)));
        QVERIFY(!third->sector().contains(at(21, 118)));
        QVERIFY(!third->sector().contains(at(-21, 118)));
        // Its icon at (382, 264) and its digit 3 at (414, 264): look for the drawn pixels there.
        m_appearance.setScheme(ColorScheme::light);
        const QImage image = eightView.grab().toImage();
        const auto inked = [&](const QPoint& p, int radius) {
            const QColor glass = image.pixelColor(p + QPoint(radius + 8, 0));
            for (int dx = -radius; dx <= radius; ++dx) {
                for (int dy = -radius; dy <= radius; ++dy) {
                    if (image.pixelColor(p + QPoint(dx, dy)) != glass)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(inked(QPoint(382, 264), 6));
        QVERIFY(inked(QPoint(414, 264), 3));
        QVERIFY(!inked(QPoint(350, 264), 3));
    }

    void petalAccessibilityAndState()
    {
        QList<RosacePetal> petals = defaultPetals();
        petals[1].isEnabled = false;
        petals[1].unavailableReason = QStringLiteral("Aucune date à lire");
        petals[2].detail.reset();
        RosaceModel model(petals);
        ExaminedRosace view(&model);
        const auto views = view.petalViews();
        QCOMPARE(views[0]->accessibleName(), QStringLiteral("Par catégorie, touche 1"));
        QCOMPARE(views[0]->accessibleDescription(), subtitle(PetalAction::byType));
        QCOMPARE(views[1]->accessibleDescription(), QStringLiteral("Aucune date à lire"));
        QVERIFY(!views[1]->isEnabled());
        QCOMPARE(views[2]->accessibleDescription(), QString());
        QCOMPARE(views[5]->accessibleName(), QStringLiteral("Nettoyer, touche 6"));

        // Greyed afterwards, in place: the view follows.
        model.modifyPetal(0, [](RosacePetal& p) { p.isEnabled = false; });
        QVERIFY(!views[0]->isEnabled());
        QCOMPARE(views[0]->accessibleDescription(), RosacePetal::defaultUnavailableReason());
    }

    void highlightMovesThePetalOut()
    {
        Fixture f;
        PetalView* petal = f.view->petalViews()[1]; // centred at -30
        QCOMPARE(petal->offset(), QPointF());
        f.model.setHighlighted(1);
        QVERIFY(petal->isHighlighted());
        QTRY_COMPARE(petal->highlightProgress(), 1.0);
        QVERIFY(std::abs(petal->offset().x() - 8 * std::cos(-std::numbers::pi / 6)) < 1e-9);
        QVERIFY(std::abs(petal->offset().y() - 8 * std::sin(-std::numbers::pi / 6)) < 1e-9);
        // The moved petal takes clicks where it now lies.
        QVERIFY(petal->mask().contains(pixel(-30, 174)));
        f.model.setHighlighted(std::nullopt);
        QTRY_COMPARE(petal->highlightProgress(), 0.0);
        QCOMPARE(petal->offset(), QPointF());

        // With reduced motion the highlight fills without moving.
        m_appearance.setReduceMotion(true);
        f.model.setHighlighted(1);
        QTRY_COMPARE(petal->highlightProgress(), 1.0);
        QCOMPARE(petal->offset(), QPointF());
    }

    void iconColours()
    {
        m_appearance.setScheme(ColorScheme::light);
        const auto settings = m_appearance.settings();
        QCOMPARE(PetalIconView::symbolColor(std::nullopt, false, settings), Tokens::iconPrimary.color());
        QCOMPARE(PetalIconView::symbolColor(std::nullopt, true, settings), Tokens::iconOnAccent.color());
        QCOMPARE(PetalIconView::symbolColor(PetalColor::green, false, settings),
                 Tokens::petalGreenForeground.color());
        QCOMPARE(PetalIconView::symbolColor(PetalColor::green, true, settings), Tokens::iconOnAccent.color());

        // An emoji is drawn in its own colours, not the symbol's.
        PetalIconView emoji(QStringLiteral("folder"), QStringLiteral("🦊"), PetalColor::red, true, 19.2);
        PetalIconView symbolOnly(QStringLiteral("folder"), std::nullopt, PetalColor::red, true, 19.2);
        emoji.resize(emoji.sizeHint());
        symbolOnly.resize(emoji.sizeHint());
        QVERIFY(emoji.grab().toImage() != symbolOnly.grab().toImage());
    }

    // ---- Pointer --------------------------------------------------------------------------------

    // An emoji icon looks as large as the symbols beside it: its drawing fills a box as large as the
    // symbols' drawings fill, or a little larger for its lighter colours (never visibly smaller, at
    // most a sixth larger), centred where theirs are, at the petals' size and larger.
    void emojiAndSymbolsMatchInSize_data()
    {
        QTest::addColumn<double>("size");
        QTest::newRow("petal") << 19.2;
        QTest::newRow("larger") << 28.0;
    }
    void emojiAndSymbolsMatchInSize()
    {
        QFETCH(double, size);
        const QStringList symbols{"folder", "calendar", "trash", "square.grid.2x2", "clock", "pencil"};
        const QStringList emojis{"📁", "📅", "🗑️", "🧹", "📷", "🎵", "😀", "🦊"};
        // Each icon in a cell of the sheet, symbols on the first line and emoji on the second.
        const double cell = std::ceil(size * 2);
        QImage sheet(int(2 * cell * emojis.size()), int(2 * cell * 2), QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(2);
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < symbols.size(); ++i)
            PetalIconView::paint(painter, QPointF(cell * (i + 0.5), cell * 0.5), symbols[i], std::nullopt,
                                 Qt::black, size);
        for (int i = 0; i < emojis.size(); ++i)
            PetalIconView::paint(painter, QPointF(cell * (i + 0.5), cell * 1.5), QStringLiteral("folder"),
                                 emojis[i], Qt::black, size);
        painter.end();
        // The ink of a cell: its box, in pixels of the icon's size.
        const auto ink = [&](int column, int line) {
            int left = INT_MAX, right = -1, top = INT_MAX, bottom = -1;
            for (int y = int(2 * cell * line); y < int(2 * cell * (line + 1)); ++y)
                for (int x = int(2 * cell * column); x < int(2 * cell * (column + 1)); ++x)
                    if (qAlpha(sheet.pixel(x, y)) > 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                        top = std::min(top, y);
                        bottom = std::max(bottom, y);
                    }
            return right < 0
                       ? QRectF()
                       : QRectF(left / 2.0, top / 2.0, (right - left + 1) / 2.0, (bottom - top + 1) / 2.0);
        };
        const auto side = [](const QRectF& box) { return std::max(box.width(), box.height()); };
        double symbolSide = 0;
        for (int i = 0; i < symbols.size(); ++i)
            symbolSide += side(ink(i, 0)) / symbols.size();
        for (int i = 0; i < emojis.size(); ++i) {
            const QRectF drawn = ink(i, 1);
            const QString what =
                QString("%1 at %2: %3 against %4").arg(emojis[i]).arg(size).arg(side(drawn)).arg(symbolSide);
            QVERIFY2(side(drawn) >= 0.97 * symbolSide && side(drawn) <= 1.16 * symbolSide, qPrintable(what));
            const QPointF offset = drawn.center() - QPointF(cell * (i + 0.5), cell * 1.5);
            QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                     qPrintable(what + " off centre"));
        }
        if (size == 19.2) {
            QImage page(sheet.size(), QImage::Format_ARGB32_Premultiplied);
            page.setDevicePixelRatio(2);
            page.fill(Tokens::surface.color());
            QPainter(&page).drawImage(0, 0, sheet);
            QVERIFY(page.save(outputPath(QStringLiteral("petal-icons-symbols-and-emoji.png"))));
        }
    }

    void pointerOverTheRing()
    {
        QList<RosacePetal> petals = defaultPetals();
        petals[3].isEnabled = false;
        Fixture f(petals);
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        RosaceCenterView* centre = f.view->centerView();

        moveTo(f, pixel(-90, 120));
        QCOMPARE(f.model.hovered(), std::optional(0));
        QCOMPARE(f.model.highlighted(), std::optional(0));
        QCOMPARE(centre->petal()->label, title(PetalAction::byType));

        // The centre hole and beyond the hover radius: nothing under the pointer, the search prompt.
        moveTo(f, QPoint(264, 264));
        QCOMPARE(f.model.hovered(), std::nullopt);
        QCOMPARE(f.model.highlighted(), std::nullopt);
        QVERIFY(!centre->petal());
        moveTo(f, pixel(30, 200));
        QCOMPARE(f.model.hovered(), std::nullopt);

        // Both limits are on the ring.
        moveTo(f, QPoint(264, 264 - 184));
        QCOMPARE(f.model.hovered(), std::optional(0));
        moveTo(f, QPoint(264 + 68, 264));
        QCOMPARE(f.model.hovered(), std::optional(2));

        // A disabled petal is hovered, not highlighted; the centre gives its reason.
        moveTo(f, QPoint(264, 264 + 120));
        QCOMPARE(f.model.hovered(), std::optional(3));
        QCOMPARE(f.model.highlighted(), std::nullopt);
        QVERIFY(!f.view->petalViews()[3]->isHighlighted());
        QCOMPARE(centre->petal()->label, title(PetalAction::rename));
        QVERIFY(!centre->petal()->isEnabled);
        QCOMPARE(RosaceCenterView::secondText(*centre->petal())->lines,
                 QStringList{RosacePetal::defaultUnavailableReason()});

        // In a gap the pointer still belongs to the nearer petal.
        moveTo(f, pixel(-61, 150));
        QCOMPARE(f.model.hovered(), std::optional(0));

        // Leaving the rosette clears everything.
        moveTo(f, QPoint(-20, -20)); // out of the rosette, still in its window
        QCOMPARE(f.model.hovered(), std::nullopt);
        QCOMPARE(f.model.highlighted(), std::nullopt);
    }

    void pointerAndTheSubRing()
    {
        QList<RosacePetal> petals = defaultPetals();
        petals.insert(1, actionPetal(PetalAction::extensions, true)); // 7 petals, the group second
        Fixture f(petals);
        f.model.setGroupPetal(1);
        f.model.setScope(QStringLiteral("3 éléments"));
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        const double group = -90 + 360.0 / 7;
        QVERIFY(f.view->scopeCapsule()->isVisible());

        // Onto the group petal: the shell opens its ring around it.
        moveTo(f, at(group, 120).toPoint());
        QCOMPARE(f.shell.opened, 1);
        QVERIFY(f.model.subRing());
        QCOMPARE(f.view->subPetalViews().size(), 4);
        QVERIFY(!f.view->scopeCapsule()->isVisible());
        // The centre shows the group with the ring's prompt.
        QCOMPARE(f.view->centerView()->petal()->detail,
                 std::optional<QString>(QStringLiteral("Choisis un format")));

        // Into the band: the choice under the pointer is hovered and highlighted, the group stays lit.
        const auto angles = f.view->subPetalViews()[2]->angles();
        moveTo(f, at((angles.first + angles.second) / 2, 216).toPoint());
        QCOMPARE(f.model.subRing()->hovered, std::optional(2));
        QCOMPARE(f.model.subRing()->highlighted, std::optional(2));
        QVERIFY(f.view->subPetalViews()[2]->isHighlighted());
        QCOMPARE(f.model.highlighted(), std::optional(1));
        QVERIFY(f.view->petalViews()[1]->isHighlighted());
        QCOMPARE(f.view->centerView()->petal()->label, QStringLiteral("PNG"));

        // Past the last choice, beyond 184: both rings lose the pointer, the ring stays open.
        const auto last = f.view->subPetalViews()[3]->angles();
        moveTo(f, at(last.second + 20, 220).toPoint());
        QCOMPARE(f.model.subRing()->hovered, std::nullopt);
        QCOMPARE(f.model.subRing()->highlighted, std::nullopt);
        QCOMPARE(f.model.hovered(), std::nullopt);
        QCOMPARE(f.model.highlighted(), std::nullopt);
        QVERIFY(f.model.subRing());
        QVERIFY(f.view->petalViews()[1]->isHighlighted()); // still the ring's parent

        // Back onto the group petal: nothing new opens.
        moveTo(f, at(group, 100).toPoint());
        QCOMPARE(f.shell.opened, 1);
        QVERIFY(f.model.subRing());

        // Leaving keeps the ring open.
        moveTo(f, QPoint(-20, -20)); // out of the rosette, still in its window
        QVERIFY(f.model.subRing());

        // Another main petal closes it, and the capsule comes back.
        moveTo(f, QPoint(264, 264 + 120));
        QVERIFY(!f.model.subRing());
        QVERIFY(f.view->subPetalViews().isEmpty());
        QVERIFY(f.view->scopeCapsule()->isVisible());
    }

    // ---- Clicks ---------------------------------------------------------------------------------

    void clicks()
    {
        QList<RosacePetal> petals = defaultPetals();
        petals[2].isEnabled = false;
        petals.insert(4, actionPetal(PetalAction::extensions, true)); // 7 petals, the group fifth
        Fixture f(petals);
        f.model.setGroupPetal(4);
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));

        clickAt(f, pixel(-90, 110));
        QCOMPARE(f.shell.chosen, QList<int>{0});
        // A disabled petal and a gap between petals take no choice.
        const double third = -90 + 2 * 360.0 / 7;
        clickAt(f, at(third, 110).toPoint());
        const double gap = -90 + 0.5 * 360.0 / 7;
        clickAt(f, at(gap, 150).toPoint());
        QCOMPARE(f.shell.chosen, QList<int>{0});
        // The centre writes a command.
        clickAt(f, QPoint(264, 290));
        QCOMPARE(f.shell.written, 1);
        // Just inside the hole but outside the disc: nothing.
        clickAt(f, QPoint(264, 264 - 62));
        QCOMPARE(f.shell.written, 1);
        // The status line's button.
        f.model.setScopeAction(RosaceModel::ScopeAction{QStringLiteral("Réessayer"), true});
        auto* scopeButton = f.view->scopeCapsule()->findChild<CapsuleButton*>();
        QVERIFY(scopeButton && scopeButton->isVisible());
        QTest::mouseClick(scopeButton, Qt::LeftButton);
        QCOMPARE(f.shell.scopeActions, 1);
        f.model.setScopeAction(std::nullopt);

        // A click on a choice of the open ring.
        const double group = -90 + 4 * 360.0 / 7;
        moveTo(f, at(group, 120).toPoint());
        QVERIFY(f.model.subRing());
        const auto angles = f.view->subPetalViews()[0]->angles();
        const QPoint choice = at((angles.first + angles.second) / 2, 216).toPoint();
        moveTo(f, choice);
        clickAt(f, choice);
        QCOMPARE(f.shell.chosenSub, QList<int>{0});
        QVERIFY(!f.model.subRing());
        QCOMPARE(f.shell.chosen, QList<int>{0});
    }

    // ---- Keys -----------------------------------------------------------------------------------

    void keys()
    {
        QList<RosacePetal> petals = defaultPetals();
        petals[1].isEnabled = false;
        petals.append(actionPetal(PetalAction::extensions, true)); // 7 petals, the group last
        Fixture f(petals);
        f.model.setGroupPetal(6);
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));

        // Digits choose the petal of that number; a disabled one or one past the ring does nothing.
        for (Qt::Key key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_8, Qt::Key_9, Qt::Key_0})
            QTest::keyClick(f.view, key);
        QCOMPARE(f.shell.chosen, (QList<int>{0, 2}));

        // Arrows walk the enabled petals and wrap; Return takes the highlight.
        QTest::keyClick(f.view, Qt::Key_Right);
        QCOMPARE(f.model.highlighted(), std::optional(0));
        QTest::keyClick(f.view, Qt::Key_Down);
        QCOMPARE(f.model.highlighted(), std::optional(2));
        QTest::keyClick(f.view, Qt::Key_Up);
        QTest::keyClick(f.view, Qt::Key_Left);
        QCOMPARE(f.model.highlighted(), std::optional(6));
        QTest::keyClick(f.view, Qt::Key_Return);
        QCOMPARE(f.shell.chosen, (QList<int>{0, 2, 6}));
        QVERIFY(f.view->petalViews()[6]->isHighlighted());

        // With the ring open, digits, arrows and Enter act on its choices.
        f.model.openGroup();
        QVERIFY(f.model.subRing());
        QTest::keyClick(f.view, Qt::Key_Right);
        QTest::keyClick(f.view, Qt::Key_Right);
        QCOMPARE(f.model.subRing()->highlighted, std::optional(1));
        QTest::keyClick(f.view, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(f.shell.chosenSub, QList<int>{1});
        f.model.openGroup();
        QTest::keyClick(f.view, Qt::Key_4);
        QCOMPARE(f.shell.chosenSub, (QList<int>{1, 3}));
        QCOMPARE(f.shell.chosen, (QList<int>{0, 2, 6}));

        // Return with no highlight does nothing.
        f.model.setHighlighted(std::nullopt);
        QTest::keyClick(f.view, Qt::Key_Return);
        QCOMPARE(f.shell.chosen, (QList<int>{0, 2, 6}));

        // Escape and Delete are the panel's: the rosette passes them on and changes nothing.
        f.model.openGroup();
        QVERIFY(!f.view->handleKey(Qt::Key_Escape));
        QVERIFY(!f.view->handleKey(Qt::Key_Delete));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(f.view, &escape);
        QVERIFY(!escape.isAccepted());
        QTest::keyClick(f.view, Qt::Key_Escape);
        QVERIFY(f.model.subRing());
        // Shortcuts with Ctrl are not digits.
        QTest::keyClick(f.view, Qt::Key_1, Qt::ControlModifier);
        QCOMPARE(f.shell.chosenSub, (QList<int>{1, 3}));
    }

    // ---- Entrance -------------------------------------------------------------------------------

    void entrance()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.host));
        // Never triggered: fully shown at once.
        QCOMPARE(f.view->entranceProgress(), 1.0);
        QCOMPARE(f.view->entranceScale(), 1.0);
        f.model.replayEntrance(false);
        QCOMPARE(f.view->entranceProgress(), 1.0);

        // A fade and a growth from 96 %.
        f.model.replayEntrance(true);
        QVERIFY(f.view->entranceProgress() < 0.5);
        QVERIFY(f.view->entranceScale() < 0.985);
        QVERIFY(f.view->entranceScale() >= 0.96);
        const QImage early = render(f.view);
        QTRY_COMPARE(f.view->entranceProgress(), 1.0);
        QCOMPARE(f.view->entranceScale(), 1.0);
        const QImage shown = render(f.view);
        // Early on the rosette is fainter and smaller: the top petal's outer edge is not there yet.
        const QPoint edge = QPoint(264, 264 - 166) * 2;
        QVERIFY(early.pixelColor(edge) != shown.pixelColor(edge));

        // With reduced motion: a fade at full size.
        m_appearance.setReduceMotion(true);
        f.model.replayEntrance(true);
        QVERIFY(f.view->entranceProgress() < 1.0);
        QCOMPARE(f.view->entranceScale(), 1.0);
        QTRY_COMPARE(f.view->entranceProgress(), 1.0);
    }

    // ---- Centre ---------------------------------------------------------------------------------

    void centreTexts()
    {
        RosacePetal petal = actionPetal(PetalAction::byDate, true);
        QCOMPARE(RosaceCenterView::labelText(petal).size, 13.0);
        QCOMPARE(RosaceCenterView::labelText(petal).lines, QStringList{QStringLiteral("Par date")});
        QCOMPARE(RosaceCenterView::secondText(petal)->size, 10.0);
        petal.detail.reset();
        QVERIFY(!RosaceCenterView::secondText(petal));
        petal.detail = QString();
        QVERIFY(!RosaceCenterView::secondText(petal));

        petal.isEnabled = false;
        QCOMPARE(RosaceCenterView::labelText(petal).size, 11.0);
        QCOMPARE(RosaceCenterView::secondText(petal)->lines,
                 QStringList{RosacePetal::defaultUnavailableReason()});

        // A long label shrinks, then is cut at the end of the second line.
        petal.isEnabled = true;
        petal.label =
            QStringLiteral("Ranger les factures de l'année dernière dans le dossier de la comptabilité");
        const RosaceCenterView::Text cut = RosaceCenterView::labelText(petal);
        QCOMPARE(cut.lines.size(), 2);
        QVERIFY(std::abs(cut.size - 13 * 0.8) < 1e-9);
        QVERIFY(cut.lines[1].endsWith(QStringLiteral("…")));
        const QFontMetricsF metrics(cut.font());
        for (const QString& line : cut.lines)
            QVERIFY(metrics.horizontalAdvance(line) <= 96 + 0.5);
        // A label a little too long for two lines at full size only shrinks.
        petal.label = QStringLiteral("Ranger les photos des vacances");
        const RosaceCenterView::Text fit = RosaceCenterView::labelText(petal);
        QVERIFY(fit.lines.size() <= 2);
        QVERIFY(!fit.lines.last().endsWith(QStringLiteral("…")));

        RosaceCenterView view(std::nullopt, {});
        QCOMPARE(view.accessibleName(), QStringLiteral("Rechercher ou écrire une commande"));
        view.setPetal(petal);
        QCOMPARE(view.accessibleName(), QStringLiteral("Rechercher ou écrire une commande"));
    }

    // ---- Scope capsule --------------------------------------------------------------------------

    void scopeForms()
    {
        ScopeCapsule capsule;
        QSignalSpy performed(&capsule, &ScopeCapsule::actionTriggered);
        const RosaceModel::ScopeAction prominent{QStringLiteral("Ouvrir Paramètres"), true};
        const RosaceModel::ScopeAction plain{QStringLiteral("Réessayer"), false};

        capsule.set(QStringLiteral("3 éléments"), std::nullopt, std::nullopt);
        QCOMPARE(capsule.form(), ScopeCapsule::Form::small);
        QVERIFY(capsule.isOpaque());
        QVERIFY(capsule.capsuleRect().height() >= 26);

        // An empty small capsule is transparent, button included.
        capsule.set(QString(), plain, std::nullopt);
        QVERIFY(!capsule.isOpaque());
        QVERIFY(capsule.testAttribute(Qt::WA_TransparentForMouseEvents));
        for (const QAbstractButton* button : capsule.findChildren<QAbstractButton*>())
            QVERIFY(button->isHidden());
        // An empty text with a prominent action still shows.
        capsule.set(QString(), prominent, std::nullopt);
        QCOMPARE(capsule.form(), ScopeCapsule::Form::prominent);
        QVERIFY(capsule.isOpaque());
        auto* button = capsule.findChild<CapsuleButton*>();
        QVERIFY(button && !button->isHidden());
        QCOMPARE(button->text(), QStringLiteral("Ouvrir Paramètres"));
        QCOMPARE(capsule.capsuleRect().height(), button->sizeHint().height() + 16.0);
        button->click();
        QCOMPARE(performed.count(), 1);

        // Work wins over the prominent action, whose button goes.
        capsule.set(QStringLiteral("Analyse de la sélection…"), prominent, Work::running());
        QCOMPARE(capsule.form(), ScopeCapsule::Form::work);
        QVERIFY(button->isHidden());
        QCOMPARE(capsule.capsuleRect().height(), 40.0);
    }

    void scopeReading()
    {
        ScopeCapsule capsule;
        capsule.set(Wording::readingContent(0, 0), std::nullopt, Work::reading(0, 0));
        QCOMPARE(capsule.shownFraction(), 0.0);

        capsule.set(Wording::readingContent(3, 120), std::nullopt, Work::reading(3, 120));
        QTRY_COMPARE(capsule.shownFraction(), 0.025);
        const double width = capsule.capsuleRect().width();
        QCOMPARE(capsule.accessibleName(), QStringLiteral("Lecture du contenu, 3 sur 120"));
        // The width is that of "120 sur 120" and does not move while the count grows.
        QVERIFY(std::abs(width - (16 + 16 + 12 + std::ceil(ScopeCapsule::readingWidth(120)) + 16)) < 1e-9);
        capsule.set(Wording::readingContent(60, 120), std::nullopt, Work::reading(60, 120));
        QCOMPARE(capsule.capsuleRect().width(), width);
        // The bar glides to its new place.
        QVERIFY(capsule.shownFraction() < 0.5);
        QTRY_COMPARE(capsule.shownFraction(), 0.5);
    }

    void scopeCapsulePlacement()
    {
        Fixture f;
        f.model.setScope(QStringLiteral("Dossier Téléchargements"));
        const ScopeCapsule* capsule = f.view->scopeCapsule();
        const QRectF box = capsule->capsuleRect().translated(capsule->pos());
        QVERIFY(std::abs(box.center().x() - 264) <= 0.5);
        QCOMPARE(box.top(), 460.0);
        f.model.setWork(Work::reading(1, 4));
        const QRectF work = capsule->capsuleRect().translated(capsule->pos());
        QCOMPARE(work.top(), 460.0);
        QCOMPARE(work.bottom(), 500.0);

        // A text too long for the rosette's width is cut; the capsule and its button stay inside.
        const QString sentence = QStringLiteral("Choisis « Ranger avec Quorvane » dans le gestionnaire de "
                                                "fichiers, puis sélectionne encore bien d'autres fichiers");
        for (bool prominent : {false, true}) {
            f.model.setScope(sentence);
            f.model.setScopeAction(
                RosaceModel::ScopeAction{QStringLiteral("Choisir un dossier…"), prominent});
            const QRectF cut = capsule->capsuleRect().translated(capsule->pos());
            QVERIFY2(cut.left() >= 0 && cut.right() <= RosaceView::panelSize().width(), qPrintable(sentence));
            const QWidget* shown = nullptr;
            for (const QAbstractButton* candidate : capsule->findChildren<QAbstractButton*>())
                if (!candidate->isHidden())
                    shown = candidate;
            QVERIFY(shown);
            QVERIFY(cut.contains(QRectF(shown->geometry()).translated(capsule->pos())));
            QVERIFY(capsule->capsuleRect().contains(capsule->textRect()));
            QVERIFY(!capsule->textRect().intersects(QRectF(shown->geometry())));
        }
        QVERIFY(render(f.view).save(outputPath(QStringLiteral("rosette-long-scope.png"))));
    }

    // A folder whose name holds a line break, handed over alone: the capsule keeps to its one line
    // and shows the break there, where it drew the name's two lines in a line's height, cut at the
    // top and the bottom. A right-to-left override shows as a mark too, where it drew the end of the
    // name backwards.
    void scopeShowsMarksOnItsLine_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("shown");
        QTest::newRow("français") << QStringLiteral("Dossier ligne\nnouvelle, 1 élément")
                                  << QStringLiteral("Dossier ligne⏎nouvelle, 1 élément");
        QTest::newRow("english") << QStringLiteral("Folder ligne\r\nnouvelle, 1 item")
                                 << QStringLiteral("Folder ligne⏎nouvelle, 1 item");
        // A character that turns the text's direction shows as a mark, and the scope keeps its order.
        QTest::newRow("français, direction") << QStringLiteral("Dossier rtl\u202eexe.txt, 1 élément")
                                             << QStringLiteral("Dossier rtl⇄exe.txt, 1 élément");
        QTest::newRow("english, direction") << QStringLiteral("Folder rtl\u202eexe.txt, 1 item")
                                            << QStringLiteral("Folder rtl⇄exe.txt, 1 item");
    }
    void scopeShowsMarksOnItsLine()
    {
        QFETCH(QString, scope);
        QFETCH(QString, shown);
        Fixture f;
        f.model.setScope(scope);
        QTRY_VERIFY(settled(f.view));
        const ScopeCapsule* capsule = f.view->scopeCapsule();
        QCOMPARE(capsule->lines(), QStringList{shown});
        // One line's height, the line inside the capsule.
        QCOMPARE(capsule->capsuleRect().height(), ScopeCapsule::smallMinimumHeight);
        QVERIFY(capsule->capsuleRect().adjusted(1, 1, -1, -1).contains(capsule->textRect()));
        QVERIFY(render(f.view).save(outputPath(QStringLiteral("rosette-scope-line-break-%1.png")
                                                   .arg(QString::fromUtf8(QTest::currentDataTag())))));
    }

    // The rosette's own status sentences, in French and in English, are shown whole (on two lines
    // when one is too short), beside their button when they have one.
    void scopeSentencesAreWhole_data()
    {
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<QString>("action");
        QTest::newRow("unavailable, fr")
            << QStringLiteral("Choisis « Ranger avec Quorvane » dans le gestionnaire de fichiers")
            << QStringLiteral("Choisir un dossier…");
        QTest::newRow("unavailable, en")
            << QStringLiteral("Choose “Ranger avec Quorvane” in the file manager")
            << QStringLiteral("Choose a folder…");
        QTest::newRow("needs the option, fr")
            << QStringLiteral("Renommer demande l'option photos et sons de Quorvane AI")
            << QStringLiteral("Télécharger l'option (3,4 Go)");
        QTest::newRow("needs the option, en")
            << QStringLiteral("Renaming needs the Quorvane AI photos and sounds option")
            << QStringLiteral("Download the option (3.4 GB)");
        QTest::newRow("no selection, fr")
            << QStringLiteral("Sélectionne des fichiers dans le gestionnaire de fichiers") << QString();
        QTest::newRow("no selection, en") << QStringLiteral("Select files in the file manager") << QString();
    }

    void scopeSentencesAreWhole()
    {
        QFETCH(QString, sentence);
        QFETCH(QString, action);
        Fixture f;
        for (bool prominent : {false, true}) {
            f.model.setScope(sentence);
            f.model.setScopeAction(
                action.isEmpty() ? std::nullopt : std::optional(RosaceModel::ScopeAction{action, prominent}));
            const ScopeCapsule* capsule = f.view->scopeCapsule();
            QVERIFY2(capsule->lines().size() <= 2, qPrintable(capsule->lines().join(QLatin1Char('|'))));
            QCOMPARE(capsule->lines().join(QLatin1Char(' ')), sentence);
            const QRectF box = capsule->capsuleRect().translated(capsule->pos());
            QVERIFY(box.left() >= 0 && box.right() <= RosaceView::panelSize().width());
            QVERIFY(box.bottom() <= RosaceView::panelSize().height());
            // Every line lies inside the capsule, clear of its border, and beside the button.
            const QRectF text = capsule->textRect();
            QVERIFY2(capsule->capsuleRect().adjusted(1, 1, -1, -1).contains(text),
                     qPrintable(QStringLiteral("%1 lines in %2 px of height")
                                    .arg(capsule->lines().size())
                                    .arg(capsule->capsuleRect().height())));
            for (const QAbstractButton* button : capsule->findChildren<QAbstractButton*>())
                if (!button->isHidden()) {
                    QVERIFY(capsule->capsuleRect().contains(QRectF(button->geometry())));
                    QVERIFY(!text.intersects(QRectF(button->geometry())));
                }
        }
    }

    // ---- Sub-ring labels --------------------------------------------------------------------------

    // Each label the conversion choices can show is drawn whole and inside its sector, wherever the
    // ring opens (moved along the sector, or set smaller, where the sector is narrow), never past its
    // edge where the backdrop would swallow it. DejaVu Sans, which a desktop that names no family
    // draws in, is wider than the interface family: « Compresser » was cut there.
    void conversionLabelsAreWholeInTheirSectors_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QStringList>("labels");
        const QList<std::pair<const char*, QStringList>> families{
            {"images", {"JPG", "PNG", "HEIC", "PDF", "Compresser"}},
            {"documents", {"DOCX", "ODT", "RTF", "TXT", "HTML"}},
            {"PDF files", {"Images"}},
            {"videos", {"MP4", "MOV", "Compresser", "Son"}},
            {"spreadsheets", {"CSV"}},
        };
        for (const auto& [family, labels] : families)
            QTest::newRow(family) << quorvane::test::interfaceFamily << labels;
        const QString plain = QStringLiteral("DejaVu Sans");
        QTest::newRow("images, DejaVu Sans") << plain << families[0].second;
        QTest::newRow("videos, DejaVu Sans") << plain << families[3].second;
        QTest::newRow("images, English, DejaVu Sans")
            << plain << QStringList{"JPG", "PNG", "HEIC", "PDF", "Compress"};
        QTest::newRow("videos, English, DejaVu Sans")
            << plain << QStringList{"MP4", "MOV", "Compress", "Sound"};
    }
    void conversionLabelsAreWholeInTheirSectors()
    {
        QFETCH(QString, family);
        QFETCH(QStringList, labels);
        QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family + " is not installed"));
        const QFont before = QApplication::font();
        QFont font = before;
        font.setFamilies({family});
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        for (int count = 2; count <= 8; ++count)
            for (int parent = 0; parent < count; ++parent)
                for (int item = 0; item < labels.size(); ++item) {
                    SubRing ring(parent, conversionChoices(labels), QStringLiteral("Choisis un format"));
                    SubPetalView view(ring, item, count, {});
                    QVERIFY2(view.shownLabel() == labels[item],
                             qPrintable(QString("%1, parent %2 of %3: drawn as %4")
                                            .arg(labels[item])
                                            .arg(parent)
                                            .arg(count)
                                            .arg(view.shownLabel())));
                    const QPainterPath sector = view.sector();
                    const QRect box = sector.boundingRect().toAlignedRect().adjusted(-4, -4, 4, 4);
                    const auto drawn = [&] {
                        QImage image(box.size() * 2, QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(2);
                        image.fill(Tokens::background.color());
                        QPainter painter(&image);
                        view.render(&painter, QPoint(), QRegion(box), QWidget::DrawChildren);
                        return image;
                    };
                    const QImage labelled = drawn();
                    ring.petals[item].label.clear();
                    view.set(ring, item, count);
                    const QImage bare = drawn();
                    // Where the sector is deep enough that any 3×3 box around a pixel lies inside it:
                    // its outline drawn 2.5 px wide on each side, over 1.5·√2 and the half pixel
                    // the drawing may be off by. Only ink nearer the outline is measured exactly.
                    QImage deep(labelled.size(), QImage::Format_Grayscale8);
                    deep.fill(0);
                    {
                        QPainter painter(&deep);
                        painter.scale(2, 2);
                        painter.translate(-box.topLeft());
                        painter.fillPath(sector, Qt::white);
                        painter.strokePath(sector, QPen(Qt::black, 5));
                    }
                    // The label's ink: what differs from the same sector without a label.
                    int inked = 0;
                    for (int y = 0; y < labelled.height(); ++y) {
                        const auto* withLabel = reinterpret_cast<const QRgb*>(labelled.constScanLine(y));
                        const auto* without = reinterpret_cast<const QRgb*>(bare.constScanLine(y));
                        const uchar* inside = deep.constScanLine(y);
                        for (int x = 0; x < labelled.width(); ++x) {
                            if (withLabel[x] == without[x])
                                continue;
                            ++inked;
                            if (inside[x] == 255)
                                continue;
                            const QPointF at = QPointF(box.topLeft()) + QPointF(x + 0.5, y + 0.5) / 2;
                            QVERIFY2(sector.contains(QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3))),
                                     qPrintable(QString("%1, parent %2 of %3: ink at (%4, %5) on the edge")
                                                    .arg(labels[item])
                                                    .arg(parent)
                                                    .arg(count)
                                                    .arg(at.x())
                                                    .arg(at.y())));
                        }
                    }
                    QVERIFY2(inked > 20, qPrintable(labels[item] + " is not drawn"));
                }
    }

    // The mask is all the widget may paint on: a hole in it cuts the sector's outline. Made again for
    // the same outline, it must come out whole every time (painted on a one-bit pixmap, it lost a few
    // pixels of a row now and then).
    void sectorMasksCoverTheOutline()
    {
        const QStringList labels{"A", "B", "C", "D", "E"};
        for (int count = 2; count <= 8; ++count)
            for (int parent = 0; parent < count; ++parent)
                for (int item = 0; item < labels.size(); ++item) {
                    const SubRing ring(parent, conversionChoices(labels),
                                       QStringLiteral("Choisis un format"));
                    const QPainterPath sector = SubPetalView(ring, item, count, {}).sector();
                    // The pixels a 2 px edge covers, drawn without smoothing.
                    const QRect box = sector.boundingRect().toAlignedRect().adjusted(-3, -3, 3, 3);
                    QImage edge(box.size(), QImage::Format_ARGB32_Premultiplied);
                    edge.fill(Qt::transparent);
                    {
                        QPainter painter(&edge);
                        painter.translate(-box.topLeft());
                        painter.setPen(QPen(Qt::black, 2));
                        painter.drawPath(sector);
                    }
                    const QRegion drawn =
                        QRegion(QBitmap::fromImage(edge.createAlphaMask(Qt::ThresholdAlphaDither)))
                            .translated(box.topLeft());
                    // Made again and again: the holes came now and then, not every time.
                    for (int pass = 0; pass < 10; ++pass) {
                        const QRect hole = drawn.subtracted(sectorMask(sector)).boundingRect();
                        QVERIFY2(hole.isEmpty(),
                                 qPrintable(QString("parent %1 of %2, choice %3: hole at (%4, %5)")
                                                .arg(parent)
                                                .arg(count)
                                                .arg(item + 1)
                                                .arg(hole.x())
                                                .arg(hole.y())));
                    }
                }
    }

    // ---- Pictures -------------------------------------------------------------------------------

    void pictures_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        m_appearance.setScheme(scheme);
        const QString suffix = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");

        // The built-in layout, every petal enabled, the pointer on the second.
        {
            Fixture f;
            f.model.setScope(QStringLiteral("3 éléments"));
            f.model.setHighlighted(1);
            f.model.setHovered(1);
            QTRY_VERIFY(settled(f.view));
            QVERIFY(render(f.view).save(outputPath(QStringLiteral("rosette-default-%1.png").arg(suffix))));
        }
        // The conversion ring open around its petal, a choice under the pointer.
        {
            QList<RosacePetal> petals = defaultPetals();
            petals.insert(2, actionPetal(PetalAction::extensions, true));
            Fixture f(petals);
            f.model.setGroupPetal(2);
            f.model.setScope(QStringLiteral("2 images"));
            f.model.openGroup();
            f.model.modifySubRing([](SubRing& r) {
                r.petals[3].isEnabled = false;
                r.hovered = 1;
                r.highlighted = 1;
            });
            QTRY_VERIFY(settled(f.view));
            QVERIFY(render(f.view).save(outputPath(QStringLiteral("rosette-subring-%1.png").arg(suffix))));
        }
        // The video choices opened on the right, where the sub-ring's sectors are narrowest.
        {
            QList<RosacePetal> petals = defaultPetals();
            petals.insert(2, actionPetal(PetalAction::extensions, true));
            petals.append(actionPetal(PetalAction::bySubject, false));
            Fixture f(petals);
            f.model.setSubRing(SubRing(2, conversionChoices({"MP4", "MOV", "Compresser", "Son"}),
                                       QStringLiteral("Choisis un format")));
            f.model.modifySubRing([](SubRing& r) { r.highlighted = 2; });
            QTRY_VERIFY(settled(f.view));
            QVERIFY(
                render(f.view).save(outputPath(QStringLiteral("rosette-subring-videos-%1.png").arg(suffix))));
        }
        // Greyed petals, colours and an emoji, the pointer on a greyed one, and a reading under way.
        {
            QList<RosacePetal> petals = defaultPetals();
            petals[1].isEnabled = false;
            petals[4].isEnabled = false;
            petals[4].unavailableReason = QStringLiteral("Aucun doublon");
            petals[0].color = PetalColor::blue;
            petals[2].color = PetalColor::orange;
            petals[5].emoji = QStringLiteral("🧹");
            petals[5].color = PetalColor::green;
            Fixture f(petals);
            f.model.setHovered(4);
            f.model.setWork(Work::reading(3, 120));
            QTRY_VERIFY(settled(f.view));
            QVERIFY(
                render(f.view).save(outputPath(QStringLiteral("rosette-greyed-working-%1.png").arg(suffix))));
        }
        // A coloured petal highlighted, an analysis running, and the capsule forms side by side.
        {
            QList<RosacePetal> petals = defaultPetals();
            petals[0].color = PetalColor::violet;
            Fixture f(petals);
            f.model.setHighlighted(0);
            f.model.setWork(Work::running());
            QTRY_VERIFY(settled(f.view));
            QVERIFY(render(f.view).save(outputPath(QStringLiteral("rosette-running-%1.png").arg(suffix))));
        }
        {
            QWidget sheet;
            sheet.resize(420, 200);
            int y = 10;
            const RosaceModel::ScopeAction settings{QStringLiteral("Ouvrir Paramètres"), true};
            const RosaceModel::ScopeAction retry{QStringLiteral("Réessayer"), false};
            const std::tuple<QString, std::optional<RosaceModel::ScopeAction>, std::optional<Work>> rows[] = {
                {QStringLiteral("12 éléments"), std::nullopt, std::nullopt},
                {QStringLiteral("Dossier introuvable"), retry, std::nullopt},
                {QStringLiteral("Accès refusé"), settings, std::nullopt},
                {Wording::readingContent(0, 7), std::nullopt, Work::reading(0, 7)},
            };
            for (const auto& [text, action, work] : rows) {
                auto* capsule = new ScopeCapsule(&sheet);
                capsule->set(text, action, work);
                capsule->move(10, y);
                y += capsule->height();
            }
            sheet.resize(420, y + 10);
            QVERIFY(
                render(&sheet).save(outputPath(QStringLiteral("rosette-scope-capsules-%1.png").arg(suffix))));
        }
    }
};

QTEST_MAIN(RosetteViewTest)
#include "tst_rosette_view.moc"
