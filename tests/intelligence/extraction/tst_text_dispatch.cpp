// The one entry of the text extraction: which reader a file goes to, by its extension, its size and
// its type, and the one line of at most `limit` characters that comes out.

#include "intelligence/extraction/NormalisedText.h"

#include <QTest>

using namespace quorvane;

class TextDispatchTest : public QObject
{
    Q_OBJECT

private slots:
    void normalisation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("line");
        QTest::newRow("white space of every kind")
            << QStringLiteral("  un\n\ndeux\tet\u00A0 \u2028trois \u3000\r\n") << qsizetype(100)
            << "un deux et trois";
        QTest::newRow("cut after the first word keeps the space") << "  un  deux" << qsizetype(3) << "un ";
        QTest::newRow("exactly the limit") << "abc" << qsizetype(3) << "abc";
        QTest::newRow("limit zero") << "abc" << qsizetype(0) << "";
        QTest::newRow("only white space") << " \n\t " << qsizetype(10) << "";
        QTest::newRow("grapheme clusters count as one")
            << QStringLiteral("e\u0301te\u0301 😀👍🏽x") << qsizetype(6)
            << QStringLiteral("e\u0301te\u0301 😀👍🏽");
        QTest::newRow("other spaces stay")
            << QStringLiteral("a\u200Bb") << qsizetype(10) << QStringLiteral("a\u200Bb");
    }
    void normalisation()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, line);
        QCOMPARE(normalisedText(text, limit), line);
    }
};

QTEST_GUILESS_MAIN(TextDispatchTest)
#include "tst_text_dispatch.moc"
