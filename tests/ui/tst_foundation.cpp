#include "FakeAppearance.h"
#include "TempTree.h"
#include "ViewRendering.h"
#include "ui/foundation/AccessibilityHidden.h"
#include "ui/foundation/CapsuleButton.h"
#include "ui/foundation/CheckboxMark.h"
#include "ui/foundation/CustomEasing.h"
#include "ui/foundation/ElidedLabel.h"
#include "ui/foundation/GlassSurface.h"
#include "ui/foundation/KeyCap.h"
#include "ui/foundation/KeyHint.h"
#include "ui/foundation/KeyPosition.h"
#include "ui/foundation/ListMarks.h"
#include "ui/foundation/OneLine.h"
#include "ui/foundation/PopupPlacement.h"
#include "ui/foundation/ProgressBar.h"
#include "ui/foundation/Shadow.h"
#include "ui/foundation/Symbols.h"
#include "ui/foundation/Tokens.h"
#include "ui/foundation/WindowDragArea.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>

using namespace quorvane;
using platform::ColorScheme;
using Settings = platform::Appearance::Settings;
using quorvane::test::FakeAppearance;

namespace {

struct TokenRow
{
    const char* name;
    ColorToken token;
    std::uint32_t dark;
    double darkAlpha;
    std::uint32_t light;
    double lightAlpha;
};

// The palette as designed: dark value and alpha, light value and alpha.
const TokenRow kPalette[] = {
    {"accent", Tokens::accent, 0x35C2CE, 1, 0x0B808A, 1},
    {"accentContrast", Tokens::accentContrast, 0x4FCBD6, 1, 0x0A7480, 1},
    {"accentPressed", Tokens::accentPressed, 0x2BB3BF, 1, 0x096873, 1},
    {"fixedLight", Tokens::fixedLight, 0xF4F7F5, 1, 0xF4F7F5, 1},
    {"background", Tokens::background, 0x0E1415, 1, 0xD8E5E4, 1},
    {"danger", Tokens::danger, 0xF4877C, 1, 0xB3261E, 1},
    {"borderHairline", Tokens::borderHairline, 0xE7EFEE, 0.16, 0x0B0B0C, 0.14},
    {"borderSelected", Tokens::borderSelected, 0x6BD3DC, 1, 0x0B808A, 1},
    {"glassEdge", Tokens::glassEdge, 0xFFFFFF, 0.14, 0xFFFFFF, 0.9},
    {"borderStrong", Tokens::borderStrong, 0xA1B1B0, 1, 0x425150, 1},
    {"error", Tokens::error, 0xF4877C, 1, 0xB3261E, 1},
    {"iconAccent", Tokens::iconAccent, 0x6BD3DC, 1, 0x076C76, 1},
    {"iconDanger", Tokens::iconDanger, 0xF4877C, 1, 0xB3261E, 1},
    {"fillMuted", Tokens::fillMuted, 0xA1B1B0, 0.3, 0x425150, 0.3},
    {"iconOnAccent", Tokens::iconOnAccent, 0x04181A, 1, 0xFFFFFF, 1},
    {"iconPrimary", Tokens::iconPrimary, 0xE7EFEE, 1, 0x0B0B0C, 1},
    {"iconSecondary", Tokens::iconSecondary, 0xA1B1B0, 1, 0x425150, 1},
    {"iconSuccess", Tokens::iconSuccess, 0x6FCB9C, 1, 0x1F6F4A, 1},
    {"iconWarning", Tokens::iconWarning, 0xE6B655, 1, 0x855800, 1},
    {"artShape", Tokens::artShape, 0xAFC1B7, 1, 0x0B0B0C, 1},
    {"artShapeHighlight", Tokens::artShapeHighlight, 0xDDE6E1, 1, 0x2E3236, 1},
    {"petalBlueHighlight", Tokens::petalBlueHighlight, 0x3C7FDD, 1, 0x2B73DA, 1},
    {"petalBlueForeground", Tokens::petalBlueForeground, 0x6C9EE5, 1, 0x2161BA, 1},
    {"petalBlueTint", Tokens::petalBlueTint, 0x3C7FDD, 0.16, 0x2B73DA, 0.16},
    {"petalGreenHighlight", Tokens::petalGreenHighlight, 0x2A924D, 1, 0x278647, 1},
    {"petalGreenForeground", Tokens::petalGreenForeground, 0x34B25E, 1, 0x21733C, 1},
    {"petalGreenTint", Tokens::petalGreenTint, 0x2A924D, 0.16, 0x278647, 0.16},
    {"petalOrangeHighlight", Tokens::petalOrangeHighlight, 0xC56816, 1, 0xB35E14, 1},
    {"petalOrangeForeground", Tokens::petalOrangeForeground, 0xE78127, 1, 0x975011, 1},
    {"petalOrangeTint", Tokens::petalOrangeTint, 0xC56816, 0.16, 0xB35E14, 0.16},
    {"petalPinkHighlight", Tokens::petalPinkHighlight, 0xD24B93, 1, 0xCE3B89, 1},
    {"petalPinkForeground", Tokens::petalPinkForeground, 0xDD78AE, 1, 0xAF2C72, 1},
    {"petalPinkTint", Tokens::petalPinkTint, 0xD24B93, 0.16, 0xCE3B89, 0.16},
    {"petalRedHighlight", Tokens::petalRedHighlight, 0xD85246, 1, 0xD44235, 1},
    {"petalRedForeground", Tokens::petalRedForeground, 0xE27D74, 1, 0xB53226, 1},
    {"petalRedTint", Tokens::petalRedTint, 0xD85246, 0.16, 0xD44235, 0.16},
    {"petalVioletHighlight", Tokens::petalVioletHighlight, 0x936DD5, 1, 0x875DD0, 1},
    {"petalVioletForeground", Tokens::petalVioletForeground, 0xAD90DF, 1, 0x7645C9, 1},
    {"petalVioletTint", Tokens::petalVioletTint, 0x936DD5, 0.16, 0x875DD0, 0.16},
    {"petalYellowHighlight", Tokens::petalYellowHighlight, 0xA07A08, 1, 0x916F08, 1},
    {"petalYellowForeground", Tokens::petalYellowForeground, 0xC7980A, 1, 0x7E6007, 1},
    {"petalYellowTint", Tokens::petalYellowTint, 0xA07A08, 0.16, 0x916F08, 0.16},
    {"shadowStrong", Tokens::shadowStrong, 0x000000, 0.4, 0x000000, 0.12},
    {"shadowSoft", Tokens::shadowSoft, 0x000000, 0.3, 0x000000, 0.08},
    {"shadowFloating", Tokens::shadowFloating, 0x000000, 0.45, 0x000000, 0.16},
    {"surface", Tokens::surface, 0x171E1F, 1, 0xF8FBFA, 1},
    {"surfaceTranslucent", Tokens::surfaceTranslucent, 0xFFFFFF, 0.09, 0xFFFFFF, 0.78},
    {"surfaceSolid", Tokens::surfaceSolid, 0x1C2425, 1, 0xF3F8F7, 1},
    {"surfaceRaised", Tokens::surfaceRaised, 0x212A2B, 1, 0xECF3F2, 1},
    {"scrim", Tokens::scrim, 0x000000, 0.5, 0xFFFFFF, 0.7},
    {"accentTint", Tokens::accentTint, 0x35C2CE, 0.18, 0x0B808A, 0.14},
    {"textAccent", Tokens::textAccent, 0x6BD3DC, 1, 0x076C76, 1},
    {"textDanger", Tokens::textDanger, 0xF4877C, 1, 0xB3261E, 1},
    {"textOnAccent", Tokens::textOnAccent, 0x04181A, 1, 0xFFFFFF, 1},
    {"textInverse", Tokens::textInverse, 0x0E1415, 1, 0xFFFFFF, 1},
    {"textPrimary", Tokens::textPrimary, 0xE7EFEE, 1, 0x0B0B0C, 1},
    {"textSecondary", Tokens::textSecondary, 0xA1B1B0, 1, 0x425150, 1},
    {"textSuccess", Tokens::textSuccess, 0x6FCB9C, 1, 0x1F6F4A, 1},
    {"textWarning", Tokens::textWarning, 0xE6B655, 1, 0x855800, 1},
};

Settings appearance(ColorScheme scheme, bool increasedContrast = false)
{
    Settings settings;
    settings.colorScheme = scheme;
    settings.increasedContrast = increasedContrast;
    return settings;
}

bool sameColor(const QColor& color, std::uint32_t rgb, double alpha)
{
    return color.red() == int((rgb >> 16) & 0xFF) && color.green() == int((rgb >> 8) & 0xFF) &&
           color.blue() == int(rgb & 0xFF) && std::abs(color.alphaF() - alpha) < 0.002;
}

QString describe(const QColor& color)
{
    return QStringLiteral("%1 alpha %2").arg(color.name()).arg(color.alphaF());
}

// The value of a cubic Bézier easing through (0,0) and (1,1) at progress x, solved independently of
// Qt: bisection on the curve's parameter.
double bezierAt(double x1, double y1, double x2, double y2, double x)
{
    const auto coordinate = [](double a, double b, double t) {
        const double u = 1 - t;
        return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (coordinate(x1, x2, mid) < x ? lo : hi) = mid;
    }
    return coordinate(y1, y2, (lo + hi) / 2);
}

// Renders a widget at twice its size into an image (easier to look at than 1x grabs).
QImage render(QWidget* widget, qreal ratio = 2)
{
    QImage image(widget->size() * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

QString outputPath(const QString& name)
{
    return QDir(test::testOutputFolder()).filePath(name);
}

// A page in the surface colour of the appearance, for the control sheets.
class Page : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Tokens::surface.color());
    }
};

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Tokens::textSecondary.color());
    label->setPalette(palette);
    label->setFont(Tokens::font(11));
    return label;
}

} // namespace

class FoundationTest : public QObject
{
    Q_OBJECT

    FakeAppearance m_appearance;

    void setScheme(ColorScheme scheme) { m_appearance.set(appearance(scheme)); }

private slots:
    void initTestCase()
    {
        platform::Appearance::install(&m_appearance);
        QVERIFY2(test::useInterfaceFont(), "the interface family is not installed (fonts-inter)");
    }
    void cleanupTestCase() { platform::Appearance::install(nullptr); }
    void init() { m_appearance.set(Settings{}); }

    // ---- Fonts ----------------------------------------------------------------------------------

    // Each weight the views ask for is drawn as such: medium heavier than regular, semibold heavier
    // still, not one face standing in for the others.
    void textWeightsAreDrawn()
    {
        const QList<std::pair<QFont::Weight, QString>> weights{{QFont::Normal, QStringLiteral("regular")},
                                                               {QFont::Medium, QStringLiteral("medium")},
                                                               {QFont::DemiBold, QStringLiteral("semibold")},
                                                               {QFont::Bold, QStringLiteral("bold")}};
        const QString sample = QStringLiteral("Rangement en cours, 12 sur 40");
        QImage sheet(2 * 260, 2 * 24 * int(weights.size()), QImage::Format_ARGB32_Premultiplied);
        sheet.setDevicePixelRatio(2);
        sheet.fill(Qt::white);
        QPainter painter(&sheet);
        painter.setPen(Qt::black);
        QList<qint64> inks;
        for (int i = 0; i < weights.size(); ++i) {
            const QFont font = Tokens::font(13, weights[i].first);
            QCOMPARE(QFontInfo(font).weight(), int(weights[i].first));
            painter.setFont(font);
            painter.drawText(QRectF(8, 24 * i, 252, 24), Qt::AlignVCenter | Qt::AlignLeft, sample);
            // The ink of the line: how dark its pixels are, summed.
            qint64 ink = 0;
            for (int y = 2 * 24 * i; y < 2 * 24 * (i + 1); ++y)
                for (int x = 0; x < sheet.width(); ++x)
                    ink += 255 - qGray(sheet.pixel(x, y));
            inks.append(ink);
        }
        painter.end();
        QVERIFY(sheet.save(outputPath(QStringLiteral("ui_foundation_text_weights.png"))));
        for (int i = 1; i < inks.size(); ++i)
            QVERIFY2(inks[i] > inks[i - 1] * 1.05, qPrintable(weights[i].second));
    }

    // ---- Names on one line -----------------------------------------------------------------------

    // A name shown on one line keeps its line breaks and other control characters on that line, as
    // marks, and the lists' one-line text draws them so (a name holding a line feed was drawn with a
    // space there, or, where the text was not drawn as a single line, on two lines cut at the top
    // and the bottom).
    void namesOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line feed") << QStringLiteral("ligne\nnouvelle") << QStringLiteral("ligne⏎nouvelle");
        QTest::newRow("CR LF, CR, vertical tab")
            << QStringLiteral("a\r\nb\rc\vd") << QStringLiteral("a⏎b⏎c⏎d");
        QTest::newRow("line and paragraph separators")
            << QStringLiteral("a\u2028b\u2029c\u0085d") << QStringLiteral("a⏎b⏎c⏎d");
        QTest::newRow("tab and other controls")
            << QStringLiteral("a\tb\u0001c\u007fd") << QStringLiteral("a⇥b�c�d");
        QTest::newRow("two breaks in a row") << QStringLiteral("fin\n\n") << QStringLiteral("fin⏎⏎");
        // A program that passed for a text file: "rtl\u202etxt.exe" was drawn « rtlexe.txt ».
        QTest::newRow("right-to-left override")
            << QStringLiteral("rtl\u202etxt.exe") << QStringLiteral("rtl⇄txt.exe");
        QTest::newRow("embeddings, isolates, their ends and the marks")
            << QStringLiteral(
                   "a\u202ab\u202bc\u202cd\u202de\u2066f\u2067g\u2068h\u2069i\u200ej\u200fk\u061cl")
            << QStringLiteral("a⇄b⇄c⇄d⇄e⇄f⇄g⇄h⇄i⇄j⇄k⇄l");
        // Joiners build the emoji they are part of: they stay.
        QTest::newRow("plain name") << QStringLiteral("Été 2024 🌊 👩\u200d💻 (copie).jpg")
                                    << QStringLiteral("Été 2024 🌊 👩\u200d💻 (copie).jpg");
    }
    void namesOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(OneLine::of(text), shown);
        const auto drawn = [](const QString& line) {
            QImage image(240, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            ListMarks::text(painter, QRectF(4, 0, 232, 24), line, Tokens::font(13), Qt::black,
                            Qt::ElideMiddle);
            return image;
        };
        QVERIFY(drawn(text) == drawn(shown));
        // The labels that elide a name or a path (an action's title, its destination folder) show it
        // the same way, elided or not, and so does their tooltip.
        ElidedLabel label(Qt::ElideLeft);
        label.setFullText(text);
        label.resize(label.sizeHint());
        label.show();
        QCOMPARE(label.text(), shown);
        label.resize(label.minimumSizeHint());
        QVERIFY(label.text().startsWith(QStringLiteral("…")));
        QVERIFY2(shown.endsWith(label.text().mid(1)), qPrintable(label.text()));
        QCOMPARE(label.toolTip(), shown);
    }

    // A name that begins with letters written from right to left is laid out from left to right all
    // the same, its parts in the order they are written: « א.txt.ב.exe » was drawn « exe.ב.txt.א »,
    // the letters after its last dot at the far left and « txt » at the end.
    void namesKeepTheirOrder()
    {
        const auto drawn = [](const QString& name) {
            QImage image(400, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            ListMarks::text(painter, QRectF(4, 0, 392, 24), name, Tokens::font(13), Qt::black);
            return image;
        };
        // The two names differ in their last letter: where it is drawn tells where the line ends.
        const QImage exe = drawn(QStringLiteral("א.txt.ב.exe"));
        const QImage exf = drawn(QStringLiteral("א.txt.ב.exf"));
        const auto inked = [&exe](int x) {
            for (int y = 0; y < exe.height(); ++y)
                if (exe.pixel(x, y) != qRgb(255, 255, 255))
                    return true;
            return false;
        };
        const auto differs = [&](int x) {
            for (int y = 0; y < exe.height(); ++y)
                if (exe.pixel(x, y) != exf.pixel(x, y))
                    return true;
            return false;
        };
        int left = 0;
        while (left < exe.width() && !inked(left))
            ++left;
        int right = exe.width() - 1;
        while (right > left && !inked(right))
            --right;
        int firstDifference = 0;
        while (firstDifference < exe.width() && !differs(firstDifference))
            ++firstDifference;
        QVERIFY(right > left);
        QVERIFY2(
            firstDifference >= left + 0.75 * (right - left),
            qPrintable(
                QStringLiteral("ink %1 to %2, last letter at %3").arg(left).arg(right).arg(firstDifference)));
    }

    // ---- Key positions --------------------------------------------------------------------------

    void keyPositions_data()
    {
        QTest::addColumn<uint>("keycode");
        QTest::addColumn<std::optional<int>>("usKey");
        QTest::newRow("escape") << 9u << std::optional<int>();
        QTest::newRow("1") << 10u << std::optional<int>(Qt::Key_1);
        QTest::newRow("8") << 17u << std::optional<int>(Qt::Key_8);
        QTest::newRow("0") << 19u << std::optional<int>(Qt::Key_0);
        QTest::newRow("minus") << 20u << std::optional<int>();
        QTest::newRow("Q") << 24u << std::optional<int>(Qt::Key_Q);
        QTest::newRow("Y") << 29u << std::optional<int>(Qt::Key_Y);
        QTest::newRow("P") << 33u << std::optional<int>(Qt::Key_P);
        QTest::newRow("A") << 38u << std::optional<int>(Qt::Key_A);
        QTest::newRow("L") << 46u << std::optional<int>(Qt::Key_L);
        QTest::newRow("semicolon") << 47u << std::optional<int>();
        QTest::newRow("Z") << 52u << std::optional<int>(Qt::Key_Z);
        QTest::newRow("M") << 58u << std::optional<int>(Qt::Key_M);
        QTest::newRow("comma") << 59u << std::optional<int>();
        QTest::newRow("none") << 0u << std::optional<int>();
    }
    void keyPositions()
    {
        QFETCH(uint, keycode);
        QFETCH(std::optional<int>, usKey);
        QCOMPARE(KeyPosition::usKeyAt(keycode), usKey);
    }

    // ---- Colour tokens    // ---- Colour tokens
    // --------------------------------------------------------------------------

    // Every token resolves to its dark pair in dark schemes and to its light pair otherwise; plain
    // tokens ignore the contrast setting.
    void palette_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kPalette)); ++i)
            QTest::newRow(kPalette[i].name) << i;
    }
    void palette()
    {
        QFETCH(int, index);
        const TokenRow& row = kPalette[index];
        QVERIFY(!row.token.followsContrast());
        for (bool contrast : {false, true}) {
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::highContrastLight}) {
                const QColor color = row.token.resolved(appearance(scheme, contrast));
                QVERIFY2(sameColor(color, row.light, row.lightAlpha), qPrintable(describe(color)));
            }
            for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::highContrastDark}) {
                const QColor color = row.token.resolved(appearance(scheme, contrast));
                QVERIFY2(sameColor(color, row.dark, row.darkAlpha), qPrintable(describe(color)));
            }
        }
    }

    void paletteIsComplete()
    {
        // 59 plain tokens and the border.
        QCOMPARE(int(std::size(kPalette)), 59);
        QVERIFY(Tokens::border.followsContrast());
        // The designed example: the accent in a light window.
        const QColor accent = Tokens::accent.resolved(appearance(ColorScheme::light));
        QCOMPARE(accent.redF(), 11 / 255.0f);
        QCOMPARE(accent.greenF(), 128 / 255.0f);
        QCOMPARE(accent.blueF(), 138 / 255.0f);
        QCOMPARE(accent.alphaF(), 1.0f);
    }

    void border_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("increaseContrast");
        QTest::addColumn<uint>("rgb");
        QTest::addColumn<double>("alpha");
        QTest::newRow("light") << int(ColorScheme::light) << false << 0x0B0B0Cu << 0.14;
        QTest::newRow("dark") << int(ColorScheme::dark) << false << 0xE7EFEEu << 0.16;
        QTest::newRow("light, more contrast") << int(ColorScheme::light) << true << 0x425150u << 1.0;
        QTest::newRow("dark, more contrast") << int(ColorScheme::dark) << true << 0xA1B1B0u << 1.0;
        QTest::newRow("high-contrast light theme")
            << int(ColorScheme::highContrastLight) << false << 0x425150u << 1.0;
        QTest::newRow("high-contrast dark theme")
            << int(ColorScheme::highContrastDark) << false << 0xA1B1B0u << 1.0;
    }
    void border()
    {
        QFETCH(int, scheme);
        QFETCH(bool, increaseContrast);
        QFETCH(uint, rgb);
        QFETCH(double, alpha);
        const QColor color = Tokens::border.resolved(appearance(ColorScheme(scheme), increaseContrast));
        QVERIFY2(sameColor(color, rgb, alpha), qPrintable(describe(color)));
    }

    void resolvingRules()
    {
        // No appearance to match takes the light pair.
        QVERIFY(sameColor(Tokens::resolvedColor(std::nullopt, 0x35C2CE, 1, 0x0B808A, 0.5), 0x0B808A, 0.5));
        QVERIFY(
            sameColor(Tokens::resolvedColor(ColorScheme::dark, 0x35C2CE, 0.25, 0x0B808A, 1), 0x35C2CE, 0.25));
        QVERIFY(Tokens::isHighContrast(std::nullopt, true));
        QVERIFY(!Tokens::isHighContrast(std::nullopt, false));
        QVERIFY(!Tokens::isHighContrast(ColorScheme::dark, false));
        QVERIFY(Tokens::isHighContrast(ColorScheme::highContrastLight, false));
        QVERIFY(Tokens::isHighContrast(ColorScheme::light, true));
        // Tokens sharing values stay distinct names of equal values.
        QCOMPARE(Tokens::fixedLight.dark(), Tokens::fixedLight.light());
        QCOMPARE(Tokens::textPrimary, Tokens::iconPrimary);
    }

    // Views read the appearance in use; a change of appearance recolours without rebuilding.
    void appearanceSwitching()
    {
        QSignalSpy changed(&m_appearance, &platform::Appearance::changed);
        QVERIFY(sameColor(Tokens::accent.color(), 0x0B808A, 1));
        m_appearance.setScheme(ColorScheme::dark);
        QCOMPARE(changed.count(), 1);
        QVERIFY(sameColor(Tokens::accent.color(), 0x35C2CE, 1));
        m_appearance.setScheme(ColorScheme::dark); // no real change: no signal
        QCOMPARE(changed.count(), 1);
        QVERIFY(sameColor(Tokens::border.color(), 0xE7EFEE, 0.16));
        m_appearance.setIncreasedContrast(true);
        QCOMPARE(changed.count(), 2);
        QVERIFY(sameColor(Tokens::border.color(), 0xA1B1B0, 1));

        // A shown control repaints in the new colours.
        m_appearance.set(Settings{});
        CapsuleButton button(QStringLiteral("Ranger"), {CapsuleButtonStyle::Kind::primary});
        button.resize(button.sizeHint());
        const QPoint inside(button.width() / 2, 2);
        QVERIFY2(sameColor(button.grab().toImage().pixelColor(inside), 0x0B808A, 1),
                 qPrintable(describe(button.grab().toImage().pixelColor(inside))));
        m_appearance.setScheme(ColorScheme::dark);
        QVERIFY(sameColor(button.grab().toImage().pixelColor(inside), 0x35C2CE, 1));
    }

    // ---- Motion ---------------------------------------------------------------------------------

    void motionSets()
    {
        const auto& standard = Tokens::Motion::standard();
        const auto& reduced = Tokens::Motion::reduced();
        QCOMPARE(standard.durationFast, 0.12);
        QCOMPARE(standard.scalePress, 0.97);
        QCOMPARE(standard.durationSlow, 0.28);
        QCOMPARE(standard.springGentle(), (Spring{0.2, 0.4}));
        QCOMPARE(standard.staggerDemo, 0.03);
        // Reduced: brief changes without movement.
        for (double duration :
             {reduced.durationBase, reduced.durationFast, reduced.durationInstant, reduced.durationSlow,
              reduced.springGentleDuration, reduced.springSnappyDuration})
            QCOMPARE(duration, 0.08);
        for (double still : {reduced.distancePetalHover, reduced.distancePetalPress, reduced.distanceToast,
                             reduced.springGentleBounce, reduced.springSnappyBounce, reduced.staggerDemo})
            QCOMPARE(still, 0.0);
        QCOMPARE(reduced.scaleEnter, 1.0);
        QCOMPARE(reduced.scalePress, 1.0);
        QCOMPARE(reduced.delayTooltip, 0.5);
        QCOMPARE(reduced.easingInOut, standard.easingInOut);
        QCOMPARE(reduced.easingOut, standard.easingOut);
        QVERIFY(!(reduced.easingGentle == standard.easingGentle));
        QCOMPARE(reduced.easingGentle, reduced.easingSnappy);
    }

    // The curves are the designed cubic Béziers, evaluated by our own function: Qt 6.4 corrupts its
    // heap when it evaluates a BezierSpline.
    void motionCurves_data()
    {
        QTest::addColumn<QEasingCurve>("curve");
        QTest::addColumn<QList<double>>("points");
        const auto& s = Tokens::Motion::standard();
        const auto& r = Tokens::Motion::reduced();
        QTest::newRow("standard gentle") << s.easingGentle << QList<double>{0.23, 1, 0.32, 1};
        QTest::newRow("standard in-out") << s.easingInOut << QList<double>{0.77, 0, 0.175, 1};
        QTest::newRow("standard out") << s.easingOut << QList<double>{0.23, 1, 0.32, 1};
        QTest::newRow("standard snappy") << s.easingSnappy << QList<double>{0.23, 1, 0.32, 1};
        QTest::newRow("reduced gentle") << r.easingGentle << QList<double>{0, 0, 0.58, 1};
        QTest::newRow("reduced snappy") << r.easingSnappy << QList<double>{0, 0, 0.58, 1};
    }
    void motionCurves()
    {
        QFETCH(QEasingCurve, curve);
        QFETCH(QList<double>, points);
        QCOMPARE(curve.type(), QEasingCurve::Custom);
        for (double x : {0.0, 0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999, 1.0}) {
            const double expected = bezierAt(points[0], points[1], points[2], points[3], x);
            QVERIFY2(std::abs(curve.valueForProgress(x) - expected) < 1e-9,
                     qPrintable(QStringLiteral("at %1: %2 instead of %3")
                                    .arg(x)
                                    .arg(curve.valueForProgress(x))
                                    .arg(expected)));
        }
    }

    void motionFollowsTheSetting()
    {
        QCOMPARE(&Tokens::Motion::current(), &Tokens::Motion::standard());
        m_appearance.setReduceMotion(true);
        QCOMPARE(Tokens::Motion::current().durationFast, 0.08);
        QCOMPARE(Tokens::Motion::current().scalePress, 1.0);
        // Constants derived from the standard set do not follow the setting.
        QCOMPARE(Tokens::Motion::standard().distancePetalHover, 8.0);
    }

    void springs_data()
    {
        QTest::addColumn<double>("bounce");
        QTest::addColumn<double>("duration");
        QTest::newRow("gentle") << 0.2 << 0.4;
        QTest::newRow("snappy") << 0.0 << 0.3;
        QTest::newRow("reduced") << 0.0 << 0.08;
        QTest::newRow("lively") << 0.6 << 0.5;
    }
    void springs()
    {
        QFETCH(double, bounce);
        QFETCH(double, duration);
        const Spring spring{bounce, duration};
        const double settle = spring.settlingTime();
        QVERIFY(settle >= duration);
        QCOMPARE(spring.position(0), 0.0);
        double highest = 0;
        for (int i = 0; i <= 400; ++i) {
            const double t = settle * i / 400.0;
            highest = std::max(highest, spring.position(t));
            if (bounce == 0)
                QVERIFY(spring.position(t) <= 1.0 + 1e-12);
        }
        QCOMPARE(highest > 1.0 + 1e-3, bounce > 0);
        QVERIFY(std::abs(spring.position(settle) - 1) <= 0.001 + 1e-9);
        QVERIFY(std::abs(spring.position(settle * 1.5) - 1) <= 0.001);
        // The easing curve follows the spring over the settling time, overshoots as it does and
        // ends exactly at 1.
        const QEasingCurve curve = spring.easingCurve();
        QCOMPARE(curve.type(), QEasingCurve::Custom);
        QCOMPARE(curve, spring.easingCurve());
        QCOMPARE(curve.valueForProgress(0), 0.0);
        QCOMPARE(curve.valueForProgress(1), 1.0);
        double highestOnCurve = 0;
        for (int i = 1; i < 400; ++i) {
            const double u = i / 400.0;
            highestOnCurve = std::max(highestOnCurve, curve.valueForProgress(u));
            QVERIFY2(std::abs(curve.valueForProgress(u) - spring.position(u * settle)) <= 0.001 + 1e-9,
                     qPrintable(QString::number(u)));
        }
        QCOMPARE(highestOnCurve > 1.0 + 1e-3, bounce > 0);
    }

    // Each shape owns one of a fixed number of functions; the shapes past that number borrow the
    // nearest one instead of failing.
    void manyCurves()
    {
        static int warnings = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString&) {
                warnings += type == QtWarningMsg;
            });
        const int count = CustomEasing::capacity + 8;
        const auto springAt = [&](int i) { return Spring{0.3 * i / count, 0.3}; };
        const auto bezierAt = [&](int i) { return CubicBezier{0.5, 1.0 + 0.3 * i / count, 0.5, 1}; };
        QList<QEasingCurve> springs;
        QList<QEasingCurve> beziers;
        for (int i = 0; i < count; ++i) {
            springs.append(springAt(i).easingCurve());
            beziers.append(CustomEasing::curve(bezierAt(i)));
        }
        qInstallMessageHandler(previous);
        QVERIFY(warnings >= 2 * 8);
        // The first ones own a function and follow their shape; the borrowers still start at 0 and
        // end at 1.
        for (int i = 0; i < count; ++i) {
            QCOMPARE(springs[i].valueForProgress(0), 0.0);
            QCOMPARE(springs[i].valueForProgress(1), 1.0);
            QCOMPARE(beziers[i].valueForProgress(1), 1.0);
            if (i >= count / 2)
                continue;
            for (double u : {0.2, 0.5, 0.8}) {
                QCOMPARE(springs[i].valueForProgress(u), springAt(i).valueForProgress(u));
                QCOMPARE(beziers[i].valueForProgress(u), bezierAt(i).valueForProgress(u));
            }
        }
        QVERIFY(!(springs[1] == springs[2]));
        QVERIFY(!(springs[0] == beziers[0]));
    }

    // ---- Symbols --------------------------------------------------------------------------------

    void symbols()
    {
        const QStringList names = Symbols::names();
        QCOMPARE(names.size(), 121);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const QString& name : names) {
            QVERIFY2(QFile::exists(Symbols::resourcePath(name)), qPrintable(name));
            QSvgRenderer renderer(Symbols::svg(name, Qt::black, Symbols::Weight::regular, 16));
            QVERIFY2(renderer.isValid(), qPrintable(name));
        }
        for (const char* name : {"folder", "puzzlepiece.extension", "checkmark", "minus", "square.grid.2x2",
                                 "tray.and.arrow.down", "exclamationmark.triangle", "arrow.uturn.backward"})
            QVERIFY2(Symbols::isMapped(QString::fromLatin1(name)), name);
        // Unknown names are drawn as the folder.
        QVERIFY(!Symbols::isMapped(QStringLiteral("star.fill.circle")));
        QCOMPARE(Symbols::resourcePath(QStringLiteral("star.fill.circle")),
                 Symbols::resourcePath(QStringLiteral("folder")));
        QCOMPARE(Symbols::resourcePath(QString()), Symbols::resourcePath(QStringLiteral("folder")));
        // The drawings ship with their licence.
        QVERIFY(QFile::exists(QStringLiteral(":/symbols/LICENSE")));
        QCOMPARE(Symbols::svg(QStringLiteral("star.fill.circle"), Qt::red, Symbols::Weight::regular, 16),
                 Symbols::svg(QStringLiteral("folder"), Qt::red, Symbols::Weight::regular, 16));
    }

    void symbolDrawing()
    {
        const QByteArray text =
            Symbols::svg(QStringLiteral("doc"), QColor(0x0B808A), Symbols::Weight::regular, 24);
        QVERIFY(text.contains("#0b808a"));
        QVERIFY(!text.contains("currentColor"));
        const auto strokeOf = [](const QByteArray& svg) {
            const auto at = svg.indexOf("stroke-width=\"") + 14;
            return svg.mid(at, svg.indexOf('"', at) - at).toDouble();
        };
        const double regular = strokeOf(text);
        const double bold =
            strokeOf(Symbols::svg(QStringLiteral("doc"), Qt::black, Symbols::Weight::bold, 24));
        QVERIFY(bold > regular);
        // Tiny drawings keep strokes of at least one pixel.
        QVERIFY(strokeOf(Symbols::svg(QStringLiteral("doc"), Qt::black, Symbols::Weight::regular, 6)) >=
                4 - 1e-9);
        // The filled folder is filled.
        QVERIFY(Symbols::svg(QStringLiteral("folder.fill"), QColor(0x112233), Symbols::Weight::regular, 16)
                    .contains("fill=\"#112233\""));
        // A pixmap in the asked colour.
        const QImage image =
            Symbols::pixmap(QStringLiteral("minus"), 20, QColor(0xB3261E), Symbols::Weight::bold, 2)
                .toImage();
        QCOMPARE(image.size(), QSize(40, 40));
        QVERIFY2(sameColor(image.pixelColor(20, 20), 0xB3261E, 1),
                 qPrintable(describe(image.pixelColor(20, 20))));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    }

    // Drawing a symbol again (with the drawing kept from the first time) gives the pixels of a
    // drawing parsed afresh, whatever was drawn in between.
    void symbolRedrawnIsTheSame()
    {
        struct Case
        {
            QString name;
            QColor color;
            Symbols::Weight weight;
            double side;
        };
        const QList<Case> cases{{"doc.text", Qt::black, Symbols::Weight::regular, 24},
                                {"doc.text", QColor(0xB3261E), Symbols::Weight::regular, 24},
                                {"doc.text", QColor(0xB3261E), Symbols::Weight::bold, 24},
                                {"doc.text", QColor(0xB3261E), Symbols::Weight::bold, 8},
                                {"folder.fill", QColor(0x0B808A), Symbols::Weight::medium, 13},
                                {"folder.fill", QColor(11, 128, 138, 0), Symbols::Weight::medium, 13},
                                {"star.fill.circle", QColor(0x0B808A), Symbols::Weight::medium, 13}};
        const auto drawn = [](const Case& c, bool afresh) {
            QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF rect(4, 6, c.side, c.side + 3);
            if (afresh) {
                QSvgRenderer renderer(Symbols::svg(c.name, c.color, c.weight, c.side));
                painter.setOpacity(c.color.alphaF());
                renderer.render(&painter, QRectF(4, 7.5, c.side, c.side));
            } else {
                Symbols::paint(painter, rect, c.name, c.color, c.weight);
            }
            return image;
        };
        for (int round = 0; round < 2; ++round) {
            for (const Case& c : cases) {
                const QString what = QString("%1 %2 %3 %4")
                                         .arg(c.name, c.color.name(QColor::HexArgb))
                                         .arg(int(c.weight))
                                         .arg(c.side);
                QVERIFY2(drawn(c, false) == drawn(c, true), qPrintable(what));
            }
        }
    }

    void symbolSheet()
    {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const Settings settings = appearance(scheme);
            const QStringList names = Symbols::names();
            const int columns = 8, cell = 96;
            const int rowsCount = int((names.size() + columns - 1) / columns);
            QImage sheet(columns * cell * 2, rowsCount * cell * 2, QImage::Format_ARGB32_Premultiplied);
            sheet.setDevicePixelRatio(2);
            sheet.fill(Tokens::surface.resolved(settings));
            QPainter painter(&sheet);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(Tokens::font(9));
            for (int i = 0; i < names.size(); ++i) {
                const QRectF box((i % columns) * cell, (i / columns) * cell, cell, cell);
                Symbols::paint(painter, QRectF(box.center().x() - 12, box.top() + 16, 24, 24), names[i],
                               Tokens::iconPrimary.resolved(settings));
                painter.setPen(Tokens::textSecondary.resolved(settings));
                painter.drawText(box.adjusted(2, 48, -2, -2),
                                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, names[i]);
            }
            painter.end();
            const QString name = scheme == ColorScheme::light
                                     ? QStringLiteral("ui_foundation_symbols_light.png")
                                     : QStringLiteral("ui_foundation_symbols_dark.png");
            QVERIFY(sheet.save(outputPath(name)));
        }
    }

    // ---- Capsule buttons and key hints ----------------------------------------------------------

    void capsuleLook_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<uint>("foreground");
        QTest::addColumn<uint>("fill");
        QTest::addColumn<uint>("pressedFill");
        QTest::addColumn<bool>("bordered");
        using Kind = CapsuleButtonStyle::Kind;
        const int light = int(ColorScheme::light), dark = int(ColorScheme::dark);
        QTest::newRow("primary light")
            << int(Kind::primary) << light << 0xFFFFFFu << 0x0B808Au << 0x096873u << false;
        QTest::newRow("primary dark")
            << int(Kind::primary) << dark << 0x04181Au << 0x35C2CEu << 0x2BB3BFu << false;
        QTest::newRow("secondary light")
            << int(Kind::secondary) << light << 0x0B0B0Cu << 0xECF3F2u << 0xECF3F2u << true;
        QTest::newRow("secondary dark")
            << int(Kind::secondary) << dark << 0xE7EFEEu << 0x212A2Bu << 0x212A2Bu << true;
        QTest::newRow("discreet light") << int(Kind::discreet) << light << 0x076C76u << 0u << 0u << false;
        QTest::newRow("discreet dark") << int(Kind::discreet) << dark << 0x6BD3DCu << 0u << 0u << false;
    }
    void capsuleLook()
    {
        QFETCH(int, kind);
        QFETCH(int, scheme);
        QFETCH(uint, foreground);
        QFETCH(uint, fill);
        QFETCH(uint, pressedFill);
        QFETCH(bool, bordered);
        const CapsuleButtonStyle style{CapsuleButtonStyle::Kind(kind), false};
        const Settings settings = appearance(ColorScheme(scheme));
        QVERIFY(sameColor(style.foreground(settings), foreground, 1));
        if (CapsuleButtonStyle::Kind(kind) == CapsuleButtonStyle::Kind::discreet) {
            QCOMPARE(style.fill(0, settings).alpha(), 0);
            QCOMPARE(style.fill(1, settings).alpha(), 0);
        } else {
            QVERIFY(sameColor(style.fill(0, settings), fill, 1));
            QVERIFY(sameColor(style.fill(1, settings), pressedFill, 1));
        }
        QCOMPARE(style.border(settings).has_value(), bordered);
        if (bordered) {
            // The border follows increased contrast.
            QCOMPARE(*style.border(settings), Tokens::border.resolved(settings));
            Settings contrast = settings;
            contrast.increasedContrast = true;
            QCOMPARE(style.border(contrast)->alphaF(), 1.0f);
        }
        QCOMPARE(CapsuleButtonStyle::opacity(false), 0.4);
        QCOMPARE(CapsuleButtonStyle::opacity(true), 1.0);
    }

    void capsuleGeometry()
    {
        using Kind = CapsuleButtonStyle::Kind;
        const CapsuleButtonStyle hugging{Kind::secondary, false};
        const CapsuleButtonStyle filling{Kind::primary, true};
        QCOMPARE(hugging.size(QSizeF(50, 15), 300.0), QSizeF(82, 32));
        QCOMPARE(filling.size(QSizeF(50, 15), 300.0), QSizeF(300, 32));
        // A label wider than the column is never squeezed: the button grows.
        QCOMPARE(filling.size(QSizeF(400, 15), 300.0), QSizeF(432, 32));
        QCOMPARE(hugging.size(QSizeF(50, 40)), QSizeF(82, 40));
        QCOMPARE(CapsuleButtonStyle::scale(1, Tokens::Motion::standard()), 0.97);
        QCOMPARE(CapsuleButtonStyle::scale(1, Tokens::Motion::reduced()), 1.0);
        QCOMPARE(CapsuleButtonStyle::scale(0, Tokens::Motion::standard()), 1.0);

        // In a layout: a filling button takes the column's width, a hugging one its label's.
        QWidget column;
        auto* layout = new QVBoxLayout(&column);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* wide = new CapsuleButton(QStringLiteral("Tout ranger"), filling, &column);
        auto* narrow = new CapsuleButton(QStringLiteral("Fermer"), hugging, &column);
        layout->addWidget(wide);
        layout->addWidget(narrow);
        layout->addStretch();
        column.resize(300, 100);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(wide->width(), 300);
        QVERIFY(wide->height() >= 32);
        const QFontMetricsF metrics(Tokens::font(13));
        QVERIFY(std::abs(narrow->width() - (metrics.horizontalAdvance(QStringLiteral("Fermer")) + 32)) <= 1);

        // A long label makes the button, and the column, wider.
        QWidget narrowColumn;
        auto* narrowLayout = new QVBoxLayout(&narrowColumn);
        const QString longTitle =
            QStringLiteral("Déplacer les 1 234 éléments sélectionnés vers Documents › Factures");
        auto* longButton = new CapsuleButton(longTitle, filling, &narrowColumn);
        narrowLayout->addWidget(longButton);
        narrowColumn.resize(200, 60);
        narrowColumn.show();
        QVERIFY(QTest::qWaitForWindowExposed(&narrowColumn));
        QVERIFY(longButton->width() >= metrics.horizontalAdvance(longTitle) + 32);
    }

    void capsuleAccessibility()
    {
        CapsuleButton button(QStringLiteral("Annuler"), {CapsuleButtonStyle::Kind::secondary});
        button.setKeyHint(QStringLiteral("Ctrl+Z"));
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(interface);
        QCOMPARE(interface->text(QAccessible::Name), QStringLiteral("Annuler"));
        QCOMPARE(interface->role(), QAccessible::Button);
        // The hint lengthens the button.
        CapsuleButton plain(QStringLiteral("Annuler"), {CapsuleButtonStyle::Kind::secondary});
        QVERIFY(button.sizeHint().width() > plain.sizeHint().width() + 8);

        KeyHint hint(QStringLiteral("esc"));
        QVERIFY(isHiddenFromAccessibility(&hint));
        QAccessibleInterface* hidden = QAccessible::queryAccessibleInterface(&hint);
        QVERIFY(hidden && hidden->state().invisible);
        QVERIFY(hidden->text(QAccessible::Name).isEmpty());
        const QColor beside = KeyHint::colorBeside(QColor(255, 255, 255));
        QCOMPARE(beside.rgb(), QColor(255, 255, 255).rgb());
        QVERIFY(beside.alphaF() < 0.7 && beside.alphaF() > 0.4);
    }

    // The press animates with the motion set in force: a shrink in the standard set, none in the
    // reduced one, the fill changing over 0.08 s in both.
    void capsulePress_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("standard") << false;
        QTest::newRow("reduced") << true;
    }
    void capsulePress()
    {
        QFETCH(bool, reduceMotion);
        m_appearance.setReduceMotion(reduceMotion);
        CapsuleButton button(QStringLiteral("Ranger"), {CapsuleButtonStyle::Kind::primary});
        button.resize(button.sizeHint());
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.pressProgress() < 1); // animated, not a jump
        QTRY_COMPARE(button.pressProgress(), 1.0);
        // Fully pressed: the darker fill, shrunk in the standard set only (the top edge moves in).
        const QImage pressed = button.grab().toImage();
        const QColor top = pressed.pixelColor(button.width() / 2, 0);
        if (reduceMotion)
            QVERIFY2(sameColor(top, 0x096873, 1), qPrintable(describe(top)));
        else
            QVERIFY2(!sameColor(top, 0x096873, 1), qPrintable(describe(top)));
        QVERIFY(sameColor(pressed.pixelColor(button.width() / 2, 3), 0x096873, 1));
        QTest::mouseRelease(&button, Qt::LeftButton);
        QTRY_COMPARE(button.pressProgress(), 0.0);
        QCOMPARE(clicked.count(), 1);
    }

    void capsuleSheet()
    {
        using Kind = CapsuleButtonStyle::Kind;
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setScheme(scheme);
            Page page;
            auto* grid = new QVBoxLayout(&page);
            grid->setContentsMargins(16, 16, 16, 16);
            grid->setSpacing(10);
            QList<CapsuleButton*> pressedButtons;
            for (Kind kind : {Kind::primary, Kind::secondary, Kind::discreet}) {
                auto* row = new QHBoxLayout;
                row->setSpacing(12);
                const QString name = kind == Kind::primary     ? QStringLiteral("primaire")
                                     : kind == Kind::secondary ? QStringLiteral("secondaire")
                                                               : QStringLiteral("discret");
                auto* label = caption(name, &page);
                label->setFixedWidth(70);
                row->addWidget(label);
                row->addWidget(new CapsuleButton(QStringLiteral("Ranger"), {kind, false}, &page));
                auto* pressed = new CapsuleButton(QStringLiteral("Enfoncé"), {kind, false}, &page);
                pressedButtons.append(pressed);
                row->addWidget(pressed);
                auto* disabled = new CapsuleButton(QStringLiteral("Inactif"), {kind, false}, &page);
                disabled->setEnabled(false);
                row->addWidget(disabled);
                auto* hinted = new CapsuleButton(QStringLiteral("Annuler"), {kind, false}, &page);
                hinted->setKeyHint(QStringLiteral("Ctrl+Z"));
                row->addWidget(hinted);
                auto* escape = new CapsuleButton(QStringLiteral("Arrêter"), {kind, false}, &page);
                escape->setKeyHint(QStringLiteral("esc"));
                row->addWidget(escape);
                row->addStretch();
                grid->addLayout(row);
            }
            grid->addWidget(new CapsuleButton(QStringLiteral("Tout ranger (remplit la largeur)"),
                                              {Kind::primary, true}, &page));
            auto* hints = new QHBoxLayout;
            hints->addWidget(caption(QStringLiteral("indications seules"), &page));
            hints->addWidget(new KeyHint(QStringLiteral("esc"), &page));
            auto* secondaryHint = new KeyHint(QStringLiteral("Ctrl+Entrée"), &page);
            secondaryHint->setForeground(Tokens::textSecondary);
            hints->addWidget(secondaryHint);
            hints->addStretch();
            grid->addLayout(hints);
            page.resize(620, 220);
            page.show();
            QVERIFY(QTest::qWaitForWindowExposed(&page));
            for (CapsuleButton* button : pressedButtons) {
                QTest::mousePress(button, Qt::LeftButton);
                QTRY_COMPARE(button->pressProgress(), 1.0);
            }
            const QString name = scheme == ColorScheme::light
                                     ? QStringLiteral("ui_foundation_capsule_buttons_light.png")
                                     : QStringLiteral("ui_foundation_capsule_buttons_dark.png");
            QVERIFY(render(&page).save(outputPath(name)));
            for (CapsuleButton* button : pressedButtons)
                QTest::mouseRelease(button, Qt::LeftButton);
        }
    }

    // ---- Check marks and glass ------------------------------------------------------------------

    void checkboxMark_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("scheme");
        QTest::addColumn<uint>("centre");
        QTest::addColumn<uint>("edge");
        const int light = int(ColorScheme::light), dark = int(ColorScheme::dark);
        QTest::newRow("unchecked light") << int(CheckState::unchecked) << light << 0xF8FBFAu << 0x425150u;
        QTest::newRow("unchecked dark") << int(CheckState::unchecked) << dark << 0x171E1Fu << 0xA1B1B0u;
        QTest::newRow("mixed light") << int(CheckState::mixed) << light << 0xFFFFFFu << 0x0B808Au;
        QTest::newRow("mixed dark") << int(CheckState::mixed) << dark << 0x04181Au << 0x35C2CEu;
        QTest::newRow("checked light") << int(CheckState::checked) << light << 0u << 0x0B808Au;
        QTest::newRow("checked dark") << int(CheckState::checked) << dark << 0u << 0x35C2CEu;
    }
    void checkboxMark()
    {
        QFETCH(int, state);
        QFETCH(int, scheme);
        QFETCH(uint, centre);
        QFETCH(uint, edge);
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(4, 4);
            CheckboxMark::paint(painter, QPointF(0, 0), CheckState(state), appearance(ColorScheme(scheme)));
        }
        // Sampled at 4×: the inner border band lies 0…1.5 px inside the edge, in the middle of a side.
        QVERIFY2(sameColor(image.pixelColor(2, 32), edge, 1), qPrintable(describe(image.pixelColor(2, 32))));
        if (CheckState(state) != CheckState::checked)
            QVERIFY2(sameColor(image.pixelColor(32, 32), centre, 1),
                     qPrintable(describe(image.pixelColor(32, 32))));
        // The rounded corner leaves the very corner empty.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        CheckboxMark mark{CheckState(state)};
        QCOMPARE(mark.size(), QSize(16, 16));
        QVERIFY(isHiddenFromAccessibility(&mark));
    }

    // ---- Key cap --------------------------------------------------------------------------------

    void keyCap_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("contrast");
        QTest::addColumn<uint>("fill");
        QTest::addColumn<uint>("line");
        QTest::addColumn<double>("lineAlpha");
        const int light = int(ColorScheme::light), dark = int(ColorScheme::dark);
        QTest::newRow("light") << light << false << 0xECF3F2u << 0x0B0B0Cu << 0.14;
        QTest::newRow("dark") << dark << false << 0x212A2Bu << 0xE7EFEEu << 0.16;
        QTest::newRow("light, more contrast") << light << true << 0xECF3F2u << 0x425150u << 1.0;
        QTest::newRow("dark, more contrast") << dark << true << 0x212A2Bu << 0xA1B1B0u << 1.0;
    }
    void keyCap()
    {
        QFETCH(int, scheme);
        QFETCH(bool, contrast);
        QFETCH(uint, fill);
        QFETCH(uint, line);
        QFETCH(double, lineAlpha);
        const QString keys = QStringLiteral("Ctrl+S");
        const QSize size = KeyCap::sizeFor(keys);
        const QFontMetricsF metrics(KeyCap::font());
        QCOMPARE(size.width(), int(std::ceil(metrics.horizontalAdvance(keys) + 16)));
        QCOMPARE(size.height(), int(std::ceil(metrics.height() + 4)));
        QCOMPARE(KeyCap::font().weight(), QFont::Medium);
        QCOMPARE(KeyCap::font().pixelSize(), 11);

        const int scale = 4;
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(scale, scale);
            KeyCap::paint(painter, QRectF(QPointF(0, 0), size), keys,
                          appearance(ColorScheme(scheme), contrast));
        }
        const int middle = image.height() / 2;
        // Inside the padding: the control fill alone.
        QVERIFY2(sameColor(image.pixelColor(5 * scale, middle), fill, 1),
                 qPrintable(describe(image.pixelColor(5 * scale, middle))));
        // The outline's band (the first pixel inside the edge), over the fill.
        const auto blend = [&](int shift) {
            const double over =
                ((line >> shift) & 0xFF) * lineAlpha + ((fill >> shift) & 0xFF) * (1 - lineAlpha);
            return std::uint32_t(std::lround(over)) << shift;
        };
        const std::uint32_t edge = blend(16) | blend(8) | blend(0);
        const QColor drawn = image.pixelColor(1, middle);
        QVERIFY2(std::abs(drawn.red() - int(edge >> 16)) <= 1 &&
                     std::abs(drawn.green() - int((edge >> 8) & 0xFF)) <= 1 &&
                     std::abs(drawn.blue() - int(edge & 0xFF)) <= 1,
                 qPrintable(describe(drawn)));
        // Rounded corners leave the very corner empty.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // The keys in the secondary text colour somewhere in the middle.
        const QColor text = Tokens::textSecondary.resolved(appearance(ColorScheme(scheme)));
        bool textDrawn = false;
        for (int x = 8 * scale; x < image.width() - 8 * scale && !textDrawn; ++x)
            for (int y = 2 * scale; y < image.height() - 2 * scale && !textDrawn; ++y)
                textDrawn = image.pixelColor(x, y) == text.toRgb();
        QVERIFY(textDrawn);

        KeyCap cap(keys);
        QCOMPARE(cap.sizeHint(), size);
        QVERIFY(isHiddenFromAccessibility(&cap));
        QSignalSpy changed(&cap, &KeyCap::keysChanged);
        cap.setKeys(keys);
        QCOMPARE(changed.count(), 0);
        cap.setKeys(QStringLiteral("⏎"));
        QCOMPARE(changed.count(), 1);
        QVERIFY(cap.sizeHint().width() < size.width());
    }

    void keyCapSheet()
    {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            setScheme(scheme);
            Page page;
            auto* row = new QHBoxLayout(&page);
            row->setSpacing(12);
            for (const char* keys : {"⏎", "↑↓", "esc", "Ctrl+⏎", "Ctrl+S", "Ctrl+Alt+Space"})
                row->addWidget(new KeyCap(QString::fromUtf8(keys), &page));
            page.resize(page.sizeHint());
            const QString name = scheme == ColorScheme::light
                                     ? QStringLiteral("ui_foundation_key_caps_light.png")
                                     : QStringLiteral("ui_foundation_key_caps_dark.png");
            QVERIFY(render(&page).save(outputPath(name)));
        }
    }

    void glassSurface()
    {
        const Settings light = appearance(ColorScheme::light);
        const QColor tint = Tokens::petalBlueTint.resolved(light);
        const QColor highlight = Tokens::accent.resolved(light);
        // A highlight replaces everything: no tint, no edge.
        QCOMPARE((GlassSurface{highlight, tint}.layers(light)),
                 (GlassSurface::Layers{{highlight}, std::nullopt}));
        // Otherwise the opaque fallback, tint over it, strong edge, whatever the contrast setting.
        for (bool contrast : {false, true}) {
            for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
                const Settings settings = appearance(scheme, contrast);
                const auto plain = GlassSurface{}.layers(settings);
                QCOMPARE(plain.fills, std::vector<QColor>{Tokens::surfaceSolid.resolved(settings)});
                QCOMPARE(plain.edge, Tokens::borderStrong.resolved(settings));
                const auto tinted = GlassSurface{std::nullopt, tint}.layers(settings);
                QCOMPARE(tinted.fills, (std::vector<QColor>{Tokens::surfaceSolid.resolved(settings), tint}));
            }
        }
    }

    void markAndGlassSheet()
    {
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const Settings settings = appearance(scheme);
            QImage sheet(520 * 2, 300 * 2, QImage::Format_ARGB32_Premultiplied);
            sheet.setDevicePixelRatio(2);
            sheet.fill(Tokens::background.resolved(settings));
            QPainter painter(&sheet);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setFont(Tokens::font(11));
            const auto label = [&](double x, double y, const QString& text) {
                painter.setPen(Tokens::textSecondary.resolved(settings));
                painter.drawText(QPointF(x, y), text);
            };
            // Check marks, at 1× and at 3×.
            const CheckState states[] = {CheckState::unchecked, CheckState::checked, CheckState::mixed};
            for (int i = 0; i < 3; ++i) {
                CheckboxMark::paint(painter, QPointF(20 + i * 40, 28), states[i], settings);
                painter.save();
                painter.translate(160 + i * 70, 12);
                painter.scale(3, 3);
                CheckboxMark::paint(painter, QPointF(0, 0), states[i], settings);
                painter.restore();
            }
            label(20, 80, QStringLiteral("décoché · coché · mixte"));
            // Glass surfaces: capsule (toast), rounded rectangle (command bar), sector (petal).
            QPainterPath capsulePath;
            capsulePath.addRoundedRect(QRectF(20, 100, 200, 44), 22, 22);
            GlassSurface{}.paint(painter, capsulePath, settings);
            label(36, 127, QStringLiteral("capsule, sans teinte"));
            QPainterPath rounded;
            rounded.addRoundedRect(QRectF(240, 100, 260, 44), 12, 12);
            GlassSurface{std::nullopt, Tokens::accentTint.resolved(settings)}.paint(painter, rounded,
                                                                                    settings);
            label(256, 127, QStringLiteral("rectangle arrondi, teinte d'accent"));
            // A ring sector between radii 50 and 120 around (120, 300), from −120° to −60°.
            QPainterPath sector;
            const QPointF centre(120, 300);
            sector.arcMoveTo(QRectF(centre - QPointF(120, 120), QSizeF(240, 240)), 120);
            sector.arcTo(QRectF(centre - QPointF(120, 120), QSizeF(240, 240)), 120, -60);
            sector.arcTo(QRectF(centre - QPointF(50, 50), QSizeF(100, 100)), 60, 60);
            sector.closeSubpath();
            GlassSurface{std::nullopt, Tokens::petalGreenTint.resolved(settings)}.paint(painter, sector,
                                                                                        settings);
            label(20, 290, QStringLiteral("secteur teinté"));
            QPainterPath highlighted;
            highlighted.addRoundedRect(QRectF(240, 190, 260, 44), 22, 22);
            GlassSurface{Tokens::accent.resolved(settings), Tokens::petalRedTint.resolved(settings)}.paint(
                painter, highlighted, settings);
            painter.setPen(Tokens::textOnAccent.resolved(settings));
            painter.drawText(QPointF(256, 217), QStringLiteral("surlignée (teinte ignorée)"));
            painter.end();
            const QString name = scheme == ColorScheme::light
                                     ? QStringLiteral("ui_foundation_marks_glass_light.png")
                                     : QStringLiteral("ui_foundation_marks_glass_dark.png");
            QVERIFY(sheet.save(outputPath(name)));
        }
    }

    // ---- Window drag area -----------------------------------------------------------------------

    void windowDragArea()
    {
        QWidget panel(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        auto* area = new WindowDragArea(&panel);
        area->setGeometry(0, 0, 300, 120);
        auto* button = new CapsuleButton(QStringLiteral("Fermer"), {}, &panel);
        button->move(200, 80);
        button->resize(button->sizeHint());
        panel.resize(300, 120);
        panel.move(100, 100);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        const QPoint start = panel.pos();

        // Dragging the background moves the panel with the pointer.
        const auto send = [](QWidget* target, QEvent::Type type, const QPoint& local,
                             Qt::MouseButtons buttons) {
            const QPoint global = target->mapToGlobal(local);
            QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(area, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
        send(area, QEvent::MouseMove, QPoint(60, 50), Qt::LeftButton);
        QCOMPARE(panel.pos(), start + QPoint(40, 30));
        // The window moved under the pointer: the next point is read in the moved window.
        send(area, QEvent::MouseMove, QPoint(30, 25), Qt::LeftButton);
        QCOMPARE(panel.pos(), start + QPoint(50, 35));
        send(area, QEvent::MouseButtonRelease, QPoint(30, 25), Qt::NoButton);
        const QPoint dropped = panel.pos();
        send(area, QEvent::MouseMove, QPoint(90, 90), Qt::NoButton);
        QCOMPARE(panel.pos(), dropped);

        // A control above the area gets its own clicks and the panel stays put.
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(panel.pos(), dropped);
    }

    // ---- Progress bar and shadow ------------------------------------------------------------------

    void progressFill_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("width");
        QTest::newRow("empty") << 0.0 << 0.0;
        QTest::newRow("2.5 %") << 0.025 << 4.0;
        QTest::newRow("half") << 0.5 << 80.0;
        QTest::newRow("full") << 1.0 << 160.0;
        QTest::newRow("over") << 1.7 << 160.0;
        QTest::newRow("under") << -0.3 << 0.0;
        QTest::newRow("not a number") << std::nan("") << 0.0;
    }

    void progressFill()
    {
        QFETCH(double, fraction);
        QFETCH(double, width);
        const QRectF track(10, 5, 160, ProgressBar::barHeight);
        const QRectF filled = ProgressBar::filledRect(track, fraction);
        QCOMPARE(filled.topLeft(), track.topLeft());
        QCOMPARE(filled.height(), track.height());
        QCOMPARE(filled.width(), width);
    }

    void progressBarDrawing()
    {
        ProgressBar bar(0.5, 100.0);
        QCOMPARE(bar.sizeHint(), QSize(100, 6));
        QVERIFY(isHiddenFromAccessibility(&bar));
        bar.resize(100, 6);
        const QImage image = bar.grab().toImage();
        // Accent over the leading half, the muted track after it.
        QVERIFY(sameColor(image.pixelColor(25, 3), 0x0B808A, 1));
        QVERIFY(!sameColor(image.pixelColor(75, 3), 0x0B808A, 1));
        QVERIFY(image.pixelColor(75, 3).alpha() > 0);
        bar.setFraction(0);
        QVERIFY(!sameColor(bar.grab().toImage().pixelColor(25, 3), 0x0B808A, 1));
        // Without a width the bar takes the width it is given.
        ProgressBar wide(1);
        QCOMPARE(wide.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        wide.resize(200, 6);
        QVERIFY(sameColor(wide.grab().toImage().pixelColor(190, 3), 0x0B808A, 1));
    }

    // A soft shadow falls below the shape, fades outwards and leaves far pixels untouched.
    void softShadow()
    {
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainterPath square;
        square.addRect(20, 20, 40, 40);
        {
            QPainter painter(&image);
            Shadow{QColor(0, 0, 0, 255), 3, QPointF(0, 2)}.paint(painter, square);
        }
        const auto alpha = [&](int x, int y) { return image.pixelColor(x, y).alpha(); };
        QCOMPARE(alpha(40, 40), 255);
        QVERIFY(alpha(40, 62) > 0);             // below the shape, thanks to the offset
        QVERIFY(alpha(40, 62) > alpha(40, 18)); // more below than above
        QVERIFY(alpha(40, 61) > alpha(40, 63)); // fading outwards
        QCOMPARE(alpha(40, 70), 0);
        QCOMPARE(alpha(5, 5), 0);
        // A transparent colour draws nothing.
        QImage empty(80, 80, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        {
            QPainter painter(&empty);
            Shadow{QColor(0, 0, 0, 0)}.paint(painter, square);
        }
        QCOMPARE(empty.pixelColor(40, 40).alpha(), 0);
    }

    // A shadow is its shape filled, box-blurred three times each way (each pixel the plain average of
    // the window around it, nothing beyond the edges), and drawn moved by the offset; drawn again,
    // with other shadows drawn in between, it is the same, and moved by whole pixels it is only moved.
    void shadowIsTheBlurredShape()
    {
        const auto blurred = [](QImage image, int half) {
            const int window = 2 * half + 1;
            for (int pass = 0; pass < 6; ++pass) {
                const bool horizontal = pass % 2 == 0;
                const QImage source = image.copy();
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        int sums[4] = {0, 0, 0, 0};
                        for (int d = -half; d <= half; ++d) {
                            const int sx = horizontal ? x + d : x, sy = horizontal ? y : y + d;
                            if (sx < 0 || sy < 0 || sx >= image.width() || sy >= image.height())
                                continue;
                            const QRgb p = reinterpret_cast<const QRgb*>(source.constScanLine(sy))[sx];
                            sums[0] += qAlpha(p), sums[1] += qRed(p), sums[2] += qGreen(p),
                                sums[3] += qBlue(p);
                        }
                        reinterpret_cast<QRgb*>(image.scanLine(y))[x] =
                            qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window);
                    }
                }
            }
            return image;
        };
        QPainterPath card;
        card.addRoundedRect(QRectF(21.25, 17.5, 43, 29), 9, 9);
        card.addEllipse(QRectF(30.5, 40, 12, 12));
        const Shadow shadow{QColor(20, 40, 60, 120), 6, QPointF(0, 3)};
        const auto drawn = [](const Shadow& cast, const QPainterPath& shape) {
            QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(2);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            cast.paint(painter, shape);
            painter.end();
            return image;
        };

        // What it must be, at a ratio of 2: a blur of deviation radius / 2 × 2 pixels, three boxes of
        // half-width 6.
        const QRectF bounds = card.boundingRect().adjusted(-10, -10, 10, 10);
        QImage shape(QSize(int(std::ceil(bounds.width() * 2)), int(std::ceil(bounds.height() * 2))),
                     QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter painter(&shape);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(2, 2);
            painter.fillPath(card.translated(-bounds.topLeft()), shadow.color);
        }
        QImage expected(200, 200, QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(2);
        expected.fill(Qt::transparent);
        {
            QImage blur = blurred(shape, 6);
            blur.setDevicePixelRatio(2);
            QPainter painter(&expected);
            painter.drawImage(bounds.topLeft() + shadow.offset, blur);
        }
        QCOMPARE(drawn(shadow, card), expected);

        drawn(Shadow{QColor(200, 0, 0, 255), 6, QPointF(0, 3)}, card);
        drawn(Shadow{shadow.color, 3, QPointF(0, 3)}, card);
        QCOMPARE(drawn(shadow, card), expected);
        const QImage moved = drawn(shadow, card.translated(7, 5));
        QCOMPARE(moved.copy(14, 10, 186, 190), expected.copy(0, 0, 186, 190));
    }

    // ---- Pop-up placement -----------------------------------------------------------------------

    // A pop-up goes on its side when it fits there, on the other side when not, and slides along
    // that side to stay whole on the screen; one larger than the screen takes the screen's size.
    void popupPlacement_data()
    {
        using Side = PopupPlacement::Side;
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<int>("side");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1600, 1000);
        QTest::newRow("trailing, fits") << QSize(300, 200) << QRect(100, 400, 200, 40) << int(Side::trailing)
                                        << QRect(308, 320, 300, 200);
        QTest::newRow("trailing, low tile: moved up") << QSize(300, 660) << QRect(100, 900, 200, 40)
                                                      << int(Side::trailing) << QRect(308, 340, 300, 660);
        QTest::newRow("trailing, right edge: on the left")
            << QSize(300, 200) << QRect(1400, 400, 180, 40) << int(Side::trailing)
            << QRect(1092, 320, 300, 200);
        QTest::newRow("trailing, taller than the screen") << QSize(300, 1200) << QRect(100, 400, 200, 40)
                                                          << int(Side::trailing) << QRect(308, 0, 300, 1000);
        QTest::newRow("bottom, fits")
            << QSize(256, 300) << QRect(100, 100, 200, 80) << int(Side::bottom) << QRect(100, 188, 256, 300);
        QTest::newRow("bottom, near the bottom: above")
            << QSize(256, 300) << QRect(100, 800, 200, 80) << int(Side::bottom) << QRect(100, 492, 256, 300);
        QTest::newRow("bottom, right edge: slid left")
            << QSize(256, 300) << QRect(1500, 100, 80, 40) << int(Side::bottom) << QRect(1344, 148, 256, 300);
    }

    void popupPlacement()
    {
        QFETCH(QSize, size);
        QFETCH(QRect, anchor);
        QFETCH(int, side);
        QFETCH(QRect, expected);
        QCOMPARE(PopupPlacement::place(size, anchor, PopupPlacement::Side(side), 8, QRect(0, 0, 1600, 1000)),
                 expected);
    }
};

QTEST_MAIN(FoundationTest)
#include "tst_foundation.moc"
