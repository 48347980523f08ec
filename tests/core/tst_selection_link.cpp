#include "OptionalPrinting.h"
#include "core/SelectionLink.h"

#include <QtTest>

using namespace quorvane;
using Target = SelectionLink::Target;
using Rejection = SelectionLink::Rejection;
using Parsed = SelectionLink::Parsed;

namespace {

QString pathOfBytes(int bytes)
{
    return "/" + QString(bytes - 1, QLatin1Char('a'));
}

QString fileItems(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << QStringLiteral("f=/f%1").arg(i);
    return "quorvane://sort?" + items.join('&');
}

} // namespace

Q_DECLARE_METATYPE(Parsed)

class TestSelectionLink : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<Parsed>("expected");
        const Parsed malformed = Rejection::malformed;
        QTest::newRow("one file") << "quorvane://sort?f=/a" << Parsed(Target::files({"/a"}));
        QTest::newRow("files in order, duplicates dropped")
            << "quorvane://sort?f=/b&f=/a&f=/b" << Parsed(Target::files({"/b", "/a"}));
        QTest::newRow("folder") << "quorvane://sort?d=/home/u/Téléchargements"
                                << Parsed(Target::folder("/home/u/Téléchargements"));
        QTest::newRow("encoded value")
            << "quorvane://sort?f=/a%20b%26c%3Dd%23e%C3%A9" << Parsed(Target::files({"/a b&c=d#eé"}));
        QTest::newRow("5000 items") << fileItems(5000) << Parsed([] {
            QStringList paths;
            for (int i = 0; i < 5000; ++i)
                paths << QStringLiteral("/f%1").arg(i);
            return Target::files(paths);
        }());
        QTest::newRow("5001 items") << fileItems(5001) << Parsed(Rejection::tooManyFiles);
        QTest::newRow("5001 unnamed items")
            << "quorvane://sort?" + QString("x&").repeated(5000) + "x" << Parsed(Rejection::tooManyFiles);
        QTest::newRow("no item") << "quorvane://sort?" << malformed;
        QTest::newRow("a path") << "quorvane://sort/?f=/a" << malformed;
        QTest::newRow("scheme case") << "QUORVANE://sort?f=/a" << malformed;
        QTest::newRow("host case") << "quorvane://SORT?f=/a" << malformed;
        QTest::newRow("fragment") << "quorvane://sort?f=/a#x" << malformed;
        QTest::newRow("user") << "quorvane://moi@sort?f=/a" << malformed;
        QTest::newRow("port") << "quorvane://sort:80?f=/a" << malformed;
        QTest::newRow("another scheme") << "file://sort?f=/a" << malformed;
        QTest::newRow("f and d") << "quorvane://sort?f=/a&d=/b" << malformed;
        QTest::newRow("two folders") << "quorvane://sort?d=/a&d=/b" << malformed;
        QTest::newRow("unknown name") << "quorvane://sort?x=/a" << malformed;
        QTest::newRow("upper-case name") << "quorvane://sort?F=/a" << malformed;
        QTest::newRow("no value") << "quorvane://sort?f" << malformed;
        QTest::newRow("empty value") << "quorvane://sort?f=" << malformed;
        QTest::newRow("relative") << "quorvane://sort?f=relative/path" << malformed;
        QTest::newRow("trailing slash") << "quorvane://sort?f=/a/" << malformed;
        QTest::newRow("double slash") << "quorvane://sort?f=/a//b" << malformed;
        QTest::newRow("dot") << "quorvane://sort?f=/a/./b" << malformed;
        QTest::newRow("dot dot") << "quorvane://sort?f=/a/../b" << malformed;
        QTest::newRow("root") << "quorvane://sort?d=/" << malformed;
        QTest::newRow("one bad path refuses all") << "quorvane://sort?f=/a&f=/b/..&f=/c" << malformed;
        QTest::newRow("encoded NUL") << "quorvane://sort?f=/a%00b" << malformed;
        QTest::newRow("not UTF-8") << "quorvane://sort?f=/a%FFb" << malformed;
        QTest::newRow("1023 bytes") << "quorvane://sort?f=" + pathOfBytes(1023)
                                    << Parsed(Target::files({pathOfBytes(1023)}));
        QTest::newRow("1024 bytes") << "quorvane://sort?f=" + pathOfBytes(1024) << malformed;
    }
    void parse()
    {
        QFETCH(QString, link);
        QFETCH(Parsed, expected);
        const Parsed parsed = SelectionLink::parse(link);
        if (const auto* rejection = std::get_if<Rejection>(&expected)) {
            QVERIFY2(std::holds_alternative<Rejection>(parsed), "accepted");
            QCOMPARE(std::get<Rejection>(parsed), *rejection);
        } else {
            QVERIFY2(std::holds_alternative<Target>(parsed), "refused");
            QCOMPARE(std::get<Target>(parsed).kind, std::get<Target>(expected).kind);
            QCOMPARE(std::get<Target>(parsed).paths, std::get<Target>(expected).paths);
        }
    }

    // Whatever a path holds, the link built for it parses back to it.
    void roundTrip_data()
    {
        QTest::addColumn<QStringList>("paths");
        QTest::newRow("plain") << QStringList{"/home/u/a.pdf"};
        QTest::newRow("delimiters and quotes")
            << QStringList{"/home/u/l'été & co/a=b?c#d.txt", "/home/u/\"dit\" 100%.txt", "/home/u/+ plus"};
        QTest::newRow("non-Latin and emoji") << QStringList{"/home/u/写真/😀.png", "/home/u/e\u0301.txt"};
        QTest::newRow("newline in a name") << QStringList{"/home/u/deux\nlignes"};
    }
    void roundTrip()
    {
        QFETCH(QStringList, paths);
        const std::optional<QString> files = SelectionLink::url(paths);
        QVERIFY(files);
        QVERIFY(files->startsWith("quorvane://sort?f="));
        const Parsed parsed = SelectionLink::parse(*files);
        QVERIFY(std::holds_alternative<Target>(parsed));
        QCOMPARE(std::get<Target>(parsed), Target::files(paths));

        const Parsed folder = SelectionLink::parse(SelectionLink::urlForFolder(paths.first()));
        QVERIFY(std::holds_alternative<Target>(folder));
        QCOMPARE(std::get<Target>(folder), Target::folder(paths.first()));
    }

    void buildsOnlyWhatCanBeSent()
    {
        QCOMPARE(SelectionLink::url({}), std::nullopt);
        QStringList many;
        for (int i = 0; i < 5001; ++i)
            many << QStringLiteral("/f%1").arg(i);
        QCOMPARE(SelectionLink::url(many), std::nullopt);
        many.removeLast();
        QVERIFY(SelectionLink::url(many));
        // Neither tested nor deduplicated when built.
        QCOMPARE(SelectionLink::url({"/a", "/a", "relatif"}), QString("quorvane://sort?f=/a&f=/a&f=relatif"));
    }
};

QTEST_GUILESS_MAIN(TestSelectionLink)
#include "tst_selection_link.moc"
