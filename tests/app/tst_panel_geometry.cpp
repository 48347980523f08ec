/*
 * Checks, without opening a window, the arithmetic that sizes and places panels and the mapping
 * from a key press to an edit action. Each test slot is paired with a slot of the same name ending
 * in _data: Qt Test calls that one first to fill a table, then runs the test once per row. The
 * tests share no state, so a row passes or fails on its own values. Screen areas are plain
 * rectangles handed in as arguments, which lets the rows describe second screens, or none, on any
 * machine.
 */
#include "app/EditAction.h"
#include "app/PanelGeometry.h"

#include <QtTest>

using namespace quorvane;

// QTest keeps table cells by their metatype, so the optional types used as columns are declared
// here for addColumn and QFETCH.
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(std::optional<quorvane::EditAction>)

class TestPanelGeometry : public QObject
{
    Q_OBJECT
private slots:
    void fitted_data()
    {
        // The cells of a row must be streamed in the order the columns are added, with exactly
        // these types: QTest checks both at run time, not at compile time.
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QSize>("content");
        QTest::addColumn<std::optional<QRect>>("available");
        QTest::addColumn<QRect>("expected");
        const QRect laptop(0, 32, 1920, 1048); // a top bar of 32 px
        // There is room below: 200 + 500 = 700, above the area's lower limit of 32 + 1048 = 1080,
        // so only the height changes.
        QTest::newRow("grows downwards from its top edge")
            << QRect(600, 200, 640, 300) << QSize(640, 500) << std::optional(laptop)
            << QRect(600, 200, 640, 500);
        // The width follows the content too, and the left edge stays at 600: this fit does not
        // recentre, unlike refittedWidth.
        QTest::newRow("shrinks keeping its top edge") << QRect(600, 200, 640, 500) << QSize(600, 120)
                                                      << std::optional(laptop) << QRect(600, 200, 600, 120);
        // 900 + 400 = 1300 passes 1080, so the top becomes 1080 - 400 = 680.
        QTest::newRow("bottom below the area moves up to its bottom")
            << QRect(600, 900, 640, 100) << QSize(640, 400) << std::optional(laptop)
            << QRect(600, 680, 640, 400);
        QTest::newRow("taller than the area: the area's height, top at the top of the area")
            << QRect(600, 500, 640, 100) << QSize(640, 1200) << std::optional(laptop)
            << QRect(600, 32, 640, 1048);
        // A 1366×768 laptop with a top bar and a bottom panel.
        const QRect small(0, 32, 1366, 696);
        // The area ends at 32 + 696 = 728; 206 + 600 = 806 passes it, so the top becomes 728 - 600
        // = 128.
        QTest::newRow("small laptop: grown past the bottom, moved up")
            << QRect(363, 206, 640, 300) << QSize(640, 600) << std::optional(small)
            << QRect(363, 128, 640, 600);
        QTest::newRow("small laptop: taller than the area")
            << QRect(363, 206, 640, 300) << QSize(640, 800) << std::optional(small)
            << QRect(363, 32, 640, 696);
        // Only the vertical position is clamped: the top goes to 1080 - 200 = 880, while x stays
        // at -900 although the whole panel lies left of the area.
        QTest::newRow("dragged off screen: x stays") << QRect(-900, 1000, 640, 100) << QSize(640, 200)
                                                     << std::optional(laptop) << QRect(-900, 880, 640, 200);
        QTest::newRow("no screen: nothing clamped") << QRect(10, 5000, 300, 10) << QSize(300, 400)
                                                    << std::optional<QRect>() << QRect(10, 5000, 300, 400);
        // A second screen to the left of the first, at a scale factor of 2: 2880 × 1800 device
        // pixels are 1440 × 900 logical ones, and geometry is logical.
        const QRect leftHiDpi(-1440, 0, 1440, 900);
        // The limit is the given area's own, 900 here: 700 + 300 = 1000 passes it, so the top
        // becomes 600 and the negative x is kept.
        QTest::newRow("second screen at scale 2") << QRect(-1000, 700, 500, 100) << QSize(500, 300)
                                                  << std::optional(leftHiDpi) << QRect(-1000, 600, 500, 300);
        // This area starts at y = 1080 and ends at 2160, so the limit must count its top as well
        // as its height: 2160 - 200 = 1960.
        QTest::newRow("second screen below the first")
            << QRect(100, 2000, 400, 50) << QSize(400, 200) << std::optional(QRect(0, 1080, 1920, 1080))
            << QRect(100, 1960, 400, 200);
    }
    void fitted()
    {
        QFETCH(QRect, frame);
        QFETCH(QSize, content);
        QFETCH(std::optional<QRect>, available);
        QFETCH(QRect, expected);
        QCOMPARE(PanelGeometry::fittedToContent(frame, content, available), expected);
    }

    void refittedWidth_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("expected");
        // Half the difference in width goes to each side: 800 + (320 - 420) / 2 = 750.
        QTest::newRow("wider, same centre") << QRect(800, 1000, 320, 80) << 420 << QRect(750, 1000, 420, 80);
        QTest::newRow("narrower, same centre")
            << QRect(800, 1000, 320, 80) << 220 << QRect(850, 1000, 220, 80);
        // (100 - 51) / 2 is 24.5 and the expected x is 25; plain integer division would give 24
        // and fail the row.
        QTest::newRow("odd width rounds the half") << QRect(0, 0, 100, 40) << 51 << QRect(25, 0, 51, 40);
        QTest::newRow("second screen on the left")
            << QRect(-1000, 800, 300, 60) << 400 << QRect(-1050, 800, 400, 60);
    }
    void refittedWidth()
    {
        QFETCH(QRect, frame);
        QFETCH(int, width);
        QFETCH(QRect, expected);
        const QRect refitted = PanelGeometry::refittedWidth(frame, width);
        QCOMPARE(refitted, expected);
        // Also holds the row itself to the rule that a new width leaves the bottom edge where it
        // was.
        QCOMPARE(refitted.bottom(), frame.bottom());
    }

    void centred_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("expected");
        // The area's origin counts: y is 32 + (1048 - 400) / 2 = 356, not 324.
        QTest::newRow("below a top bar") << QSize(600, 400) << QRect(0, 32, 1920, 1048) << QPoint(660, 356);
        QTest::newRow("odd leftovers round") << QSize(101, 51) << QRect(0, 0, 200, 100) << QPoint(50, 25);
        QTest::newRow("second screen on the left")
            << QSize(400, 300) << QRect(-1280, 0, 1280, 1024) << QPoint(-840, 362);
        // Centring does not clamp: (600 - 900) / 2 = -150 puts the top above the area, where
        // fittedToContent would cut the height instead.
        QTest::newRow("taller than the area")
            << QSize(300, 900) << QRect(0, 0, 800, 600) << QPoint(250, -150);
    }
    void centred()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, available);
        QFETCH(QPoint, expected);
        QCOMPARE(PanelGeometry::centred(size, available), expected);
    }

    void editActions_data()
    {
        // Keys are stored as int, hence the int(...) casts in the rows: a cell of type Qt::Key
        // would not match the column.
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<std::optional<EditAction>>("expected");
        const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
        const auto ctrlShift = Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+A") << int(Qt::Key_A) << ctrl << std::optional(EditAction::selectAll);
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << std::optional(EditAction::copy);
        QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << std::optional(EditAction::paste);
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << std::optional(EditAction::cut);
        QTest::newRow("Ctrl+Z") << int(Qt::Key_Z) << ctrl << std::optional(EditAction::undo);
        // Shift gives an action with Z; the next row shows that it is not simply ignored, as
        // Ctrl+Shift+C gives none.
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::Key_Z) << ctrlShift << std::optional(EditAction::redo);
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << ctrlShift << std::optional<EditAction>();
        // From here to the keypad row, one extra modifier beside Ctrl is enough for no action, so
        // testing only that Ctrl is held would fail these rows.
        QTest::newRow("Ctrl+Alt+C") << int(Qt::Key_C)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier)
                                    << std::optional<EditAction>();
        QTest::newRow("Ctrl+Meta+C") << int(Qt::Key_C)
                                     << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::MetaModifier)
                                     << std::optional<EditAction>();
        QTest::newRow("Ctrl+AltGr+C")
            << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::GroupSwitchModifier)
            << std::optional<EditAction>();
        QTest::newRow("keypad") << int(Qt::Key_C)
                                << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)
                                << std::optional<EditAction>();
        QTest::newRow("C alone") << int(Qt::Key_C) << Qt::KeyboardModifiers() << std::optional<EditAction>();
        // Redo is reached by Ctrl+Shift+Z alone in this table; Ctrl+Y must give an empty optional.
        QTest::newRow("Ctrl+Y") << int(Qt::Key_Y) << ctrl << std::optional<EditAction>();
    }
    void editActions()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(std::optional<EditAction>, expected);
        QCOMPARE(editActionFor(key, modifiers), expected);
    }
};

// No application object is created, so code called from these tests cannot rely on one, for
// instance to ask for the screens. The .moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_APPLESS_MAIN(TestPanelGeometry)
#include "tst_panel_geometry.moc"
