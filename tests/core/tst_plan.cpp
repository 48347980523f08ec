#include "core/DecodingError.h"
#include "core/Plan.h"

#include <QJsonDocument>
#include <QSet>
#include <QtTest>

using namespace quorvane;

class PlanTest : public QObject
{
    Q_OBJECT
private slots:
    void accessors()
    {
        const auto trash = FileOperation::trash("/a/x");
        QVERIFY(!trash.destinationPath());
        QCOMPARE(trash.withDestination("/a/y"), trash);
        const auto convert = FileOperation::convert("/a/x.png", "/a/x.jpg", 2048);
        const auto moved = convert.withDestination("/a/z.jpg");
        QCOMPARE(moved.maxPixelSide, std::optional<int>(2048));
        QCOMPARE(*moved.destinationPath(), QStringLiteral("/a/z.jpg"));
        QCOMPARE(moved.source, QStringLiteral("/a/x.png"));
    }

    void equalityAndHashing()
    {
        QVERIFY(FileOperation::convert("/a", "/b", 2048) != FileOperation::convert("/a", "/b"));
        QVERIFY(FileOperation::move("/a", "/b") != FileOperation::rename("/a", "/b"));
        QCOMPARE(qHash(FileOperation::move("/a", "/b")), qHash(FileOperation::move("/a", "/b")));
        QSet<FileOperation> set{FileOperation::move("/a", "/b"), FileOperation::move("/a", "/b"),
                                FileOperation::trash("/a")};
        QCOMPARE(set.size(), 2);

        const Plan p1{{"/s"}, {FileOperation::trash("/s/a"), FileOperation::trash("/s/b")}};
        Plan p2 = p1;
        std::swap(p2.operations[0], p2.operations[1]);
        QVERIFY(p1 != p2);
        const Plan p3{{"/s", "/t"}, {}};
        const Plan p4{{"/t", "/s"}, {}};
        QVERIFY(p3 != p4);
    }

    void jsonRoundTrip()
    {
        const Plan plan{
            {"/home/u/Téléchargements"},
            {FileOperation::move("/home/u/Téléchargements/a.pdf", "/home/u/Téléchargements/Documents/a.pdf"),
             FileOperation::rename("/x/a", "/x/b"), FileOperation::trash("/x/c"),
             FileOperation::convert("/x/d.png", "/x/d.jpg", 2048), FileOperation::convert("/x/e", "/x/f")}};
        const QByteArray bytes = QJsonDocument(plan.toJson()).toJson();
        QCOMPARE(Plan::fromJson(QJsonDocument::fromJson(bytes).object()), plan);
        // maxPixelSide is written only when present.
        QVERIFY(!plan.operations[4].toJson().value("convert").toObject().contains("maxPixelSide"));
        QCOMPARE(plan.operations[3].toJson().value("convert").toObject().value("maxPixelSide").toInt(), 2048);
    }

    void decodingErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind"); // -1: decodes
        QTest::addColumn<QString>("description");
        const int mismatch = int(DecodingError::Kind::typeMismatch);
        const int missing = int(DecodingError::Kind::keyNotFound);
        const QString keys = "Invalid number of keys found, expected one.";
        QTest::newRow("empty") << QByteArray("{}") << mismatch << keys;
        QTest::newRow("two cases")
            << QByteArray(R"({"move":{"source":"/a","destination":"/b"},"trash":{"source":"/a"}})")
            << mismatch << keys;
        QTest::newRow("unknown key ignored")
            << QByteArray(R"({"move":{"source":"/a","destination":"/b"},"other":1})") << -1 << QString();
        QTest::newRow("rename without destination")
            << QByteArray(R"({"rename":{"source":"/a"}})") << missing
            << QString("No value associated with key \"destination\".");
        QTest::newRow("trash without source") << QByteArray(R"({"trash":{}})") << missing
                                              << QString("No value associated with key \"source\".");
        const QString notInt = "Expected to decode Int but found another value instead.";
        QTest::newRow("maxPixelSide beyond int")
            << QByteArray(R"({"convert":{"source":"/a","destination":"/b","maxPixelSide":1e12}})") << mismatch
            << notInt;
        QTest::newRow("fractional maxPixelSide")
            << QByteArray(R"({"convert":{"source":"/a","destination":"/b","maxPixelSide":2048.5}})")
            << mismatch << notInt;
        QTest::newRow("maxPixelSide as text")
            << QByteArray(R"({"convert":{"source":"/a","destination":"/b","maxPixelSide":"2048"}})")
            << mismatch << notInt;
        QTest::newRow("null maxPixelSide")
            << QByteArray(R"({"convert":{"source":"/a","destination":"/b","maxPixelSide":null}})") << -1
            << QString();
    }
    void decodingErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        QFETCH(QString, description);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        if (kind < 0) {
            const FileOperation operation = FileOperation::fromJson(object);
            QVERIFY(!operation.maxPixelSide);
            return;
        }
        try {
            FileOperation::fromJson(object, "operations.0");
            QFAIL("decoded");
        } catch (const DecodingError& error) {
            QCOMPARE(int(error.kind), kind);
            QCOMPARE(error.description(), description);
            QVERIFY(error.codingPath.startsWith("operations.0"));
        }
    }

    void planRequiresBothKeys()
    {
        QVERIFY_THROWS_EXCEPTION(DecodingError,
                                 Plan::fromJson(QJsonDocument::fromJson(R"({"scope":[]})").object()));
        QVERIFY_THROWS_EXCEPTION(DecodingError,
                                 Plan::fromJson(QJsonDocument::fromJson(R"({"operations":[]})").object()));
        QCOMPARE(Plan::fromJson(QJsonDocument::fromJson(R"({"scope":[],"operations":[],"x":2})").object()),
                 Plan{});
    }
};

QTEST_GUILESS_MAIN(PlanTest)
#include "tst_plan.moc"
