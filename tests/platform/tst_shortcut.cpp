#include "OptionalPrinting.h"
#include "platform/KeyCode.h"
#include "platform/KeyCodes.h"
#include "platform/Shortcut.h"

#include <QJsonDocument>
#include <QtTest>

using namespace quorvane::platform;

namespace {

constexpr Shortcut::Modifiers none;
constexpr Shortcut::Modifiers ctrl(Shortcut::control);
constexpr Shortcut::Modifiers alt(Shortcut::option);
constexpr Shortcut::Modifiers ctrlAlt = Shortcut::control | Shortcut::option;

} // namespace

Q_DECLARE_METATYPE(Shortcut)
Q_DECLARE_METATYPE(std::optional<Shortcut::Rejection>)

class TestShortcut : public QObject
{
    Q_OBJECT
private slots:
    void texts_data()
    {
        QTest::addColumn<Shortcut>("shortcut");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("rosette default") << Shortcut::defaultRosace() << "Ctrl+Alt+Espace"
                                         << "Contrôle Alt Espace";
        QTest::newRow("search default") << Shortcut::defaultSearch() << "Ctrl+Alt+Maj+Espace"
                                        << "Contrôle Alt Maj Espace";
        QTest::newRow("fallback") << Shortcut::fallbackRosace() << "Ctrl+Alt+R"
                                  << "Contrôle Alt R";
        QTest::newRow("function key alone") << Shortcut{96, none, "F5"} << "F5"
                                            << "F5";
        QTest::newRow("every modifier in order")
            << Shortcut{0, Shortcut::command | Shortcut::shift | Shortcut::option | Shortcut::control, "A"}
            << "Ctrl+Alt+Maj+Super+A"
            << "Contrôle Alt Maj Super A";
        // The space bar reads the same whatever label was stored with it.
        QTest::newRow("space stored in English") << Shortcut{49, alt, "Space"} << "Alt+Espace"
                                                 << "Alt Espace";
        // An unknown bit is kept but shows nothing.
        QTest::newRow("unknown modifier bit") << Shortcut{15, Shortcut::Modifiers::fromInt(16), "R"} << "R"
                                              << "R";
    }
    void texts()
    {
        QFETCH(Shortcut, shortcut);
        QFETCH(QString, display);
        QFETCH(QString, spoken);
        QCOMPARE(shortcut.displayString(), display);
        QCOMPARE(shortcut.spokenDescription(), spoken);
    }

    void keyLabels()
    {
        QCOMPARE(Shortcut::keyLabel(KeyCode::space), QString("Espace"));
        QCOMPARE(Shortcut::keyLabel(122), QString("F1"));
        QCOMPARE(Shortcut::keyLabel(90), QString("F20"));
        QCOMPARE(Shortcut::keyLabel(KeyCode::upArrow), QString("↑"));
        QCOMPARE(Shortcut::keyLabel(KeyCode::r), std::nullopt);
    }

    void rejection_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<Shortcut::Modifiers>("modifiers");
        QTest::addColumn<std::optional<Shortcut::Rejection>>("expected");
        using R = Shortcut::Rejection;
        const std::optional<R> accepted;
        // Reserved keys come first, whatever the modifiers.
        QTest::newRow("Ctrl+Alt+Escape") << KeyCode::escape << ctrlAlt << std::optional(R::reservedKey);
        QTest::newRow("Alt+Tab") << KeyCode::tab << alt << std::optional(R::reservedKey);
        QTest::newRow("Ctrl+Alt+Backspace") << KeyCode::backspace << ctrlAlt << std::optional(R::reservedKey);
        QTest::newRow("Super+A") << 0 << Shortcut::Modifiers(Shortcut::command)
                                 << std::optional(R::needsControlOrOption);
        QTest::newRow("Maj+R") << KeyCode::r << Shortcut::Modifiers(Shortcut::shift)
                               << std::optional(R::needsControlOrOption);
        QTest::newRow("F1 alone") << 122 << none << accepted;
        QTest::newRow("Super+F1") << 122 << Shortcut::Modifiers(Shortcut::command) << accepted;
        QTest::newRow("Alt+Space") << KeyCode::space << alt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Space") << KeyCode::space << ctrl << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+Space") << KeyCode::space << ctrlAlt << accepted;
        QTest::newRow("Alt+F4") << 118 << alt << std::optional(R::reservedBySystem);
        QTest::newRow("Alt+F5") << 96 << alt << accepted;
        QTest::newRow("Ctrl+Alt+F12") << 111 << ctrlAlt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+F13") << 105 << ctrlAlt << accepted;
        QTest::newRow("Ctrl+Alt+Suppr")
            << KeyCode::forwardDelete << ctrlAlt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+T") << KeyCode::t << ctrlAlt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+L") << KeyCode::l << ctrlAlt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+Maj+T") << KeyCode::t << (ctrlAlt | Shortcut::shift) << accepted;
        QTest::newRow("Ctrl+Left") << KeyCode::leftArrow << ctrl << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+Up") << KeyCode::upArrow << ctrlAlt << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Alt+Maj+Down")
            << KeyCode::downArrow << (ctrlAlt | Shortcut::shift) << std::optional(R::reservedBySystem);
        QTest::newRow("Ctrl+Maj+Left") << KeyCode::leftArrow << (ctrl | Shortcut::shift) << accepted;
        QTest::newRow("Alt+Left") << KeyCode::leftArrow << alt << accepted;
        QTest::newRow("Ctrl+Alt+R") << KeyCode::r << ctrlAlt << accepted;
    }
    void rejection()
    {
        QFETCH(int, keyCode);
        QFETCH(Shortcut::Modifiers, modifiers);
        QFETCH(std::optional<Shortcut::Rejection>, expected);
        QCOMPARE(Shortcut::rejection(keyCode, modifiers), expected);
    }

    void json_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<std::optional<Shortcut>>("expected");
        QTest::newRow("stored form") << QByteArray(R"({"keyCode":15,"modifiers":3,"key":"R"})")
                                     << std::optional(Shortcut{15, ctrlAlt, "R"});
        QTest::newRow("other members ignored")
            << QByteArray(R"({"keyCode":49,"modifiers":2,"key":"Espace","label":"x"})")
            << std::optional(Shortcut{49, alt, "Espace"});
        QTest::newRow("unknown bit kept")
            << QByteArray(R"({"keyCode":15,"modifiers":16,"key":"R"})")
            << std::optional(Shortcut{15, Shortcut::Modifiers::fromInt(16), "R"});
        QTest::newRow("no key") << QByteArray(R"({"keyCode":15,"modifiers":2})") << std::optional<Shortcut>();
        QTest::newRow("key code as text")
            << QByteArray(R"({"keyCode":"15","modifiers":2,"key":"R"})") << std::optional<Shortcut>();
        QTest::newRow("fractional key code")
            << QByteArray(R"({"keyCode":15.5,"modifiers":2,"key":"R"})") << std::optional<Shortcut>();
        QTest::newRow("key code past 32 bits")
            << QByteArray(R"({"keyCode":4294967296,"modifiers":2,"key":"R"})") << std::optional<Shortcut>();
        QTest::newRow("key as number")
            << QByteArray(R"({"keyCode":15,"modifiers":2,"key":5})") << std::optional<Shortcut>();
    }
    void json()
    {
        QFETCH(QByteArray, json);
        QFETCH(std::optional<Shortcut>, expected);
        const std::optional<Shortcut> decoded = Shortcut::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(decoded, expected);
        if (decoded)
            QCOMPARE(Shortcut::fromJson(decoded->toJson()), decoded);
    }

    void jsonMembers()
    {
        const QJsonObject object = Shortcut{15, alt, "R"}.toJson();
        QCOMPARE(object, (QJsonObject{{"keyCode", 15}, {"modifiers", 2}, {"key", "R"}}));
    }

    // The positions of the stored form land on the same physical keys of the X server.
    void x11KeyCodes_data()
    {
        QTest::addColumn<int>("keyCode");
        QTest::addColumn<quint32>("x11");
        QTest::newRow("space") << KeyCode::space << 65u;
        QTest::newRow("escape") << KeyCode::escape << 9u;
        QTest::newRow("R") << KeyCode::r << 27u;
        QTest::newRow("Z") << KeyCode::z << 52u;
        QTest::newRow("A") << 0 << 38u;
        QTest::newRow("F1") << 122 << 67u;
        QTest::newRow("F13") << 105 << 191u;
        QTest::newRow("left") << KeyCode::leftArrow << 113u;
        QTest::newRow("return") << KeyCode::returnKey << 36u;
    }
    void x11KeyCodes()
    {
        QFETCH(int, keyCode);
        QFETCH(quint32, x11);
        QCOMPARE(KeyCodes::x11KeyCode(keyCode), x11);
        QCOMPARE(KeyCodes::keyCode(x11), keyCode);
    }

    void keyCodesOutsideTheNumbering()
    {
        QCOMPARE(KeyCodes::x11KeyCode(52), std::nullopt);
        QCOMPARE(KeyCodes::x11KeyCode(200), std::nullopt);
        QCOMPARE(KeyCodes::keyCode(0), std::nullopt);
        // Every position maps to a key of its own.
        QSet<quint32> seen;
        for (int code = 0; code < 128; ++code) {
            if (const auto x11 = KeyCodes::x11KeyCode(code)) {
                QVERIFY2(!seen.contains(*x11), qPrintable(QString::number(code)));
                seen.insert(*x11);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestShortcut)
#include "tst_shortcut.moc"
