#include "ExecutionFixtures.h"
#include "execution/ConversionRegistry.h"
#include "execution/FileFailure.h"

#include <QtTest>
#include <stdexcept>

using namespace quorvane;

Q_DECLARE_METATYPE(quorvane::ConversionFamily)

class ConversionRegistryTest : public QObject
{
    Q_OBJECT

private slots:
    // A request whose family has no converter fails with that family's own code, even when every
    // other family has one: it never falls through to another converter.
    void familyWithoutConverterFailsWithItsCode_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<ConversionFamily>("family");
        QTest::addColumn<int>("code");
        QTest::newRow("image") << "/a/photo.png" << ConversionFamily(ConversionFamily::images) << -2;
        QTest::newRow("no family") << "/a/notes.xyz" << ConversionFamily(ConversionFamily::images) << -2;
        QTest::newRow("document") << "/a/rapport.docx" << ConversionFamily(ConversionFamily::documents) << -4;
        QTest::newRow("pdf") << "/a/scan.pdf" << ConversionFamily(ConversionFamily::pdfs) << -5;
        QTest::newRow("video") << "/a/clip.mov" << ConversionFamily(ConversionFamily::videos) << -7;
        QTest::newRow("workbook") << "/a/Budget.xlsx" << ConversionFamily(ConversionFamily::spreadsheets)
                                  << -9;
    }
    void familyWithoutConverterFailsWithItsCode()
    {
        QFETCH(QString, source);
        QFETCH(ConversionFamily, family);
        QFETCH(int, code);
        QCOMPARE(ConversionFamily::of(source).value_or(ConversionFamily::images), family);
        QStringList called;
        ConversionRegistry others;
        for (const ConversionFamily::Case other : ConversionFamily::allCases)
            if (other != family)
                others.add(other, [&called, other](const ConversionRequest&) {
                    called.append(QString::number(other));
                });
        for (const ConversionRegistry& registry : {ConversionRegistry(), others}) {
            QVERIFY(!registry.handles(family));
            try {
                registry.convert(ConversionRequest{source, "/a/out", "/a/.out.partial", std::nullopt});
                QFAIL("a conversion without a converter went through");
            } catch (const FileFailure& failure) {
                QCOMPARE(failure.reason, FailureReason::other(code));
            }
        }
        QCOMPARE(called, QStringList{});
    }

    void secondConverterForAFamilyIsRefused()
    {
        ConversionRegistry registry;
        QString called;
        registry.add(ConversionFamily::videos, [&](const ConversionRequest&) { called = "first"; });
        QVERIFY_THROWS_EXCEPTION(
            std::logic_error,
            registry.add(ConversionFamily::videos, [&](const ConversionRequest&) { called = "second"; }));
        registry.convert(ConversionRequest{"/a/clip.mp4", "/a/clip.mov", "/a/.clip.partial", std::nullopt});
        QCOMPARE(called, QString("first"));
    }
};

QTEST_GUILESS_MAIN(ConversionRegistryTest)
#include "tst_conversion_registry.moc"
