/*
 * Checks how a file filter decides which items it matches, how it reads words and numbers from
 * user text, and how it converts to and from JSON. The checks that touch files build a fresh
 * temporary tree, give its files exact names, sizes, dates or extended attributes, and ask the
 * filter about them at a moment passed in explicitly. Text, number, size and JSON error cases are
 * tables whose rows feed one shared check. The JSON checks cover round trips as well as the kind
 * and location of decoding errors.
 */
#include "FakeFileStatusReader.h"
#include "TempTree.h"
#include "core/DecodingError.h"
#include "core/FileFilter.h"
#include "platform/ExtendedAttributes.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace quorvane;
using test::TempTree;

namespace {

// Sets a user attribute; false when the file system refuses user attributes.
bool setAttribute(const QString& path, const char* name, const QByteArray& value)
{
    // The length is passed explicitly, so a value may hold NUL bytes, and flags of 0 create the
    // attribute or replace an existing one.
    if (::setxattr(QFile::encodeName(path).constData(), name, value.constData(), size_t(value.size()), 0) ==
        0)
        return true;
    // Only a lack of support is reported to the caller, which may then skip. Any other failure
    // aborts the run, so a broken setup can't pass for an unsupported file system.
    if (errno == ENOTSUP || errno == EOPNOTSUPP)
        return false;
    qFatal("setxattr failed: %s", strerror(errno));
}

// QCOMPARE in a helper returns from the helper alone: on failure the test is marked failed, but
// the calling slot carries on with the file's date unchanged.
void setModificationTime(const QString& path, qint64 seconds, long nanoseconds)
{
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    // With AT_SYMLINK_NOFOLLOW a link would itself be dated, not its target.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Creates the file empty and then extends it by name, so a size of several million bytes needs no
// content in memory.
QString sizedFile(TempTree& tree, const QString& name, qint64 size)
{
    const QString path = tree.file(name, {});
    QFile file(path);
    if (!file.resize(size))
        qFatal("cannot resize %s", qPrintable(path));
    return path;
}

// Fixed once before any test runs, so all checks share one reference moment. Files created during
// a test are normally dated at or after it, which is why the age checks set modification times
// themselves.
const QDateTime now = QDateTime::currentDateTimeUtc();

} // namespace

// Qt Test runs each private slot as a test, and a slot named with the suffix _data fills the rows
// for the slot of the same name without it.
class FileFilterTest : public QObject
{
    Q_OBJECT
private slots:
    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("two spaces") << "Facture  2024" << QStringList{"facture", "2024"};
        // The line separator U+2028 counts as whitespace too, so nothing is left to form a word.
        QTest::newRow("blank") << QString(" \n\t\u2028 ") << QStringList{};
        // The paragraph separator U+2029 splits the text, and both halves fold to the same word.
        // Repeated words are kept, not merged.
        QTest::newRow("diacritics and case")
            << QString("\u00c9t\u00e9\u2029ETE") << QStringList{"ete", "ete"};
        QTest::newRow("no-break space") << QString("a\u00a0b\u202fc") << QStringList{"a", "b", "c"};
        // The accent is a separate code point here, yet the result is the same as for a composed
        // letter.
        QTest::newRow("decomposed") << QString("Cafe\u0301 cr\u00e8me") << QStringList{"cafe", "creme"};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(foldedWords(text), words);
    }

    void emptiness()
    {
        FileFilter filter;
        QVERIFY(filter.isEmpty());
        // A name of nothing but whitespace holds no words, so it sets no condition.
        filter.nameContains = " \n \t";
        QVERIFY(filter.isEmpty());
        filter.origin = QString(" \t\u00a0");
        QVERIFY(filter.isEmpty());
        // Line breaks are not trimmed from an origin.
        filter.origin = "\n";
        QVERIFY(!filter.isEmpty());
        filter = {};
        filter.categories = {FileCategory::images};
        QVERIFY(!filter.isEmpty());
        filter = {};
        // Zero is a condition in its own right, distinct from an unset value; the same holds for
        // the size below.
        filter.olderThanDays = 0;
        QVERIFY(!filter.isEmpty());
        filter = {};
        filter.largerThanMegabytes = 0.0;
        QVERIFY(!filter.isEmpty());
    }

    void emptyFilterMatchesEveryItem()
    {
        TempTree tree;
        const FileFilter filter;
        QVERIFY(filter.matches(tree.file("a.txt"), now));
        QVERIFY(filter.matches(tree.folder("folder"), now));
        // The link itself is the item, so a missing target does not matter. The next check shows
        // that a path with nothing at it fails even the empty filter.
        QVERIFY(filter.matches(tree.link("dangling", tree.path("nowhere")), now));
        QVERIFY(!filter.matches(tree.path("nowhere"), now));
    }

    void namesAndCategories()
    {
        TempTree tree;
        FileFilter filter;
        // Every word must occur in the folded name, in whatever order: "facture" and "2024" are
        // both found in "2024-FACTURE-été.pdf", while "Facture.pdf" lacks the second.
        filter.nameContains = "Facture  2024";
        QVERIFY(filter.matches(tree.file(QString("2024-FACTURE-\u00e9t\u00e9.pdf")), now));
        QVERIFY(!filter.matches(tree.file("Facture.pdf"), now));
        filter.nameContains = QString("ETE");
        QVERIFY(filter.matches(tree.file(QString("2024-FACTURE-e\u0301te\u0301.pdf")), now));

        filter = {};
        // One fitting category is enough, and the case of the suffix does not count: photo.JPG
        // passes as an image, chanson.mp3 as audio.
        filter.categories = {FileCategory::images, FileCategory::audio};
        QVERIFY(filter.matches(tree.file("photo.JPG"), now));
        QVERIFY(filter.matches(tree.file("chanson.mp3"), now));
        QVERIFY(!filter.matches(tree.file("notes.txt"), now));
    }

    void origins()
    {
        TempTree tree;
        const QString fromSite = tree.file("from-site.zip");
        const QString referred = tree.file("referred.zip");
        const QString plain = tree.file("plain.zip");
        // The first write doubles as the probe for attribute support. Once it has succeeded, a
        // later refusal is a failure, not a reason to skip.
        if (!setAttribute(fromSite, "user.xdg.origin.url", "https://www.EXAMPLE.org/files/a.zip"))
            QSKIP("the file system of the temporary folder refuses user extended attributes");
        // The address has 24 characters, so a length of 25 stores the closing NUL as well. The
        // source read back below comes without it.
        QVERIFY(
            setAttribute(referred, "user.xdg.referrer.url", QByteArray("https://ailleurs.fr/page\0", 25)));

        QCOMPARE(downloadSources(fromSite), QStringList{"https://www.EXAMPLE.org/files/a.zip"});
        QCOMPARE(downloadSources(referred), QStringList{"https://ailleurs.fr/page"});
        QCOMPARE(downloadSources(plain), QStringList{});
        // With both attributes present, the origin address is listed before the referrer.
        QVERIFY(setAttribute(fromSite, "user.xdg.referrer.url", "https://www.example.org/"));
        QCOMPARE(downloadSources(fromSite),
                 (QStringList{"https://www.EXAMPLE.org/files/a.zip", "https://www.example.org/"}));

        FileFilter filter;
        // Surrounding whitespace is dropped and case ignored, so this finds "EXAMPLE" inside the
        // address.
        filter.origin = "  Example\t";
        QVERIFY(filter.matches(fromSite, now));
        QVERIFY(!filter.matches(referred, now));
        QVERIFY(!filter.matches(plain, now));
        filter.origin = QString("AILLEURS.FR");
        QVERIFY(filter.matches(referred, now));

        // Bytes that are not UTF-8 are no source; the reader refuses values above its limit.
        const QString garbled = tree.file("garbled.zip");
        QVERIFY(setAttribute(garbled, "user.xdg.origin.url", "https://\xff\xfe.example"));
        QCOMPARE(downloadSources(garbled), QStringList{});
        const auto& attributes = platform::ExtendedAttributes::current();
        // The limit is inclusive and the raw value keeps its NUL: 25 bytes fit a limit of 25. A
        // limit of 24 gives no value at all, not a shortened one.
        QCOMPARE(attributes.value(referred, "user.xdg.referrer.url", 25),
                 QByteArray("https://ailleurs.fr/page\0", 25));
        QCOMPARE(attributes.value(referred, "user.xdg.referrer.url", 24), std::nullopt);
        // An absent attribute gives the same empty result as one above the limit.
        QCOMPARE(attributes.value(referred, "user.xdg.origin.url", 100), std::nullopt);
    }

    void age()
    {
        TempTree tree;
        // Forty days before the reference moment, in whole seconds, which leaves room for
        // thresholds on both sides: 30 days matches and 41 does not.
        const qint64 t = now.toSecsSinceEpoch() - 40 * 86400;
        const QString file = tree.file("old.txt");
        setModificationTime(file, t, 500000000);
        FileFilter filter;
        filter.olderThanDays = 30;
        const auto at = [&](qint64 seconds, int milliseconds) {
            return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + milliseconds, Qt::UTC);
        };
        // Whole seconds of the modification time: strictly older than 30 days.
        QVERIFY(!filter.matches(file, at(t + 30 * 86400, 0)));
        // The file is dated t plus 0.5 s, so at this moment its exact age is 0.2 s short of 30
        // days. It matches because the half second is dropped, leaving an age of 30 days and 0.3
        // s.
        QVERIFY(filter.matches(file, at(t + 30 * 86400, 300)));
        QVERIFY(filter.matches(file, now));
        filter.olderThanDays = 41;
        QVERIFY(!filter.matches(file, now));
        // The date the file entered its folder wins over its modification time when it is known.
        {
            // The fake is not handed to the filter; its existence is enough to affect the answers.
            // The braces end its lifetime, so the later checks read real dates again.
            test::FakeFileStatusReader fake;
            // The modification time alone, 40 days back, would match a threshold of 30 days, so
            // the refusal proves that the added date is the one used.
            fake.datesAdded.insert(file, now.addDays(-1));
            filter.olderThanDays = 30;
            QVERIFY(!filter.matches(file, now));
            fake.datesAdded.insert(file, now.addDays(-31));
            QVERIFY(filter.matches(file, now));
        }
        // Days 0: anything dated before now; a date in the future never.
        filter.olderThanDays = 0;
        QVERIFY(filter.matches(file, now));
        const QString future = tree.file("future.txt");
        setModificationTime(future, now.toSecsSinceEpoch() + 3600, 0);
        QVERIFY(!filter.matches(future, now));
        // A huge count of days never overflows into a match.
        filter.olderThanDays = std::numeric_limits<qint64>::max();
        QVERIFY(!filter.matches(file, now));
        // The opposite extreme puts the cutoff so far ahead that even a file dated in the future
        // counts as older.
        filter.olderThanDays = std::numeric_limits<qint64>::min();
        QVERIFY(filter.matches(future, now));
    }

    void size_data()
    {
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("matches");
        // The comparison is strict: 1.5 megabytes is 1500000 bytes, and a file of exactly that
        // size is not larger.
        QTest::newRow("equal") << 1.5 << qint64(1500000) << false;
        QTest::newRow("one more") << 1.5 << qint64(1500001) << true;
        // A megabyte is 1000000 bytes here; with 1048576 the sizes would be equal and the row
        // would not match.
        QTest::newRow("decimal megabytes") << 1.0 << qint64(1048576) << true;
        // The threshold works out at 1500000.5 bytes. Rounding it up to 1500001 would wrongly
        // exclude this file.
        QTest::newRow("fraction of a byte") << 1.5000005 << qint64(1500001) << true;
        QTest::newRow("zero") << 0.0 << qint64(0) << false;
        // A negative threshold is kept as it is, so even an empty file lies above it.
        QTest::newRow("negative") << -2.0 << qint64(0) << true;
        // Beyond 2^63 bytes: saturates at the largest size, never wraps to a negative threshold.
        QTest::newRow("beyond 64 bits") << 1e13 << qint64(5000000) << false;
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << qint64(5000000) << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(5000000) << false;
    }
    void size()
    {
        QFETCH(double, megabytes);
        QFETCH(qint64, bytes);
        QFETCH(bool, matches);
        TempTree tree;
        FileFilter filter;
        filter.largerThanMegabytes = megabytes;
        QCOMPARE(filter.matches(sizedFile(tree, "f.bin", bytes), now), matches);
        // 2^63 bytes is about 9.22e12 megabytes, so this picks the three rows whose threshold must
        // saturate.
        if (megabytes > 9.3e12)
            QCOMPARE(*filter.largerThanBytes(), std::numeric_limits<qint64>::max());
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value"); // 0 for none
        // Spaces between digits are skipped as grouping, and the comma serves as decimal mark.
        QTest::newRow("grouped with comma") << "1 234,5 Mo" << 1234.5;
        QTest::newRow("days") << "30 jours" << 30.0;
        QTest::newRow("trailing dot") << "12." << 12.0;
        // The point is taken as the decimal mark, so reading stops at the comma and the rest is
        // ignored.
        QTest::newRow("first mark decides") << "1.234,56" << 1.234;
        QTest::newRow("minus sign ignored") << "-3" << 3.0;
        // Zero is well formed but not positive, so it gives no number, just like text without
        // digits.
        QTest::newRow("zero") << "0,0" << 0.0;
        QTest::newRow("no digits") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no-break spaces") << QString("2\u00a0000\u202f000 octets") << 2000000.0;
        QTest::newRow("later in text") << "plus de 5,25 Go" << 5.25;
        QTest::newRow("exponent not read") << "1e5" << 1.0;
        // Arabic-Indic digits are not read as digits.
        QTest::newRow("other digits") << QString("\u0661\u0662") << 0.0;
        QTest::newRow("huge saturates")
            << QString(400, QLatin1Char('9')) << std::numeric_limits<double>::max();
        // The value is too small for a double and becomes zero, which then counts as no number.
        QTest::newRow("tiny is zero") << "0." + QString(400, QLatin1Char('0')) + "1" << 0.0;
    }
    void numbers()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        const auto parsed = parsePositiveNumber(text);
        if (value == 0)
            QCOMPARE(parsed, std::nullopt);
        else
            QCOMPARE(parsed, std::optional<double>(value));
    }

    void json()
    {
        FileFilter filter;
        filter.categories = {FileCategory::videos, FileCategory::documents};
        filter.nameContains = "facture";
        filter.origin = "example";
        filter.olderThanDays = 30;
        filter.largerThanMegabytes = 1.5;
        const QJsonObject object = filter.toJson();
        // Categories are written in a fixed order, not the order they were given in, each as an
        // object whose single key is the category name.
        QCOMPARE(object.value("categories").toArray(), (QJsonArray{QJsonObject{{"documents", QJsonObject{}}},
                                                                   QJsonObject{{"videos", QJsonObject{}}}}));
        QCOMPARE(object.value("olderThanDays").toInteger(), 30);
        QCOMPARE(FileFilter::fromJson(object), filter);

        // The unknown key must be ignored, and the absent days and size must stay unset.
        const QJsonObject bare{
            {"categories", QJsonArray{}}, {"nameContains", ""}, {"origin", ""}, {"extra", 1}};
        QCOMPARE(FileFilter::fromJson(bare), FileFilter{});
        // The two optional conditions are left out when unset, while the other three keys are
        // written even when empty.
        QCOMPARE(FileFilter{}.toJson().keys(), (QStringList{"categories", "nameContains", "origin"}));
        QJsonObject nulls = bare;
        // An explicit null reads the same as an absent key.
        nulls.insert("olderThanDays", QJsonValue::Null);
        nulls.insert("largerThanMegabytes", QJsonValue::Null);
        QCOMPARE(FileFilter::fromJson(nulls), FileFilter{});
        // A count of days too large for 64 bits saturates.
        QJsonObject huge = bare;
        huge.insert("olderThanDays", 1e30);
        QCOMPARE(FileFilter::fromJson(huge).olderThanDays, std::numeric_limits<qint64>::max());
        // An infinite size is written as the largest number JSON holds, so it survives a round trip.
        FileFilter infinite;
        infinite.largerThanMegabytes = std::numeric_limits<double>::infinity();
        QCOMPARE(FileFilter::fromJson(infinite.toJson()).largerThanMegabytes,
                 std::numeric_limits<double>::max());
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QJsonValue>("json");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("codingPath");
        // A valid minimal object; the rows below, except the last, each break a copy of it in one
        // place.
        const QJsonObject good{{"categories", QJsonArray{}}, {"nameContains", ""}, {"origin", ""}};
        QJsonObject noOrigin = good;
        noOrigin.remove("origin");
        // A missing key is reported at the object that should hold it, here the top level, hence
        // the empty path.
        QTest::newRow("no origin") << QJsonValue(noOrigin) << int(DecodingError::Kind::keyNotFound) << "";
        QJsonObject noCategories = good;
        noCategories.remove("categories");
        QTest::newRow("no categories")
            << QJsonValue(noCategories) << int(DecodingError::Kind::keyNotFound) << "";
        QJsonObject badCategory = good;
        // The first entry is valid and the second is a bare string, so the path must point to
        // index 1.
        badCategory.insert("categories", QJsonArray{QJsonObject{{"images", QJsonObject{}}}, "images"});
        QTest::newRow("bad category")
            << QJsonValue(badCategory) << int(DecodingError::Kind::typeMismatch) << "categories.1";
        QJsonObject fractionalDays = good;
        // The value has the right JSON type but is no whole number, so the kind is dataCorrupted,
        // unlike the text given as a size below.
        fractionalDays.insert("olderThanDays", 3.5);
        QTest::newRow("fractional days")
            << QJsonValue(fractionalDays) << int(DecodingError::Kind::dataCorrupted) << "olderThanDays";
        QJsonObject textSize = good;
        textSize.insert("largerThanMegabytes", "2");
        QTest::newRow("size as text")
            << QJsonValue(textSize) << int(DecodingError::Kind::typeMismatch) << "largerThanMegabytes";
        QTest::newRow("not an object")
            << QJsonValue(QJsonArray{}) << int(DecodingError::Kind::typeMismatch) << "";
    }
    void jsonErrors()
    {
        QFETCH(QJsonValue, json);
        QFETCH(int, kind);
        QFETCH(QString, codingPath);
        try {
            FileFilter::fromJson(json);
            // Reached only when decoding succeeds, so a row that is wrongly accepted fails here.
            QFAIL("decoded");
        } catch (const DecodingError& error) {
            QCOMPARE(int(error.kind), kind);
            QCOMPARE(error.codingPath, codingPath);
        }
    }

    void equalityAndHashing()
    {
        FileFilter a;
        a.categories = {FileCategory::images, FileCategory::audio};
        // The two names differ in code points but are canonically equivalent, and the categories
        // are given in opposite orders; neither may affect equality.
        a.nameContains = QString("caf\u00e9");
        FileFilter b;
        b.categories = {FileCategory::audio, FileCategory::images};
        b.nameContains = QString("cafe\u0301");
        QCOMPARE(a, b);
        // Equal filters must hash alike under the same seed, or lookups in a hash would miss them.
        QCOMPARE(qHash(a, 7), qHash(b, 7));
        b.largerThanMegabytes = 0.0;
        QVERIFY(a != b);
        a.largerThanMegabytes = 0.0;
        // With the sizes now equal, the days are the only difference: zero against unset.
        a.olderThanDays = 0;
        QVERIFY(a != b);
    }
};

QTEST_GUILESS_MAIN(FileFilterTest)
#include "tst_file_filter.moc"
