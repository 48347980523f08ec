#include "TempTree.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"

#include <QFile>
#include <QtTest>
#include <limits>

using namespace quorvane;

namespace {

// A row of a sentence table: what to call, and the French and English texts expected.
struct Sentence
{
    const char* name;
    std::function<QString()> make;
    QString french;
    QString english;
};

const QChar kNarrowSpace(0x202F); // French grouping separator
const QChar kNoBreakSpace(0x00A0);

QString fr(const char* text)
{
    return QString::fromUtf8(text);
}

QDateTime paris(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Paris"));
}

} // namespace

class WordingTest : public QObject
{
    Q_OBJECT

    // Runs the table once in French and once in English.
    void addSentences(const std::vector<Sentence>& sentences)
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        m_sentences = sentences;
        for (int i = 0; i < int(sentences.size()); ++i) {
            QTest::addRow("fr: %s", sentences[i].name) << QStringLiteral("fr") << i << sentences[i].french;
            QTest::addRow("en: %s", sentences[i].name) << QStringLiteral("en") << i << sentences[i].english;
        }
    }
    void checkSentence()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(QString, expected);
        QVERIFY(Translations::install(language));
        QCOMPARE(m_sentences[index].make(), expected);
    }

    std::vector<Sentence> m_sentences;

private slots:
    void initTestCase()
    {
        qputenv("TZ", "Europe/Paris");
        // The user's regional settings: France. The interface language is installed per row.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    void cleanupTestCase() { Translations::install(QStringLiteral("fr")); }

    // ---- Languages and locale -------------------------------------------------------------------

    void languages()
    {
        QCOMPARE(Translations::available(), (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));
        QCOMPARE(Translations::choose({QStringLiteral("en-GB"), QStringLiteral("fr-FR")}),
                 QStringLiteral("en"));
        QCOMPARE(Translations::choose({QStringLiteral("de-DE"), QStringLiteral("fr_CA")}),
                 QStringLiteral("fr"));
        // A language the interface lacks falls back to the source language.
        QCOMPARE(Translations::choose({QStringLiteral("de-DE")}), QStringLiteral("fr"));
        QCOMPARE(Translations::choose({}), QStringLiteral("fr"));
        QVERIFY(!Translations::install(QStringLiteral("de")));
        QCOMPARE(Translations::running(), QStringLiteral("fr"));
        QVERIFY(Translations::install(QStringLiteral("en")));
        QCOMPARE(Translations::running(), QStringLiteral("en"));
        QCOMPARE(Wording::items(2), QStringLiteral("2 items"));
        QVERIFY(Translations::install(QStringLiteral("fr")));
        QCOMPARE(Wording::items(2), fr("2 éléments"));
    }

    void locale_data()
    {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        const QStringList both{QStringLiteral("fr"), QStringLiteral("en")};
        QTest::newRow("English interface, Swiss habits") << both << QStringList{"en"} << "fr_CH"
                                                         << "en_CH";
        QTest::newRow("French interface, Canadian habits") << both << QStringList{"fr"} << "en_CA"
                                                           << "fr_CA";
        QTest::newRow("French interface, French habits") << both << QStringList{"fr"} << "fr_FR"
                                                         << "fr_FR";
        QTest::newRow("single localization") << QStringList{"fr"} << QStringList{"en"} << "de_DE"
                                             << "de_DE";
        QTest::newRow("no preferred localization") << both << QStringList{} << "de_DE"
                                                   << "de_DE";
    }
    void locale()
    {
        QFETCH(QStringList, localizations);
        QFETCH(QStringList, preferred);
        QFETCH(QString, current);
        QFETCH(QString, expected);
        QCOMPARE(Wording::localeFor(localizations, preferred, QLocale(current)).name(), expected);
    }

    // The interface language decides the language of numbers; the regional settings stay.
    void localeFollowsTheInterface()
    {
        Translations::install(QStringLiteral("en"));
        QCOMPARE(Wording::locale().language(), QLocale::English);
        Translations::install(QStringLiteral("fr"));
        QCOMPARE(Wording::locale().name(), QStringLiteral("fr_FR"));
    }

    // ---- Numbers and counts ---------------------------------------------------------------------

    void counts_data()
    {
        const QString thousand = QStringLiteral("1") + kNarrowSpace + QStringLiteral("000");
        addSentences({
            {"number 0", [] { return Wording::number(0); }, "0", "0"},
            {"number 1234", [] { return Wording::number(1234); }, QStringLiteral("1") + kNarrowSpace + "234",
             "1,234"},
            {"number -1234567", [] { return Wording::number(-1234567); },
             QStringLiteral("-1") + kNarrowSpace + "234" + kNarrowSpace + "567", "-1,234,567"},
            {"items 0", [] { return Wording::items(0); }, fr("0 éléments"), "0 items"},
            {"items 1", [] { return Wording::items(1); }, fr("1 élément"), "1 item"},
            {"items 2", [] { return Wording::items(2); }, fr("2 éléments"), "2 items"},
            {"items 1000", [] { return Wording::items(1000); }, thousand + fr(" éléments"), "1,000 items"},
            {"items -1", [] { return Wording::items(-1); }, fr("-1 éléments"), "-1 items"},
            {"tidyRuns 0", [] { return Wording::tidyRuns(0); }, "0 rangements", "0 tidy-ups"},
            {"tidyRuns 1", [] { return Wording::tidyRuns(1); }, "1 rangement", "1 tidy-up"},
            {"tidyRuns 2", [] { return Wording::tidyRuns(2); }, "2 rangements", "2 tidy-ups"},
            {"renames 1", [] { return Wording::renames(1); }, "1 renommage", "1 rename"},
            {"renames 1000", [] { return Wording::renames(1000); }, thousand + " renommages",
             "1,000 renames"},
            {"countPhrase", [] { return Wording::countPhrase(3, "un", "%1 autres"); }, "3 autres",
             "3 autres"},
        });
    }
    void counts() { checkSentence(); }

    // ---- Sizes ----------------------------------------------------------------------------------

    void sizes_data()
    {
        const QString nbsp(kNoBreakSpace);
        const QString nnbsp(kNarrowSpace);
        addSentences({
            {"0 bytes", [] { return Wording::byteSize(0); }, fr("Zéro Ko"), "Zero kB"},
            {"1 byte", [] { return Wording::byteSize(1); }, "1 octet", "1 byte"},
            {"2 bytes", [] { return Wording::byteSize(2); }, "2 octets", "2 bytes"},
            {"999 bytes", [] { return Wording::byteSize(999); }, "999 octets", "999 bytes"},
            {"1000 bytes", [] { return Wording::byteSize(1000); }, "1 Ko", "1 kB"},
            {"1499 bytes", [] { return Wording::byteSize(1499); }, "1 Ko", "1 kB"},
            {"1500 bytes", [] { return Wording::byteSize(1500); }, "2 Ko", "2 kB"},
            {"999 499 bytes", [] { return Wording::byteSize(999'499); }, "999 Ko", "999 kB"},
            {"999 500 bytes", [] { return Wording::byteSize(999'500); }, "1 Mo", "1 MB"},
            {"1 000 000 bytes", [] { return Wording::byteSize(1'000'000); }, "1 Mo", "1 MB"},
            {"12 345 678 bytes", [] { return Wording::byteSize(12'345'678); }, "12,3 Mo", "12.3 MB"},
            {"12 250 000 bytes", [] { return Wording::byteSize(12'250'000); }, "12,3 Mo", "12.3 MB"},
            {"999 949 999 bytes", [] { return Wording::byteSize(999'949'999); }, "999,9 Mo", "999.9 MB"},
            {"999 950 000 bytes", [] { return Wording::byteSize(999'950'000); }, "1 Go", "1 GB"},
            {"1 234 567 890 bytes", [] { return Wording::byteSize(1'234'567'890); }, "1,23 Go", "1.23 GB"},
            {"2 TB", [] { return Wording::byteSize(2'000'000'000'000); }, "2 To", "2 TB"},
            {"negative", [] { return Wording::byteSize(-12'345'678); }, "-12,3 Mo", "-12.3 MB"},
            {"largest", [] { return Wording::byteSize(std::numeric_limits<qint64>::max()); },
             "9" + nnbsp + fr("223,37 Po"), "9,223.37 PB"},
            {"megabytes 1 500 000", [] { return Wording::megabytes(1'500'000); }, "2 Mo", "2 MB"},
            {"megabytes 499 999", [] { return Wording::megabytes(499'999); }, "0 Mo", "0 MB"},
            {"megabytes 500 000", [] { return Wording::megabytes(500'000); }, "1 Mo", "1 MB"},
            {"megabytes 0", [] { return Wording::megabytes(0); }, "0 Mo", "0 MB"},
            {"megabytes 1 234 567 890 123", [] { return Wording::megabytes(1'234'567'890'123); },
             "1" + nnbsp + "234" + nnbsp + "568 Mo", "1,234,568 MB"},
            {"gigabyte number", [] { return Wording::gigabyteNumber(1'234'000'000); }, "1,2", "1.2"},
            {"gigabyte number 0", [] { return Wording::gigabyteNumber(0); }, "0,0", "0.0"},
            {"gigabyte number 999 999 999", [] { return Wording::gigabyteNumber(999'999'999); }, "1,0",
             "1.0"},
            {"gigabyte number 1 260 000 000", [] { return Wording::gigabyteNumber(1'260'000'000); }, "1,3",
             "1.3"},
            {"gigabytes", [] { return Wording::gigabytes(1'234'000'000); }, "1,2" + nbsp + "Go",
             "1.2" + nbsp + "GB"},
            {"gigabytes 1 500 GB", [] { return Wording::gigabytes(1'500'000'000'000); },
             "1" + nnbsp + "500,0" + nbsp + "Go", "1,500.0" + nbsp + "GB"},
        });
    }
    void sizes() { checkSentence(); }

    // ---- Dates ----------------------------------------------------------------------------------

    void runDates_data()
    {
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        const QTimeZone zone("Europe/Paris");
        addSentences({
            {"earlier today", [=] { return Wording::runDate(paris(2024, 3, 15, 9, 5), now, zone); },
             fr("Aujourd'hui, 09:05"), "Today, 09:05"},
            {"just after midnight in Paris, still yesterday in UTC",
             [=] {
                 return Wording::runDate(QDateTime(QDate(2024, 3, 14), QTime(23, 30), Qt::UTC), now, zone);
             },
             fr("Aujourd'hui, 00:30"), "Today, 00:30"},
            {"yesterday at 23:59", [=] { return Wording::runDate(paris(2024, 3, 14, 23, 59), now, zone); },
             "Hier, 23:59", "Yesterday, 23:59"},
            {"two days ago", [=] { return Wording::runDate(paris(2024, 3, 13, 8, 0), now, zone); },
             "13 mars, 08:00", "Mar 13, 08:00"},
            {"earlier this year", [=] { return Wording::runDate(paris(2024, 1, 3, 14, 30), now, zone); },
             fr("3 janv., 14:30"), "Jan 3, 14:30"},
            {"last year", [=] { return Wording::runDate(paris(2023, 12, 31, 8, 0), now, zone); },
             fr("31 déc. 2023, 08:00"), "Dec 31, 2023, 08:00"},
            {"in another zone",
             [=] { return Wording::runDate(paris(2024, 3, 15, 9, 5), now, QTimeZone("America/New_York")); },
             fr("Aujourd'hui, 04:05"), "Today, 04:05"},
        });
    }
    void runDates() { checkSentence(); }

    // The clock follows the region: English on a French system keeps 24 hours (above), English in
    // the United States has 12, the hour still in two digits.
    void twelveHourClock()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Translations::install(QStringLiteral("en"));
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        const QTimeZone zone("Europe/Paris");
        QCOMPARE(Wording::runDate(paris(2024, 3, 15, 9, 5), now, zone),
                 QStringLiteral("Today, 09:05\u202FAM"));
        QCOMPARE(Wording::runDate(paris(2024, 3, 14, 23, 59), now, zone),
                 QStringLiteral("Yesterday, 11:59\u202FPM"));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        Translations::install(QStringLiteral("en"));
        QCOMPARE(Wording::runDate(paris(2024, 3, 14, 23, 59), now, zone), QStringLiteral("Yesterday, 23:59"));
    }

    void activities_data()
    {
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        addSentences({
            {"arrived yesterday", [=] { return Wording::activity(false, paris(2024, 3, 14, 9, 0), now); },
             fr("Arrivé hier"), "Arrived yesterday"},
            {"opened 3 days ago", [=] { return Wording::activity(true, paris(2024, 3, 12, 9, 0), now); },
             fr("Ouvert il y a 3 jours"), "Opened 3 days ago"},
            {"arrived 2 hours ago", [=] { return Wording::activity(false, paris(2024, 3, 15, 8, 0), now); },
             fr("Arrivé il y a 2 heures"), "Arrived 2 hours ago"},
            {"arrived 10 days ago", [=] { return Wording::activity(false, paris(2024, 3, 5, 10, 0), now); },
             fr("Arrivé la semaine dernière"), "Arrived last week"},
            {"opened 14 months ago", [=] { return Wording::activity(true, paris(2023, 1, 10, 10, 0), now); },
             fr("Ouvert l’année dernière"), "Opened last year"},
            {"arrived now", [=] { return Wording::activity(false, now, now); }, fr("Arrivé maintenant"),
             "Arrived now"},
        });
    }
    void activities() { checkSentence(); }

    // Dates read from the files themselves.
    void fileDates()
    {
        test::TempTree tree;
        const QString file = tree.file(QStringLiteral("Documents/Factures/edf.pdf"));
        QFile handle(file);
        QVERIFY(handle.open(QIODevice::ReadWrite));
        QVERIFY(handle.setFileTime(paris(2024, 1, 3, 14, 30), QFileDevice::FileModificationTime));
        handle.close();
        const QString missing = tree.path(QStringLiteral("Documents/Factures/parti.pdf"));

        Translations::install(QStringLiteral("fr"));
        QCOMPARE(Wording::fileDetail(file, paris(2024, 3, 15, 10, 0)), fr("Factures · 3 janv."));
        QCOMPARE(Wording::fileDetail(file, paris(2025, 3, 15, 10, 0)), fr("Factures · 3 janv. 2024"));
        QCOMPARE(Wording::modificationDate(file, paris(2024, 3, 15, 10, 0)), fr("3 janv."));
        // A date that cannot be read: the folder alone, and no date.
        QCOMPARE(Wording::fileDetail(missing, paris(2024, 3, 15, 10, 0)), QStringLiteral("Factures"));
        QCOMPARE(Wording::modificationDate(missing, paris(2024, 3, 15, 10, 0)), QString());
        Translations::install(QStringLiteral("en"));
        QCOMPARE(Wording::fileDetail(file, paris(2024, 3, 15, 10, 0)), fr("Factures · Jan 3"));
    }

    // ---- Paths and capitals ---------------------------------------------------------------------

    void pathLabels_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::newRow("two last components") << "/home/ana/Documents/Factures" << fr("Documents › Factures");
        QTest::newRow("trailing slash") << "/home/ana/Documents/Factures/" << fr("Documents › Factures");
        QTest::newRow("single component") << "/Factures"
                                          << "Factures";
        QTest::newRow("root") << "/"
                              << "/";
        QTest::newRow("two components") << "/media/Clé" << fr("media › Clé");
    }
    void pathLabels()
    {
        QFETCH(QString, path);
        QFETCH(QString, label);
        QCOMPARE(Wording::pathLabel(path), label);
    }

    void capitals()
    {
        QCOMPARE(Wording::capitalizedFirst(fr("relevés")), fr("Relevés"));
        QCOMPARE(Wording::capitalizedFirst(fr("été à Nice")), fr("Été à Nice"));
        QCOMPARE(Wording::capitalizedFirst(QString()), QString());
        QCOMPARE(Wording::capitalizedFirst(fr("ßa")), QStringLiteral("SSa"));
        // A letter with a combining accent stays one character.
        QCOMPARE(Wording::capitalizedFirst(QStringLiteral("e\u0301te")), QStringLiteral("E\u0301te"));
        QCOMPARE(Wording::capitalizedFirst(QStringLiteral("3 fichiers")), QStringLiteral("3 fichiers"));
    }
};

QTEST_MAIN(WordingTest)
#include "tst_wording.moc"
