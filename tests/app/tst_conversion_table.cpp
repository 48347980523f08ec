#include "app/ConversionTable.h"

#include <QtTest>

using namespace quorvane;

// The application's conversions: each library claims its own families, none claimed twice (the
// registry refuses a second converter), and no family left without one.
class ConversionTableTest : public QObject
{
    Q_OBJECT

private slots:
    void everyFamilyHasAConverter_data()
    {
        QTest::addColumn<int>("family");
        for (const ConversionFamily::Case family : ConversionFamily::allCases)
            QTest::addRow("family %d", int(family)) << int(family);
    }
    void everyFamilyHasAConverter()
    {
        QFETCH(int, family);
        QVERIFY(allConversions().handles(ConversionFamily::Case(family)));
    }
};

QTEST_GUILESS_MAIN(ConversionTableTest)
#include "tst_conversion_table.moc"
