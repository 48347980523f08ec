/*
 * Checks the Unicode text helpers on input where comparing or cutting by UTF-16 unit goes wrong,
 * such as decomposed accents, joined emoji, surrogate pairs and unusual line breaks. The folding
 * and character tests are table driven: Qt runs the _data method first, then calls the matching
 * method once per row, which fetches its columns by name. The other tests call the helpers
 * directly, and no state is shared between tests.
 */
#include "core/TextRules.h"

#include <QtTest>

using namespace quorvane;

class TextRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("accent and case") << QString("Écran") << QString("ecran");
        QTest::newRow("decomposed") << QString("E\u0301CRAN") << QString("ecran");
        QTest::newRow("dotted capital I") << QString("\u0130stanbul") << QString("istanbul");
        // Both sigmas become σ: the last one does not turn into the final form ς, so a letter
        // folds the same way wherever it stands.
        QTest::newRow("Greek final sigma") << QString("ΣΑΣ") << QString("σασ");
        QTest::newRow("Portuguese") << QString("Gravação") << QString("gravacao");
        QTest::newRow("Japanese unchanged") << QString("スクリーンショット") << QString("スクリーンショット");
        // ビ decomposes into ヒ plus the mark U+3099, and デ into テ plus the same mark; オ carries
        // none and stays.
        QTest::newRow("voiced kana lose the mark") << QString("ビデオ") << QString("ヒテオ");
        QTest::newRow("enclosing mark") << QString("a\u20DD") << QString("a");
        QTest::newRow("emoji kept") << QString("Fête 🎉") << QString("fete 🎉");
    }
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text::folded(text), expected);
    }

    void canonicalEquivalence()
    {
        QVERIFY(text::canonicallyEqual(QString("A\u0300 trier"), QString("À trier")));
        QVERIFY(!text::canonicallyEqual(QString("à trier"), QString("À trier")));
        // The decomposed text has one more code unit than the prefix it matches, so the prefix
        // length cannot be used as an offset into the text.
        QVERIFY(text::hasCanonicalPrefix(QString("capture d'e\u0301cran 1.png"), QString("capture d'écran")));
        QVERIFY(text::hasCanonicalPrefix(QString("screenshot"), QString("screenshot")));
        // The prefix must end where a user-perceived character ends.
        QVERIFY(!text::hasCanonicalPrefix(QString("screenshot\u0308 x"), QString("screenshot")));
        QVERIFY(!text::hasCanonicalPrefix(QString("screen"), QString("screenshot")));
    }

    void characters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstTwo");
        QTest::addColumn<QString>("withoutLast");
        QTest::newRow("empty") << QString() << 0 << QString() << QString();
        QTest::newRow("decomposed accents")
            << QString("e\u0301te\u0301") << 3 << QString("e\u0301t") << QString("e\u0301t");
        // A family emoji joined with U+200D is one character.
        QTest::newRow("joined emoji") << QString("👩\u200D👩\u200D👧x👍🏽") << 3
                                      << QString("👩\u200D👩\u200D👧x") << QString("👩\u200D👩\u200D👧x");
        // Each ideograph takes two UTF-16 units, so the string has size 6 but counts 3.
        QTest::newRow("supplementary ideographs")
            << QString("𠀀𠀁𠀂") << 3 << QString("𠀀𠀁") << QString("𠀀𠀁");
        // Regional indicators pair up from the left: four code points make two flags, and dropping
        // the last character removes two code points.
        QTest::newRow("flag pair") << QString("🇫🇷🇯🇵") << 2 << QString("🇫🇷🇯🇵") << QString("🇫🇷");
    }
    void characters()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, firstTwo);
        QFETCH(QString, withoutLast);
        QCOMPARE(text::characterCount(text), count);
        QCOMPARE(text::leftCharacters(text, 2), firstTwo);
        QCOMPARE(text::droppingLastCharacter(text), withoutLast);
    }

    void classesAndSplits()
    {
        QCOMPARE(text::lines(QString("a\r\nb\n\nc\u2028d\u0085e\rf")),
                 (QStringList{"a", "b", "", "c", "d", "e", "f"}));
        // A null string still gives one empty line, not an empty list.
        QCOMPARE(text::lines(QString()), QStringList{QString()});
        // Digits, underscore, apostrophe and space all end a run and are left out, so 4031 yields
        // nothing. The ideograph outside the basic plane has to be read as one code point to stay
        // in its run.
        QCOMPARE(text::letterRuns(QString("img_4031 d'écran 名称未設定𠀀x")),
                 (QStringList{"img", "d", "écran", "名称未設定𠀀x"}));
        QVERIFY(text::isControl(0x200B) && text::isControl(0x200D) && text::isControl(0x07));
        QVERIFY(!text::isControl(U'a'));
        QVERIFY(text::isWhiteSpace(0x3000) && text::isWhiteSpace(0xA0) && text::isWhiteSpace(U'\t'));
        QVERIFY(!text::isWhiteSpace(0x200B));
        const auto dots = [](char32_t c) { return c == U'.' || c == U' '; };
        // Only the ends are cut: the dot and space between a and b match the predicate too, yet
        // stay.
        QCOMPARE(text::trimmed(QString(" ..a. b.. "), dots), QString("a. b"));
        QCOMPARE(text::trimmed(QString(" .. "), dots), QString());
        // An unpaired surrogate is one code point of its own and never pairs across the edge.
        QCOMPARE(text::trimmed(QString(QChar(0xD800)) + ".", dots), QString(QChar(0xD800)));
    }
};

QTEST_GUILESS_MAIN(TextRulesTest)
#include "tst_text_rules.moc"
