/*
 * Checks the French and English texts of Wording, the choice of language by Translations, and the
 * names that siblingName gives. A sentence table works in two stages: a function ending in _data
 * hands its rows to addSentences, which registers a French and an English row per sentence, then
 * Qt Test calls the slot of the same name once per row and checkSentence installs the row's
 * language, calls the stored function and compares. The other tests install the languages
 * themselves and compare directly. The interface language and the default QLocale are global to
 * the process and carry over from one test to the next, so a test that changes the regional
 * settings has to put France back. Dates are given with an explicit zone and a fixed "now", so
 * results do not depend on the day of the run.
 */
#include "TempTree.h"
#include "core/ConversionPlans.h"
#include "core/RuleAction.h"
#include "platform/FileManagerIntegration.h"
#include "ui/foundation/Translations.h"
#include "ui/foundation/Wording.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QtTest>
#include <cmath>
#include <limits>
#include <tuple>

using namespace quorvane;

namespace {

// A row of a sentence table: what to call, and the French and English texts expected.
struct Sentence
{
    // Used as the row's name in the test report. The pointer is stored without a copy of the text,
    // so it has to point at something lasting, such as a string literal.
    const char* name;
    // Called while the row runs, after its language is installed, which is how one function yields
    // both texts. By then the _data function has returned, so whatever the lambda needs has to be
    // captured by value.
    std::function<QString()> make;
    // Compared character for character, so the kind of space and the kind of apostrophe count: a
    // narrow no-break space in place of an ordinary one fails the row.
    QString french;
    QString english;
};

const QChar kNarrowSpace(0x202F); // French grouping separator
// Expected between number and unit in the texts of gigabytes(). A named constant keeps it visible,
// since in a literal it would look like an ordinary space.
const QChar kNoBreakSpace(0x00A0);

// Gives a QString from a UTF-8 literal, so that accents, "·" and "›" are decoded the same way
// everywhere and the result can be joined with + to a QChar or to another literal. English
// expectations use it too when they hold such characters.
QString fr(const char* text)
{
    return QString::fromUtf8(text);
}

// Takes the time shown by a clock in Paris, whatever the zone of the machine. In mid-March 2024
// Paris is one hour ahead of UTC, so paris(2024, 3, 15, 10, 0) is 09:00 UTC; the midnight and New
// York rows of runDates_data count on that.
QDateTime paris(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone("Europe/Paris"));
}

// The kind decides the verb of the sentence, "Arrivé" here and "Ouvert" for the function below;
// the date decides the rest.
ToSort::Activity arrived(const QDateTime& date)
{
    return {ToSort::Activity::Kind::arrived, date};
}

ToSort::Activity opened(const QDateTime& date)
{
    return {ToSort::Activity::Kind::opened, date};
}

} // namespace

// Qt Test runs the private slots without parameters in the order they are declared, and treats a
// slot ending in _data as the supplier of rows for the slot it is named after. The helpers
// therefore stay above "private slots:": as a slot, checkSentence would be run as a test of its
// own, with no row to fetch.
class WordingTest : public QObject
{
    Q_OBJECT

    // Runs the table once in French and once in English.
    void addSentences(const std::vector<Sentence>& sentences)
    {
        // Columns have to exist before the first row is added. The type of each one must match
        // both the value streamed into it below and the QFETCH in checkSentence, or Qt Test aborts
        // the run.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        // The functions go into a member and the rows carry their index alone, which avoids making
        // std::function a test column type. Qt Test calls a _data function just before running the
        // rows it made, so the table held here is the one those indexes refer to.
        m_sentences = sentences;
        // A table of n sentences gives 2n rows: the 14 sentences of counts_data give 28. Index 2
        // there becomes "fr: number -1234567" followed by "en: number -1234567", both calling the
        // same function. The counter is an int because the "index" column is declared as int.
        for (int i = 0; i < int(sentences.size()); ++i) {
            // The name is an argument of the format and not the format itself, so a percent sign
            // in a name does no harm. The values are streamed in the order of the columns:
            // language, index, expected text.
            QTest::addRow("fr: %s", sentences[i].name) << QStringLiteral("fr") << i << sentences[i].french;
            QTest::addRow("en: %s", sentences[i].name) << QStringLiteral("en") << i << sentences[i].english;
        }
    }
    // Body shared by the slots that run sentence tables. QFETCH reads the row that Qt Test is
    // running, so this works only when called from a slot whose _data function went through
    // addSentences. A failed check returns from here, not from the caller, which is enough because
    // the callers do nothing afterwards.
    void checkSentence()
    {
        QFETCH(QString, language);
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Has to come before the call to make: the sentence is built in the language in force at
        // that moment. Since the rows alternate, the other order would compare the English text of
        // a sentence with its French expectation.
        QVERIFY(Translations::install(language));
        QCOMPARE(m_sentences[index].make(), expected);
    }

    // Overwritten by each call of addSentences, so it holds the table of the test now running.
    // Nothing else may refill it while rows are being run.
    std::vector<Sentence> m_sentences;
    // A member and not a local of emptyResults_data, because the messages are built once that
    // function has returned, and whether the folders exist then changes the text.
    test::TempTree m_tree; // folders that the custom actions of the tables point at

private slots:
    // Qt Test calls this once, before the first test and before any table is filled.
    void initTestCase()
    {
        // Wording::activity, fileDetail and modificationDate are called without a zone, unlike
        // runDate. Fixing the process's local zone keeps "yesterday" and "3 janv." the same on a
        // machine set to another zone.
        qputenv("TZ", "Europe/Paris");
        // The user's regional settings: France. The interface language is installed per row.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }
    // Qt Test calls this after the last test. French is the language the interface is written in,
    // so the process ends on it whatever the last row installed.
    void cleanupTestCase() { Translations::install(QStringLiteral("fr")); }

    // ---- Languages and locale -------------------------------------------------------------------

    void languages()
    {
        // The comparison covers the order as well as the content: French comes first, then
        // English.
        QCOMPARE(Translations::available(), (QStringList{QStringLiteral("fr"), QStringLiteral("en")}));
        // The order of the preferences decides, and the region is ignored when matching: "en-GB"
        // matches "en" at once, so "fr-FR" is not reached even though French is available as well.
        QCOMPARE(Translations::choose({QStringLiteral("en-GB"), QStringLiteral("fr-FR")}),
                 QStringLiteral("en"));
        // A preference without a match is skipped instead of ending the search: "de-DE" fails,
        // then "fr_CA" gives "fr". Both separators, hyphen and underscore, are accepted.
        QCOMPARE(Translations::choose({QStringLiteral("de-DE"), QStringLiteral("fr_CA")}),
                 QStringLiteral("fr"));
        // A language the interface lacks falls back to the source language.
        QCOMPARE(Translations::choose({QStringLiteral("de-DE")}), QStringLiteral("fr"));
        // An empty list of preferences ends like a list without a match, on the source language.
        QCOMPARE(Translations::choose({}), QStringLiteral("fr"));
        // A language that is not available is refused with false, and running() still has to name
        // a usable language afterwards. No earlier test in this class has installed anything, so
        // "fr" is also what running() says at the start.
        QVERIFY(!Translations::install(QStringLiteral("de")));
        QCOMPARE(Translations::running(), QStringLiteral("fr"));
        // The return value and running() show that the change was recorded; the items(2) text
        // further down shows that the translations are really in effect.
        QVERIFY(Translations::install(QStringLiteral("en")));
        QCOMPARE(Translations::running(), QStringLiteral("en"));
        QCOMPARE(Wording::items(2), QStringLiteral("2 items"));
        // translate() returns its source text when no installed catalogue has an entry, and Qt's
        // source texts are English. A French catalogue of Qt's left active would answer "Voir dans
        // :" here.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
        // Going back to French after English checks that a catalogue can be replaced in both
        // directions, not just installed once.
        QVERIFY(Translations::install(QStringLiteral("fr")));
        QCOMPARE(Wording::items(2), fr("2 éléments"));
        // Qt's own dialogs speak the interface's language too.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Voir dans :"));
        // Standard button labels live in the "QPlatformTheme" context, apart from the file
        // dialog's, so a catalogue could translate one of them and leave the other in English.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Annuler"));
    }

    // The file managers' menus show « Ranger avec Quorvane » whatever the interface's language:
    // every English sentence that names the entry names it so, as the action installed does.
    void contextActionKeepsItsNameInEnglish()
    {
        // English is in force while the name is read, so a name that went through the translations
        // would come out in English and fail the comparison.
        QVERIFY(Translations::install(QStringLiteral("en")));
        QCOMPARE(platform::FileManagerIntegration::actionName(), QStringLiteral("Ranger avec Quorvane"));
        // Puts French back before the catalogue is read, since the early returns below would
        // otherwise leave English in force. What follows reads the catalogue as a file and does
        // not depend on the installed language.
        QVERIFY(Translations::install(QStringLiteral("fr")));

        // QUORVANE_TRANSLATIONS has to be a macro that expands to a string literal: the compiler
        // joins it to the file name by placing the two literals side by side. The catalogue read
        // is the XML source of the English translations, so an entry is checked even if no test
        // displays it.
        QFile catalogue(QStringLiteral(QUORVANE_TRANSLATIONS "/quorvane_en.ts"));
        QVERIFY(catalogue.open(QIODevice::ReadOnly));
        // Reads straight from the open file, which therefore has to be declared before the reader
        // and outlive it.
        QXmlStreamReader reader(&catalogue);
        // Remembers the last source text met. In a Qt catalogue the source of a message comes
        // before its translation, so when a translation is reached this holds the text it belongs
        // to.
        QString source;
        // Collects the source texts that name the menu entry. It exists for the check after the
        // loop, so that a catalogue without such a text cannot let the test succeed with nothing
        // compared.
        QStringList naming;
        // One token is read per turn. atEnd() is also true after a parsing error, so the loop ends
        // on malformed XML too, and the error has to be looked for afterwards.
        while (!reader.atEnd()) {
            // End tags, comments and the blanks between elements are skipped; only an opening tag
            // can start a source or a translation.
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (reader.name() == QLatin1String("source")) {
                // Reads up to the matching end tag. By default readElementText reports an error
                // when it meets a child element, so a translation split into plural forms would
                // stop the loop and fail at the hasError check. The same goes for the call on the
                // translation below.
                source = reader.readElementText();
            } else if (reader.name() == QLatin1String("translation")) {
                const QString translation = reader.readElementText();
                // The source text decides whether the rule applies. Testing the translation
                // instead would miss the very case looked for, an English sentence in which the
                // name has been translated.
                if (source.contains(QStringLiteral("Ranger avec Quorvane"))) {
                    naming.append(source);
                    // Prints the translation at fault, since the catalogue has many entries and a
                    // bare failure would not tell which one it was.
                    QVERIFY2(translation.contains(QStringLiteral("Ranger avec Quorvane")),
                             qPrintable(translation));
                }
            }
        }
        // Without this, a catalogue cut short in the middle would count as fully checked.
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // Fails if the entry has been renamed in the sources, in which case the comparisons inside
        // the loop would no longer run at all.
        QVERIFY(!naming.isEmpty());
    }

    // The names that plans give new files and folders follow the interface's language.
    void namesMadeByPlans()
    {
        // A full path, although the expected names hold neither the folder nor ".pdf": siblingName
        // keeps "Rapport" from it and appends the suffix.
        const QString pdf = QStringLiteral("/d/Rapport.pdf");
        // The first two comparisons expect French, which the preceding test leaves installed.
        QCOMPARE(siblingName(pdf, QString::fromUtf8(pagesSuffix)), QStringLiteral("Rapport (pages)"));
        QCOMPARE(siblingName(pdf, QString::fromUtf8(sheetsSuffix)), QStringLiteral("Rapport (feuilles)"));
        // The same sheetsSuffix constant gives "(feuilles)" before this line and "(sheets)" after
        // it, so the suffix is translated when siblingName is called and not when the constant is
        // defined.
        QVERIFY(Translations::install(QStringLiteral("en")));
        QCOMPARE(siblingName(pdf, QString::fromUtf8(sheetsSuffix)), QStringLiteral("Rapport (sheets)"));
        QCOMPARE(siblingName(pdf, QString::fromUtf8(compressedSuffix)),
                 QStringLiteral("Rapport (compressed)"));
        // The suffix brings its own punctuation: a hyphen here and a space with parentheses above.
        // Code that calls siblingName must not add a separator of its own.
        QCOMPARE(siblingName(pdf, QString::fromUtf8(soundSuffix)), QStringLiteral("Rapport-audio"));
        QVERIFY(Translations::install(QStringLiteral("fr")));
        QCOMPARE(siblingName(pdf, QString::fromUtf8(soundSuffix)), QStringLiteral("Rapport-son"));
    }

    // The columns are, in order, the languages the interface has, the language chosen for it, the
    // locale of the regional settings and the locale expected for numbers and dates.
    void locale_data()
    {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        const QStringList both{QStringLiteral("fr"), QStringLiteral("en")};
        // The language comes from the interface and the country from the regional settings: "en"
        // with "fr_CH" makes "en_CH". The row below does the reverse, "fr" with "en_CA" making
        // "fr_CA".
        QTest::newRow("English interface, Swiss habits") << both << QStringList{"en"} << "fr_CH"
                                                         << "en_CH";
        QTest::newRow("French interface, Canadian habits") << both << QStringList{"fr"} << "en_CA"
                                                           << "fr_CA";
        QTest::newRow("French interface, French habits") << both << QStringList{"fr"} << "fr_FR"
                                                         << "fr_FR";
        // With a single language there is nothing to choose between, so the regional locale comes
        // back untouched: "de_DE" stays, even though "en" is preferred and "fr" is what the
        // interface has.
        QTest::newRow("single localization") << QStringList{"fr"} << QStringList{"en"} << "de_DE"
                                             << "de_DE";
        // Without a preferred language there is nothing to substitute, so the regional locale is
        // again returned as it is.
        QTest::newRow("no preferred localization") << both << QStringList{} << "de_DE"
                                                   << "de_DE";
    }
    // localeFor receives everything as arguments, so these rows do not depend on the installed
    // language or on the default locale. Comparing name() checks the language and the country
    // together, as in "fr_CH".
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
        // The other half of the rule: locale() gets its inputs from the running process, here the
        // language just installed and the France set in initTestCase.
        Translations::install(QStringLiteral("en"));
        // Only the language is compared for English, while for French the full name is, because
        // there it has to equal the default locale exactly.
        QCOMPARE(Wording::locale().language(), QLocale::English);
        Translations::install(QStringLiteral("fr"));
        QCOMPARE(Wording::locale().name(), QStringLiteral("fr_FR"));
    }

    // ---- Numbers and counts ---------------------------------------------------------------------

    void counts_data()
    {
        // The French form of 1000, "1", a narrow no-break space and "000". The rows for 1000 show
        // that counts inside sentences are grouped like plain numbers.
        const QString thousand = QStringLiteral("1") + kNarrowSpace + QStringLiteral("000");
        // The singular is used for exactly 1, in both languages: 0 gives "0 éléments" and -1 gives
        // "-1 éléments". This differs from the usual French plural rule, which treats 0 as
        // singular, so a switch to Qt's built-in plural forms would change these texts. In the
        // last row countPhrase(3, "un", "%1 autres") takes the second text because 3 is not 1 and
        // puts the number in place of %1; the texts given are not translated, hence the same
        // result twice.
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
        // Used by the gigabytes rows, whose number and unit must not be split at the end of a
        // line. Those texts keep one decimal in all cases, "0,0" for nothing, and stay in
        // gigabytes however large the value: 1 500 000 000 000 bytes gives "1 500,0 Go" and not
        // "1,5 To".
        const QString nbsp(kNoBreakSpace);
        // A string and not a character, so that an expectation can begin with a bare literal, as
        // in "9" + nnbsp. It groups the digits of large values: megabytes(1 234 567 890 123) is 1
        // 234 567.89, rounded to 1 234 568, and the unit stays the megabyte.
        const QString nnbsp(kNarrowSpace);
        // byteSize uses units of 1000 and picks the unit after rounding. 999 499 rounds to 999 kB,
        // but 999 500 would round to 1000 kB and becomes 1 MB; in the same way 999 949 999 is
        // 999.9 MB and 999 950 000 is 1 GB. Kilobytes have no decimals, megabytes at most one,
        // larger units at most two, and zeros at the end are dropped. Halves go up: 1500 gives 2
        // kB and 12 250 000 gives 12.3 MB. Zero has words of its own, and a negative size is
        // formatted like its opposite with a sign.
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
        // Captured by value in the lambdas below with [=], because they run after this function
        // has returned.
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        // Passed on its own because the zone decides which calendar day a date falls on. The row
        // in another zone replaces it: 09:05 in Paris is 08:05 UTC, hence 04:05 in New York, which
        // was already on summer time that week.
        const QTimeZone zone("Europe/Paris");
        // Days are compared on the calendar and not by counting 24 hours: 14 March at 23:59 is
        // about ten hours before "now" and still reads "Yesterday". Older dates show day and
        // month, and the year is added only when it differs from that of "now", as for 31 December
        // 2023. The hour keeps two digits, "09:05".
        addSentences({
            {"earlier today", [=] { return Wording::runDate(paris(2024, 3, 15, 9, 5), now, zone); },
             fr("Aujourd'hui, 09:05"), "Today, 09:05"},
            {"just after midnight in Paris, still yesterday in UTC",
             [=] {
                 // 23:30 UTC on the 14th is 00:30 on the 15th in Paris. A comparison of the UTC
                 // days would say "Yesterday".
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
        // Changes the region for the whole process. The interface language alone would not bring
        // the 12-hour clock, as the English rows of runDates_data show.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Translations::install(QStringLiteral("en"));
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        const QTimeZone zone("Europe/Paris");
        QCOMPARE(Wording::runDate(paris(2024, 3, 15, 9, 5), now, zone),
                 QStringLiteral("Today, 09:05\u202FAM"));
        // The same instant as in the last comparison of this test: 11:59 PM with the region set to
        // the United States, 23:59 with France.
        QCOMPARE(Wording::runDate(paris(2024, 3, 14, 23, 59), now, zone),
                 QStringLiteral("Yesterday, 11:59\u202FPM"));
        // Needed by the tests that follow, which expect French grouping and a decimal comma in
        // French texts.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        Translations::install(QStringLiteral("en"));
        QCOMPARE(Wording::runDate(paris(2024, 3, 14, 23, 59), now, zone), QStringLiteral("Yesterday, 23:59"));
    }

    void activities_data()
    {
        // The sentences depend on the distance from this moment, so moving it changes the expected
        // unit in several rows.
        const QDateTime now = paris(2024, 3, 15, 10, 0);
        // The distance is told in words with the unit that suits it: 2 hours, 3 days, then "last
        // week" for 10 days and "last year" for 14 months. A day back is judged by the calendar,
        // 14 March at 09:00 being 25 hours earlier. No distance at all gives "now". The apostrophe
        // of "l’année dernière" is the curly one, unlike the straight ones of the other French
        // texts here.
        addSentences({
            {"arrived yesterday", [=] { return Wording::activity(arrived(paris(2024, 3, 14, 9, 0)), now); },
             fr("Arrivé hier"), "Arrived yesterday"},
            {"opened 3 days ago", [=] { return Wording::activity(opened(paris(2024, 3, 12, 9, 0)), now); },
             fr("Ouvert il y a 3 jours"), "Opened 3 days ago"},
            {"arrived 2 hours ago", [=] { return Wording::activity(arrived(paris(2024, 3, 15, 8, 0)), now); },
             fr("Arrivé il y a 2 heures"), "Arrived 2 hours ago"},
            {"arrived 10 days ago", [=] { return Wording::activity(arrived(paris(2024, 3, 5, 10, 0)), now); },
             fr("Arrivé la semaine dernière"), "Arrived last week"},
            {"opened 14 months ago",
             [=] { return Wording::activity(opened(paris(2023, 1, 10, 10, 0)), now); },
             fr("Ouvert l’année dernière"), "Opened last year"},
            {"arrived now", [=] { return Wording::activity(arrived(now), now); }, fr("Arrivé maintenant"),
             "Arrived now"},
        });
    }
    void activities() { checkSentence(); }

    // Dates read from the files themselves.
    void fileDates()
    {
        // Local to this test, so the files made here do not mix with the folders that the custom
        // actions of emptyResults_data use.
        test::TempTree tree;
        const QString file = tree.file(QStringLiteral("Documents/Factures/edf.pdf"));
        QFile handle(file);
        // setFileTime works on an open file only, which is why the file is opened although nothing
        // is written to it.
        QVERIFY(handle.open(QIODevice::ReadWrite));
        // Replaces the date of creation by a known one. Otherwise the text would change with the
        // day the tests are run.
        QVERIFY(handle.setFileTime(paris(2024, 1, 3, 14, 30), QFileDevice::FileModificationTime));
        handle.close();
        // A path in the same folder, for which no file is made. The parent's name can still be
        // read from the path itself, which explains the "Factures" expected further down.
        const QString missing = tree.path(QStringLiteral("Documents/Factures/parti.pdf"));

        Translations::install(QStringLiteral("fr"));
        // The folder's name comes first, then the date without its time. The year is left out
        // because the file and "now" are both in 2024.
        QCOMPARE(Wording::fileDetail(file, paris(2024, 3, 15, 10, 0)), fr("Factures · 3 janv."));
        // The same file seen a year later: the year now differs, so it appears.
        QCOMPARE(Wording::fileDetail(file, paris(2025, 3, 15, 10, 0)), fr("Factures · 3 janv. 2024"));
        // Gives the date part of fileDetail alone, under the same rule for the year.
        QCOMPARE(Wording::modificationDate(file, paris(2024, 3, 15, 10, 0)), fr("3 janv."));
        // A date that cannot be read: the folder alone, and no date.
        QCOMPARE(Wording::fileDetail(missing, paris(2024, 3, 15, 10, 0)), QStringLiteral("Factures"));
        // An unreadable date gives an empty string, so a caller can leave the date out without a
        // text to recognise.
        QCOMPARE(Wording::modificationDate(missing, paris(2024, 3, 15, 10, 0)), QString());
        Translations::install(QStringLiteral("en"));
        // The date follows the interface language, while the folder's name is taken from the disk
        // and is not translated. fr() is there for the "·" only.
        QCOMPARE(Wording::fileDetail(file, paris(2024, 3, 15, 10, 0)), fr("Factures · Jan 3"));
    }

    // ---- Plan, run and history sentences --------------------------------------------------------

    void scopeAndPreview_data()
    {
        // The limit of a plan in the planCap rows is shown in this grouped form, as are the total
        // of readingContent and the counts of 1000.
        const QString thousand = QStringLiteral("1") + kNarrowSpace + QStringLiteral("000");
        // French agrees nouns and participles with the count, "1 ignoré" but "0 ignorés", while "à
        // la corbeille" does not vary. planCap has a separate sentence for one file left, "Le
        // suivant reste en place", and uses the plural with its number for 25 and for 0. Sizes go
        // through the rules of byteSize: 999 500 reads "1 Mo", 1500 reads "2 Ko" and 0 reads "Zéro
        // Ko". willDownloadFromCloud names the cloud when it is known and says "le cloud" for
        // std::nullopt.
        addSentences({
            {"selectedItems 0", [] { return Wording::selectedItems(0); }, fr("0 éléments sélectionnés"),
             "0 selected items"},
            {"selectedItems 1", [] { return Wording::selectedItems(1); }, fr("1 élément sélectionné"),
             "1 selected item"},
            {"selectedItems 2", [] { return Wording::selectedItems(2); }, fr("2 éléments sélectionnés"),
             "2 selected items"},
            {"readingContent", [] { return Wording::readingContent(3, 1000); },
             "Lecture du contenu, 3 sur " + thousand, "Reading content, 3 of 1,000"},
            {"moves 0", [] { return Wording::moves(0); }, fr("0 déplacements"), "0 moves"},
            {"moves 1", [] { return Wording::moves(1); }, fr("1 déplacement"), "1 move"},
            {"moves 1000", [] { return Wording::moves(1000); }, thousand + fr(" déplacements"),
             "1,000 moves"},
            {"renames 2", [] { return Wording::renames(2); }, "2 renommages", "2 renames"},
            {"copies 1", [] { return Wording::copies(1); }, "1 copie", "1 copy"},
            {"copies 2", [] { return Wording::copies(2); }, "2 copies", "2 copies"},
            {"binned 0", [] { return Wording::binned(0); }, fr("0 à la corbeille"), "0 to the Trash"},
            {"binned 1", [] { return Wording::binned(1); }, fr("1 à la corbeille"), "1 to the Trash"},
            {"binned 1000", [] { return Wording::binned(1000); }, thousand + fr(" à la corbeille"),
             "1,000 to the Trash"},
            {"toDownload", [] { return Wording::toDownload(2, 12'345'678); }, fr("2 à télécharger, 12,3 Mo"),
             "2 to download, 12.3 MB"},
            {"toDownload 1 of nothing", [] { return Wording::toDownload(1, 0); },
             fr("1 à télécharger, Zéro Ko"), "1 to download, Zero kB"},
            {"ignored 0", [] { return Wording::ignored(0); }, fr("0 ignorés"), "0 skipped"},
            {"ignored 1", [] { return Wording::ignored(1); }, fr("1 ignoré"), "1 skipped"},
            {"toCheck 1", [] { return Wording::toCheck(1); }, fr("1 à vérifier"), "1 to check"},
            {"toCheck 2", [] { return Wording::toCheck(2); }, fr("2 à vérifier"), "2 to check"},
            {"willDownload", [] { return Wording::willDownload(999'500); }, fr("Sera téléchargé · 1 Mo"),
             "Will be downloaded · 1 MB"},
            {"willDownloadFromCloud", [] { return Wording::willDownloadFromCloud(1500, std::nullopt); },
             fr("Sera téléchargé (2 Ko) et ne sera plus dans le cloud."),
             "Will be downloaded (2 kB) and will no longer be in the cloud."},
            {"willDownloadFromCloud named",
             [] { return Wording::willDownloadFromCloud(1500, QStringLiteral("Nextcloud")); },
             fr("Sera téléchargé (2 Ko) et ne sera plus dans Nextcloud."),
             "Will be downloaded (2 kB) and will no longer be in Nextcloud."},
            {"planCap 1 remaining", [] { return Wording::planCap(1000, 1); },
             "Un plan range " + thousand + " fichiers au plus. Le suivant reste en place.",
             "A plan tidies 1,000 files at most. The next one stays where it is."},
            {"planCap 25 remaining", [] { return Wording::planCap(1000, 25); },
             "Un plan range " + thousand + " fichiers au plus. Les 25 suivants restent en place.",
             "A plan tidies 1,000 files at most. The next 25 stay where they are."},
            {"planCap 0 remaining", [] { return Wording::planCap(1000, 0); },
             "Un plan range " + thousand + " fichiers au plus. Les 0 suivants restent en place.",
             "A plan tidies 1,000 files at most. The next 0 stay where they are."},
            {"confidence sure", [] { return Wording::confidence(Confidence::sure); }, fr("Sûr"), "Sure"},
            {"confidence likely", [] { return Wording::confidence(Confidence::likely); }, "Probable",
             "Likely"},
            {"confidence toCheck", [] { return Wording::confidence(Confidence::toCheck); }, fr("À vérifier"),
             "To check"},
        });
    }
    void scopeAndPreview() { checkSentence(); }

    void packOffers_data()
    {
        // The beginning shared by the French rows; the tail is what depends on the two counts.
        const QString start = fr("L'option photos et sons de Quorvane AI peut nommer ");
        const QString en = QStringLiteral("The Quorvane AI photos and sounds option can name ");
        // The arguments are the number of photos, then of sounds. A single file is shown without a
        // number, "cette photo" or "ce son". With both kinds present the two are added up and
        // called files, 1 + 1 giving "ces 2 fichiers". With one kind the plural names it, and when
        // both counts are 0 the photo wording is used.
        addSentences({
            {"one photo", [] { return Wording::packOffer(1, 0); }, start + "cette photo.",
             en + "this photo."},
            {"one sound", [] { return Wording::packOffer(0, 1); }, start + "ce son.", en + "this sound."},
            {"photos and sounds", [] { return Wording::packOffer(1, 1); }, start + "ces 2 fichiers.",
             en + "these 2 files."},
            {"photos", [] { return Wording::packOffer(3, 0); }, start + "ces 3 photos.",
             en + "these 3 photos."},
            {"nothing", [] { return Wording::packOffer(0, 0); }, start + "ces 0 photos.",
             en + "these 0 photos."},
            {"sounds", [] { return Wording::packOffer(0, 2); }, start + "ces 2 sons.",
             en + "these 2 sounds."},
            {"many", [] { return Wording::packOffer(1000, 0); },
             start + "ces 1" + kNarrowSpace + "000 photos.", en + "these 1,000 photos."},
        });
    }
    void packOffers() { checkSentence(); }

    void toasts_data()
    {
        // The agreement depends on the count that the word describes. In stopped(1, 10) the 1
        // decides "élément rangé" and the total of 10 has no influence. notMoved makes two
        // sentences that agree separately: (1, 1) ends with "L'autre est rangé", (1, 5) keeps the
        // singular at the start and ends with "Les 5 autres sont rangés", and (2, 0) still
        // mentions "Les 0 autres". English needs the same care with "was" and "were" in
        // alreadyLightKept.
        addSentences({
            {"tidying", [] { return Wording::tidying(2, 5); }, "Rangement en cours, 2 sur 5",
             "Tidying, 2 of 5"},
            {"tidied 0", [] { return Wording::tidied(0); }, fr("0 éléments rangés"), "0 items tidied"},
            {"tidied 1", [] { return Wording::tidied(1); }, fr("1 élément rangé"), "1 item tidied"},
            {"tidied 2", [] { return Wording::tidied(2); }, fr("2 éléments rangés"), "2 items tidied"},
            {"trashed 1", [] { return Wording::trashed(1); }, fr("1 élément mis à la corbeille"),
             "1 item moved to the Trash"},
            {"trashed 2", [] { return Wording::trashed(2); }, fr("2 éléments mis à la corbeille"),
             "2 items moved to the Trash"},
            {"putBack 1", [] { return Wording::putBack(1); }, fr("1 élément remis en place"),
             "1 item put back"},
            {"putBack 0", [] { return Wording::putBack(0); }, fr("0 éléments remis en place"),
             "0 items put back"},
            {"copiesCreated 1", [] { return Wording::copiesCreated(1); }, fr("1 copie créée"),
             "1 copy created"},
            {"copiesCreated 2", [] { return Wording::copiesCreated(2); }, fr("2 copies créées"),
             "2 copies created"},
            {"alreadyLightKept 1", [] { return Wording::alreadyLightKept(1); },
             fr("1 fichier déjà assez léger laissé tel quel"), "1 file already light enough, left as it was"},
            {"alreadyLightKept 2", [] { return Wording::alreadyLightKept(2); },
             fr("2 fichiers déjà assez légers laissés tels quels"),
             "2 files already light enough, left as they were"},
            {"renamedFiles 1", [] { return Wording::renamedFiles(1); }, fr("1 fichier renommé"),
             "1 file renamed"},
            {"renamedFiles 0", [] { return Wording::renamedFiles(0); }, fr("0 fichiers renommés"),
             "0 files renamed"},
            {"notMovedShort 1", [] { return Wording::notMovedShort(1); }, fr("1 n'a pas pu être déplacé"),
             "1 could not be moved"},
            {"notMovedShort 2", [] { return Wording::notMovedShort(2); }, fr("2 n'ont pas pu être déplacés"),
             "2 could not be moved"},
            {"couldNotReturn 1", [] { return Wording::couldNotReturn(1); }, fr("1 n'a pas pu revenir"),
             "1 could not come back"},
            {"couldNotReturn 3", [] { return Wording::couldNotReturn(3); }, fr("3 n'ont pas pu revenir"),
             "3 could not come back"},
            {"stopped 1", [] { return Wording::stopped(1, 10); },
             fr("Rangement arrêté, 1 élément rangé sur 10"), "Tidying stopped, 1 item tidied of 10"},
            {"stopped 0", [] { return Wording::stopped(0, 10); },
             fr("Rangement arrêté, 0 éléments rangés sur 10"), "Tidying stopped, 0 items tidied of 10"},
            {"stopped 2", [] { return Wording::stopped(2, 1000); },
             fr("Rangement arrêté, 2 éléments rangés sur 1") + kNarrowSpace + "000",
             "Tidying stopped, 2 items tidied of 1,000"},
            {"notMoved 1, 1", [] { return Wording::notMoved(1, 1); },
             fr("1 élément n'a pas pu être déplacé. L'autre est rangé."),
             "1 item could not be moved. The other one is tidied."},
            {"notMoved 2, 0", [] { return Wording::notMoved(2, 0); },
             fr("2 éléments n'ont pas pu être déplacés. Les 0 autres sont rangés."),
             "2 items could not be moved. The other 0 are tidied."},
            {"notMoved 1, 5", [] { return Wording::notMoved(1, 5); },
             fr("1 élément n'a pas pu être déplacé. Les 5 autres sont rangés."),
             "1 item could not be moved. The other 5 are tidied."},
        });
    }
    void toasts() { checkSentence(); }

    void history_data()
    {
        // filesModified quotes the name when there is exactly one, and otherwise gives the count,
        // 0 included. The name "Devis %1.pdf" checks that text coming from the disk is not taken
        // for a placeholder: a later arg() would otherwise replace its %1. runSummary joins its
        // parts with " · " and drops a part whose count is not above 0, so (3, 2) has two parts,
        // (-1, 1) shows the Trash alone and (0, 0) is empty.
        addSentences({
            {"tidyRuns 1000", [] { return Wording::tidyRuns(1000); },
             "1" + QString(kNarrowSpace) + "000 rangements", "1,000 tidy-ups"},
            {"filesMoved 1", [] { return Wording::filesMoved(1); }, fr("1 fichier a bougé depuis"),
             "1 file has moved since"},
            {"filesMoved 2", [] { return Wording::filesMoved(2); }, fr("2 fichiers ont bougé depuis"),
             "2 files have moved since"},
            {"filesModified one", [] { return Wording::filesModified({QStringLiteral("Devis %1.pdf")}); },
             fr("« Devis %1.pdf » a été modifié depuis le rangement."),
             "“Devis %1.pdf” has been modified since the tidy-up."},
            {"filesModified none", [] { return Wording::filesModified({}); },
             fr("0 fichiers ont été modifiés depuis le rangement."),
             "0 files have been modified since the tidy-up."},
            {"filesModified two",
             [] {
                 // From two names on only the length of the list matters; neither "a" nor "b"
                 // appears in the text.
                 return Wording::filesModified({QStringLiteral("a"), QStringLiteral("b")});
             },
             fr("2 fichiers ont été modifiés depuis le rangement."),
             "2 files have been modified since the tidy-up."},
            {"runSummary nothing", [] { return Wording::runSummary(0, 0); }, "", ""},
            {"runSummary both", [] { return Wording::runSummary(3, 2); }, fr("3 éléments · 2 à la corbeille"),
             "3 items · 2 to the Trash"},
            {"runSummary moved", [] { return Wording::runSummary(1, 0); }, fr("1 élément"), "1 item"},
            {"runSummary trashed", [] { return Wording::runSummary(-1, 1); }, fr("1 à la corbeille"),
             "1 to the Trash"},
        });
    }
    void history() { checkSentence(); }

    // ---- Skip reasons ---------------------------------------------------------------------------

    // Every reason a file is left out, refusals of the validator included, has its sentence.
    void skipReasons_data()
    {
        using Kind = SkippedFile::Reason::Kind;
        using V = Violation::Reason::Kind;
        // Wraps a refusal of the validator in the reason type that skipReason takes. Its parameter
        // is the whole reason and not the bare kind, because a forbidden zone needs a second
        // value, the zone; the plain kinds convert to it on their own.
        const auto refused = [](Violation::Reason violation) {
            return SkippedFile::Reason::refusedFor(violation);
        };
        // In order: row name, reason, French, English. Different reasons may share a sentence: too
        // many operations, an invalid scope and a rename that leaves its folder all say "Ne peut
        // pas être rangé", and a missing source reads "Introuvable" whether it was found missing
        // by the validator or earlier. The texts stay plain literals here and are decoded when the
        // sentences are built.
        const std::vector<std::tuple<const char*, SkippedFile::Reason, const char*, const char*>> rows = {
            {"app bundle", refused(Violation::Reason::forbidden(ForbiddenZone::appBundle)),
             "Dans une application", "Inside an application"},
            {"git", refused(Violation::Reason::forbidden(ForbiddenZone::gitRepository)), "Dans un dépôt Git",
             "Inside a Git repository"},
            {"package", refused(Violation::Reason::forbidden(ForbiddenZone::package)), "Dans un paquet",
             "Inside a package"},
            {"too many", refused(V::tooManyOperations), "Ne peut pas être rangé", "Cannot be tidied"},
            {"invalid scope", refused(V::invalidScope), "Ne peut pas être rangé", "Cannot be tidied"},
            {"outside scope", refused(V::outsideScope), "Hors du dossier de départ",
             "Outside the starting folder"},
            {"source missing", refused(V::sourceMissing), "Introuvable", "Not found"},
            {"source locked", refused(V::sourceLocked), "Verrouillé", "Locked"},
            {"duplicate source", refused(V::duplicateSource), "Sélectionné deux fois", "Selected twice"},
            {"inside another", refused(V::insideAnotherSource), "Dans un dossier déjà déplacé",
             "Inside a folder already moved"},
            {"rename leaves", refused(V::renameLeavesDirectory), "Ne peut pas être rangé",
             "Cannot be tidied"},
            {"destination exists", refused(V::destinationExists), "Un élément porte déjà ce nom",
             "An item already has this name"},
            {"duplicate destination", refused(V::duplicateDestination),
             "Même destination qu'un autre élément", "Same destination as another item"},
            {"parent not folder", refused(V::destinationParentIsNotDirectory),
             "La destination n'est pas un dossier", "The destination is not a folder"},
            {"link would break", refused(V::relativeLinkWouldBreak), "Lien qui ne mènerait plus à rien",
             "Link that would lead nowhere"},
            {"isFolder", Kind::isFolder, "Les dossiers ne sont pas rangés", "Folders are not tidied"},
            {"alreadyInPlace", Kind::alreadyInPlace, "Déjà à sa place", "Already in place"},
            {"missing", Kind::missing, "Introuvable", "Not found"},
            {"noSuggestion", Kind::noSuggestion, "Aucun dossier proposé", "No folder suggested"},
            {"outsideFilter", Kind::outsideFilter, "Ne correspond pas à l'action",
             "Does not match the action"},
            {"destinationMissing", Kind::destinationMissing, "Dossier de l'action introuvable",
             "Action's folder not found"},
            {"noText", Kind::noText, "Aucun nom trouvé", "No name found"},
            {"notAnImage", Kind::notAnImage, "Pas une image", "Not an image"},
            {"alreadyJPEG", Kind::alreadyJPEG, "Déjà en JPG", "Already JPG"},
            {"alreadyInFormat", Kind::alreadyInFormat, "Déjà dans ce format", "Already in this format"},
            {"notADocument", Kind::notADocument, "Pas un document texte", "Not a text document"},
            {"notAPDF", Kind::notAPDF, "Pas un PDF", "Not a PDF"},
            {"notAVideo", Kind::notAVideo, "Pas une vidéo", "Not a video"},
            {"notASpreadsheet", Kind::notASpreadsheet, "Pas un classeur Excel", "Not an Excel workbook"},
            {"alreadySmall", Kind::alreadySmall, "Déjà assez petite", "Already small enough"},
            {"severalImages", Kind::severalImages, "Animée ou à plusieurs pages",
             "Animated or with several pages"},
            {"formatNotReadable", Kind::formatNotReadable, "Format d'image non pris en charge",
             "Image format not supported"},
            {"inCloud", Kind::inCloud, "Resté dans le cloud", "Left in the cloud"},
            {"offline", Kind::offline, "Resté dans le cloud, hors ligne", "Left in the cloud, offline"},
            {"unreadableName", Kind::unreadableName, "Nom illisible (pas de l'UTF-8)",
             "Unreadable name (not UTF-8)"},
        };
        // Guards the table against a row lost by mistake. Nothing here goes through the
        // enumerations themselves, so a new reason needs its row added by hand, and this number
        // raised with it. A mismatch ends the function before any row is registered.
        QCOMPARE(rows.size(), size_t(35)); // 3 zones, 12 other refusals, 20 other reasons
        std::vector<Sentence> sentences;
        // Turns the tuples into sentences. The lambda copies the reason, because the table is
        // local and gone by the time the rows run.
        for (const auto& [name, reason, french, english] : rows)
            sentences.push_back(
                {name, [reason] { return Wording::skipReason(reason); }, fr(french), fr(english)});
        addSentences(sentences);
    }
    void skipReasons() { checkSentence(); }

    // Title, detail and symbol of an action that planned nothing, one line each ("-" for no symbol).
    void emptyResults_data()
    {
        // The three custom actions cover the states of a destination: there, missing but to be
        // created, and missing without that permission. The name has a space on each side on
        // purpose: the messages quote it as typed, without trimming.
        CustomAction reachable;
        reachable.name = QStringLiteral(" Factures ");
        // Makes the folder, and with it "Documents", which the next action needs as an existing
        // parent.
        reachable.destination = m_tree.folder(QStringLiteral("Documents/Factures"));
        CustomAction toCreate = reachable;
        // Only the path is built. The folder itself must not exist, or this action would be the
        // same case as the first one.
        toCreate.destination = m_tree.path(QStringLiteral("Documents/Banque"));
        toCreate.createsDestination = true;
        // Same missing folder as the action above, with the permission to create it taken away.
        // That single difference turns "No file matches." into "Folder not found."
        CustomAction lost = toCreate;
        lost.createsDestination = false;
        // Returns a function that holds its own copy of the action, so the message is built in the
        // language of the row and not while the table is being filled.
        const auto message = [](const RuleAction& action) {
            return [action] {
                // The symbol is handed in by the caller. The rows expect it back for custom
                // actions and conversions, and no symbol for sorting by type, by date or to sort,
                // for duplicates and for the clean-up.
                const EmptyMessage shown = Wording::emptyMessage(action, QStringLiteral("doc.text"));
                // emptyDetail has to agree with the detail of the full message. The function
                // returns a string, so QCOMPARE cannot be used inside it; returning a sentence
                // that no row expects makes the comparison in checkSentence fail and shows the
                // reason in its output.
                if (shown.detail != Wording::emptyDetail(action))
                    return QStringLiteral("the detail differs from emptyDetail");
                // Title, detail and symbol are joined by line breaks into one text, so that a
                // single comparison covers the three.
                return shown.title + u'\n' + shown.detail + u'\n' +
                       shown.symbol.value_or(QStringLiteral("-"));
            };
        };
        // Builds the expectation in the same shape as the function above. The two have to change
        // together.
        const auto row = [](const char* title, const char* detail, const char* symbol) {
            return fr(title) + u'\n' + fr(detail) + u'\n' + fr(symbol);
        };
        addSentences({
            {"custom", message(RuleAction::custom(reachable)),
             row("Aucun fichier ne correspond.",
                 "Aucun fichier de cette sélection ne correspond à «  Factures  ».", "doc.text"),
             row("No file matches.", "No file of this selection matches “ Factures ”.", "doc.text")},
            {"custom, folder to create", message(RuleAction::custom(toCreate)),
             row("Aucun fichier ne correspond.",
                 "Aucun fichier de cette sélection ne correspond à «  Factures  ».", "doc.text"),
             row("No file matches.", "No file of this selection matches “ Factures ”.", "doc.text")},
            {"custom, folder lost", message(RuleAction::custom(lost)),
             row("Dossier introuvable.", "Le dossier de «  Factures  » est introuvable : modifie l'action.",
                 "doc.text"),
             row("Folder not found.", "The folder of “ Factures ” cannot be found: edit the action.",
                 "doc.text")},
            {"to JPEG", message(RuleAction::convert(ConvertImages::Kind::toJPEG)),
             row("Rien à convertir.",
                 "Aucune image à convertir : elles sont déjà en JPG, ou ce ne sont pas des images.",
                 "doc.text"),
             row("Nothing to convert.", "No image to convert: they are already JPG, or they are not images.",
                 "doc.text")},
            {"to PNG", message(RuleAction::convert(ConvertImages::Kind::toPNG)),
             row("Rien à convertir.",
                 "Aucune image à convertir : elles sont déjà en PNG, ou ce ne sont pas des images.",
                 "doc.text"),
             row("Nothing to convert.", "No image to convert: they are already PNG, or they are not images.",
                 "doc.text")},
            {"to HEIC", message(RuleAction::convert(ConvertImages::Kind::toHEIC)),
             row("Rien à convertir.",
                 "Aucune image à convertir : elles sont déjà en HEIC, ou ce ne sont pas des images.",
                 "doc.text"),
             row("Nothing to convert.", "No image to convert: they are already HEIC, or they are not images.",
                 "doc.text")},
            {"to PDF", message(RuleAction::convert(ConvertImages::Kind::toPDF)),
             row("Rien à convertir.", "Aucune image à mettre en PDF dans cette sélection.", "doc.text"),
             row("Nothing to convert.", "No image to put in a PDF in this selection.", "doc.text")},
            {"image reduction", message(RuleAction::convert(ConvertImages::Kind::reduce)),
             row("Rien à réduire.", "Aucune image plus grande que 2\u202F048 pixels.", "doc.text"),
             row("Nothing to reduce.", "No image larger than 2,048 pixels.", "doc.text")},
            {"to HTML", message(RuleAction::convertDocument(ConvertDocuments::Format::html)),
             row("Rien à convertir.",
                 "Aucun document à convertir : ils sont déjà en HTML, ou ce ne sont pas des documents texte.",
                 "doc.text"),
             row("Nothing to convert.",
                 "No document to convert: they are already HTML, or they are not text documents.",
                 "doc.text")},
            {"to MOV", message(RuleAction::convertVideo(ConvertVideos::Kind::toMOV)),
             row("Rien à convertir.",
                 "Aucune vidéo à convertir : elles sont déjà dans ce format, ou ce ne sont pas des vidéos.",
                 "doc.text"),
             row("Nothing to convert.",
                 "No video to convert: they are already in this format, or they are not videos.",
                 "doc.text")},
            {"video reduction", message(RuleAction::convertVideo(ConvertVideos::Kind::reduce)),
             row("Rien à convertir.", "Aucune vidéo dans cette sélection.", "doc.text"),
             row("Nothing to convert.", "No video in this selection.", "doc.text")},
            {"video to audio", message(RuleAction::convertVideo(ConvertVideos::Kind::audio)),
             row("Rien à convertir.", "Aucune vidéo dans cette sélection.", "doc.text"),
             row("Nothing to convert.", "No video in this selection.", "doc.text")},
            {"PDF to images", message(RuleAction::pdfToImages()),
             row("Rien à convertir.", "Aucun PDF dans cette sélection.", "doc.text"),
             row("Nothing to convert.", "No PDF in this selection.", "doc.text")},
            {"workbook to CSV", message(RuleAction::spreadsheetToCSV()),
             row("Rien à convertir.", "Aucun classeur Excel dans cette sélection.", "doc.text"),
             row("Nothing to convert.", "No Excel workbook in this selection.", "doc.text")},
            {"by type", message(RuleAction::byType()),
             row("Déjà rangé.", "Chaque fichier est déjà dans le dossier de sa catégorie.", "-"),
             row("Already tidy.", "Every file is already in its category's folder.", "-")},
            {"by date", message(RuleAction::byDate()),
             row("Déjà rangé.", "Chaque fichier est déjà dans le dossier de son mois.", "-"),
             row("Already tidy.", "Every file is already in its month's folder.", "-")},
            {"to sort", message(RuleAction::toSort()),
             row("Déjà rangé.", "Chaque fichier est déjà dans un dossier « À trier ».", "-"),
             row("Already tidy.", "Every file is already in a “To sort” folder.", "-")},
            {"duplicates", message(RuleAction::duplicates()),
             row("Aucun doublon.", "Aucun doublon dans cette sélection : tous les fichiers sont différents.",
                 "-"),
             row("No duplicates.", "No duplicates in this selection: all files are different.", "-")},
            {"clean-up", message(RuleAction::cleanUp()),
             row("Rien à nettoyer.", "Ni installeur ni doublon dans cette sélection.", "-"),
             row("Nothing to clean up.", "Neither installers nor duplicates in this selection.", "-")},
        });
    }
    void emptyResults() { checkSentence(); }

    // ---- Search and command bar -----------------------------------------------------------------

    void search_data()
    {
        // Shown joined by a space, "facture edf", inside the quotation marks of actOnFiles.
        const QStringList words{QStringLiteral("facture"), QStringLiteral("edf")};
        // foundFiles mentions the folders only when there are several: (4, 1) gives "4 fichiers
        // trouvés" and (4, 3) adds "dans 3 dossiers". For one result the number disappears in
        // showAllResults, actOnFiles and whatToDo. Zero has its own text in whatToDo and folders,
        // elsewhere it takes the plural. With ActGroup::all the words are not shown. Searching for
        // "%2" checks that the user's words are not mistaken for a placeholder when the count is
        // filled in.
        addSentences({
            {"searchPrompt", [] { return Wording::searchPrompt(); },
             "Cherche des fichiers, puis choisis quoi en faire",
             "Search for files, then choose what to do with them"},
            {"foundFiles 0", [] { return Wording::foundFiles(0); }, fr("0 fichiers trouvés"),
             "0 files found"},
            {"foundFiles 1", [] { return Wording::foundFiles(1); }, fr("1 fichier trouvé"), "1 file found"},
            {"foundFiles 4 in 1 folder", [] { return Wording::foundFiles(4, 1); }, fr("4 fichiers trouvés"),
             "4 files found"},
            {"foundFiles 4 in 3 folders", [] { return Wording::foundFiles(4, 3); },
             fr("4 fichiers trouvés dans 3 dossiers"), "4 files found in 3 folders"},
            {"foundFiles 1 in 2 folders", [] { return Wording::foundFiles(1, 2); },
             fr("1 fichier trouvé dans 2 dossiers"), "1 file found in 2 folders"},
            {"showAllResults 1", [] { return Wording::showAllResults(1); }, "Voir le résultat",
             "See the result"},
            {"showAllResults 2", [] { return Wording::showAllResults(2); }, fr("Voir les 2 résultats"),
             "See the 2 results"},
            {"showAllResults 1000", [] { return Wording::showAllResults(1000); },
             fr("Voir les 1") + kNarrowSpace + fr("000 résultats"), "See the 1,000 results"},
            {"actOnFiles 1", [] { return Wording::actOnFiles(1); }, "Agir sur le fichier", "Act on the file"},
            {"actOnFiles 0", [] { return Wording::actOnFiles(0); }, "Agir sur les 0 fichiers",
             "Act on the 0 files"},
            {"actOnFiles all", [=] { return Wording::actOnFiles(ActGroup::all, 2, words); },
             "Agir sur les 2 fichiers", "Act on the 2 files"},
            {"actOnFiles byName 1", [=] { return Wording::actOnFiles(ActGroup::byName, 1, words); },
             fr("Agir sur le fichier dont le nom contient « facture edf »"),
             "Act on the file whose name contains “facture edf”"},
            {"actOnFiles byName 2", [=] { return Wording::actOnFiles(ActGroup::byName, 2, words); },
             fr("Agir sur les 2 fichiers dont le nom contient « facture edf »"),
             "Act on the 2 files whose name contains “facture edf”"},
            {"actOnFiles inText 1", [=] { return Wording::actOnFiles(ActGroup::inText, 1, words); },
             fr("Agir sur le fichier où « facture edf » est dans le texte"),
             "Act on the file with “facture edf” in its text"},
            {"actOnFiles inText 2",
             [=] { return Wording::actOnFiles(ActGroup::inText, 2, {QStringLiteral("%2")}); },
             fr("Agir sur les 2 fichiers où « %2 » est dans le texte"),
             "Act on the 2 files with “%2” in their text"},
            {"matchPlace text", [] { return Wording::matchPlace(true); }, "dans le texte", "in the text"},
            {"matchPlace name", [] { return Wording::matchPlace(false); }, "dans le nom", "in the name"},
            {"whatToDo 0", [] { return Wording::whatToDo(0); }, "Coche des fichiers pour agir",
             "Check files to act"},
            {"whatToDo 1", [] { return Wording::whatToDo(1); }, "Que faire du fichier choisi ?",
             "What to do with the chosen file?"},
            {"whatToDo 2", [] { return Wording::whatToDo(2); }, "Que faire des 2 fichiers choisis ?",
             "What to do with the 2 chosen files?"},
            {"outOfFound 0", [] { return Wording::outOfFound(0); }, fr("sur 0 trouvés"), "of 0 found"},
            {"outOfFound 1", [] { return Wording::outOfFound(1); }, fr("sur 1 trouvé"), "of 1 found"},
            {"outOfFound 2", [] { return Wording::outOfFound(2); }, fr("sur 2 trouvés"), "of 2 found"},
            {"folders 0", [] { return Wording::folders(0); }, "Aucun dossier", "No folder"},
            {"folders 1", [] { return Wording::folders(1); }, "1 dossier", "1 folder"},
            {"folders 2", [] { return Wording::folders(2); }, "2 dossiers", "2 folders"},
        });
    }
    void search() { checkSentence(); }

    // A search's title from its filter: parts in order, agreement with a single feminine category.
    void searchTitles_data()
    {
        // The filter is taken by value and copied again into the returned function, so the
        // variables below can be reused as starting points for other filters.
        const auto title = [](FileFilter filter, qint64 count) {
            return [filter, count] { return Wording::searchTitle(filter, count); };
        };
        // Sets every condition that these titles can show, with one day as the limit because it
        // has a text of its own, "plus d'un jour". The blanks around the origin have to be
        // trimmed, and "facture" must not appear: the words searched for are not part of the
        // title.
        FileFilter images;
        images.categories = {FileCategory::images};
        images.olderThanDays = 1;
        images.largerThanMegabytes = 5;
        images.origin = QStringLiteral("  mail.example.org\t");
        images.nameContains = QStringLiteral("facture");
        // Same conditions with a second category. The category then drops out of the title, so the
        // agreement turns masculine, "Arrivés" and "venus", and the age comes first with a
        // capital.
        FileFilter twoCategories = images;
        twoCategories.categories = {FileCategory::images, FileCategory::documents};
        // An age without a category shows that the capital goes to whichever part comes first.
        FileFilter ageOnly;
        ageOnly.olderThanDays = 30;
        // An origin made of spaces counts as no origin; otherwise the title would hold an empty
        // "venus de".
        FileFilter blankOrigin;
        blankOrigin.categories = {FileCategory::documents};
        blankOrigin.origin = QStringLiteral("   ");
        // Has no condition that a title shows, so the general "Fichiers trouvés" is used, as for
        // an empty filter.
        FileFilter wordsOnly;
        wordsOnly.nameContains = QStringLiteral("  ");
        // Holds videos and a limit of two days, the smallest age with a number in its text.
        // "Vidéos" is feminine, hence "arrivées".
        FileFilter oneDayDocuments;
        oneDayDocuments.categories = {FileCategory::videos};
        oneDayDocuments.olderThanDays = 2;
        // The parts follow a fixed order, category, age, size, origin and number of files,
        // separated by " · ". For three images: "Images", "arrivées depuis plus d'un jour", "plus
        // de 5 Mo", "venues de mail.example.org", "3 fichiers". Without any condition the last
        // part is the bare number, "Fichiers trouvés · 12", since the word "fichiers" is already
        // there.
        addSentences({
            {"words only", title(wordsOnly, 12), fr("Fichiers trouvés · 12"), "Files found · 12"},
            {"no filter, 1000 results", title(FileFilter{}, 1000),
             fr("Fichiers trouvés · 1") + kNarrowSpace + "000", "Files found · 1,000"},
            {"feminine", title(images, 3),
             fr("Images · arrivées depuis plus d'un jour · plus de 5 Mo · venues de mail.example.org · 3 "
                "fichiers"),
             "Images · arrived more than a day ago · over 5 MB · from mail.example.org · 3 files"},
            {"two categories", title(twoCategories, 1),
             fr("Arrivés depuis plus d'un jour · plus de 5 Mo · venus de mail.example.org · 1 fichier"),
             "Arrived more than a day ago · over 5 MB · from mail.example.org · 1 file"},
            {"age first, capitalised", title(ageOnly, 0), fr("Arrivés depuis plus de 30 jours · 0 fichiers"),
             "Arrived more than 30 days ago · 0 files"},
            {"blank origin", title(blankOrigin, 2), "Documents · 2 fichiers", "Documents · 2 files"},
            {"videos two days", title(oneDayDocuments, 2),
             fr("Vidéos · arrivées depuis plus de 2 jours · 2 fichiers"),
             "Videos · arrived more than 2 days ago · 2 files"},
        });
    }
    void searchTitles() { checkSentence(); }

    // ---- Custom actions -------------------------------------------------------------------------

    void categorySubjects_data()
    {
        // Listed in the order of FileCategory::allCases(), because the loop below pairs them by
        // position. A category moved in that list shifts the expectations from there on.
        const char* french[] = {"Les documents",   "Les captures",       "Les images",
                                "Les vidéos",      "Les fichiers audio", "Les archives",
                                "Les installeurs", "Les autres fichiers"};
        const char* english[] = {"Documents",   "Screenshots", "Images",     "Videos",
                                 "Audio files", "Archives",    "Installers", "Other files"};
        std::vector<Sentence> sentences;
        // The 8 is the length of both arrays, so a category added to the enumeration needs a text
        // in each of them and a higher limit here.
        for (int i = 0; i < 8; ++i) {
            const FileCategory category = FileCategory::allCases().at(i);
            // The English text doubles as the row's name. The array is local but its elements
            // point at literals, so the stored pointer stays valid after the function returns.
            sentences.push_back({english[i], [category] { return Wording::categorySubject(category); },
                                 fr(french[i]), fr(english[i])});
        }
        addSentences(sentences);
    }
    void categorySubjects() { checkSentence(); }

    void actionSentences_data()
    {
        // As in searchTitles_data, the filter and the destination are copied into the function,
        // which runs later. Without a destination the sentence is left open and ends with "…".
        const auto sentence = [](FileFilter filter, std::optional<QString> destination) {
            return [filter, destination] { return Wording::actionSentence(filter, destination); };
        };
        // The sentences show only the last two folders, "Documents › Factures", in the form that
        // pathLabel gives; the home folder does not appear.
        const QString factures = QStringLiteral("/home/ana/Documents/Factures");
        // Two conditions, which are joined by "et". The spaces around "facture" are trimmed before
        // it is quoted, and "Les images" makes "arrivées" feminine.
        FileFilter images;
        images.categories = {FileCategory::images};
        images.nameContains = QStringLiteral(" facture ");
        images.olderThanDays = 30;
        // With two categories the sentence says "Les fichiers" and names neither, here followed by
        // the origin alone.
        FileFilter downloaded;
        downloaded.categories = {FileCategory::documents, FileCategory::images};
        downloaded.origin = QStringLiteral("example.org");
        // Three conditions, so the first two are separated by a comma and the last is introduced
        // by "et". One day reads "plus d'un jour", and 1.5 megabytes takes the decimal sign of the
        // language, "1,5 Mo" or "1.5 MB".
        FileFilter screenshots;
        screenshots.categories = {FileCategory::screenshots};
        screenshots.origin = QStringLiteral("\tchat.example.org ");
        screenshots.olderThanDays = 1;
        screenshots.largerThanMegabytes = 1.5;
        // Conditions made of spaces count as absent, so the sentence is the one of an empty
        // filter.
        FileFilter blanks;
        blanks.nameContains = QStringLiteral("   ");
        blanks.origin = QStringLiteral(" ");
        // A masculine category, for the agreement "arrivés", next to the feminine images and
        // screenshots.
        FileFilter audio;
        audio.categories = {FileCategory::audio};
        audio.olderThanDays = 1;
        // The order is what the files are, then name, origin, age and size, then the destination.
        // English is not a word-for-word copy: a condition starting with a verb takes "that" when
        // others stand before it, as in "and that arrived more than 30 days ago", and a list of
        // three has a comma before "and". "/Captures" has a single component, so the label is
        // "Captures" alone.
        addSentences({
            {"empty filter to a folder", sentence(FileFilter{}, factures),
             fr("Tous les fichiers de la sélection iront dans Documents › Factures."),
             fr("All the selected files will go to Documents › Factures.")},
            {"empty filter without folder", sentence(FileFilter{}, std::nullopt),
             fr("Tous les fichiers de la sélection…"), fr("All the selected files…")},
            {"images, name and age", sentence(images, factures),
             fr("Les images dont le nom contient « facture » et arrivées il y a plus de 30 jours iront dans "
                "Documents "
                "› Factures."),
             fr("Images whose name contains “facture” and that arrived more than 30 days ago will go to "
                "Documents › "
                "Factures.")},
            {"two categories with an origin", sentence(downloaded, std::nullopt),
             fr("Les fichiers téléchargés depuis example.org…"), fr("Files downloaded from example.org…")},
            {"three conditions, feminine", sentence(screenshots, QStringLiteral("/Captures")),
             fr("Les captures téléchargées depuis chat.example.org, arrivées il y a plus d'un jour et de "
                "plus de 1,5 Mo "
                "iront dans Captures."),
             fr("Screenshots downloaded from chat.example.org, that arrived more than a day ago, and larger "
                "than 1.5 MB "
                "will go to Captures.")},
            {"spaces only", sentence(blanks, std::nullopt), fr("Tous les fichiers de la sélection…"),
             fr("All the selected files…")},
            {"masculine category", sentence(audio, std::nullopt),
             fr("Les fichiers audio arrivés il y a plus d'un jour…"),
             fr("Audio files that arrived more than a day ago…")},
        });
    }
    void actionSentences() { checkSentence(); }

    // The name is taken from the first source that has something to offer: the words, then the
    // category, then the destination's folder, and finally nothing. The same filter loses one
    // source after another to walk down that order.
    void suggestedNames()
    {
        Translations::install(QStringLiteral("fr"));
        FileFilter filter;
        // The leading spaces have to go before the capital is set, otherwise the first character
        // would be a space and "relevés" would stay in lower case. The category and the folder are
        // both there too, and both are passed over.
        filter.nameContains = QStringLiteral("  relevés");
        filter.categories = {FileCategory::documents};
        QCOMPARE(Wording::suggestedActionName(filter, QStringLiteral("/a/Banque")), fr("Relevés"));
        // Blank words are treated as no words, so the category gives the name. They stay blank for
        // the comparisons that follow.
        filter.nameContains = QStringLiteral(" \t ");
        QCOMPARE(Wording::suggestedActionName(filter, QStringLiteral("/a/Banque")),
                 QStringLiteral("Documents"));
        filter.categories = {FileCategory::images};
        Translations::install(QStringLiteral("en"));
        QCOMPARE(Wording::suggestedActionName(filter, std::nullopt), QStringLiteral("Images"));
        // Without words or category the last component of the path is used, "Banque" for
        // "/a/Banque".
        filter.categories.clear();
        QCOMPARE(Wording::suggestedActionName(filter, QStringLiteral("/a/Banque")), QStringLiteral("Banque"));
        // An empty string means that there is nothing to suggest; it is not replaced by a default
        // name.
        QCOMPARE(Wording::suggestedActionName(FileFilter{}, std::nullopt), QString());
    }

    void destinationLabels()
    {
        // The labels depend on what is on the disk, so the folders of this test are real and in a
        // tree of its own.
        test::TempTree tree;
        CustomAction action;
        action.name = QStringLiteral("Factures");
        // An existing folder gives the arrow and the path, whatever createsDestination says.
        // Making it also makes "Documents", the parent that the next cases count on.
        action.destination = tree.folder(QStringLiteral("Documents/Factures"));
        Translations::install(QStringLiteral("fr"));
        QCOMPARE(Wording::destinationLabel(action), fr("→ Documents › Factures"));
        // Not there yet: created by the first run when its parent exists, otherwise not found.
        action.destination = tree.path(QStringLiteral("Documents/Banque"));
        // "Documents" exists and "Banque" does not, so the folder can be created and the label
        // announces it.
        action.createsDestination = true;
        QCOMPARE(Wording::destinationLabel(action), fr("→ Documents › Banque · créé au premier rangement"));
        // The path has not changed: the permission alone decides between "créé au premier
        // rangement" and "Dossier introuvable".
        action.createsDestination = false;
        QCOMPARE(Wording::destinationLabel(action), fr("Dossier introuvable : Documents › Banque"));
        // Here the parent "Parti" is missing as well. The permission covers one level, so it is
        // not enough and the folder is reported as not found.
        action.destination = tree.path(QStringLiteral("Parti/Banque"));
        action.createsDestination = true;
        QCOMPARE(Wording::destinationLabel(action), fr("Dossier introuvable : Parti › Banque"));
        // A file where the folder should be is no folder.
        action.destination = tree.file(QStringLiteral("Documents/note.txt"));
        // Something exists at that path, but it is a file, so a test of mere existence would
        // accept it wrongly.
        action.createsDestination = false;
        QCOMPARE(Wording::destinationLabel(action), fr("Dossier introuvable : Documents › note.txt"));
        Translations::install(QStringLiteral("en"));
        // Back to the case that can be created, to check its English text; the arrow and the
        // folder names do not change with the language.
        action.destination = tree.path(QStringLiteral("Documents/Banque"));
        action.createsDestination = true;
        QCOMPARE(Wording::destinationLabel(action),
                 fr("→ Documents › Banque · created at the first tidy-up"));
    }

    // ---- Settings, permission and downloads -----------------------------------------------------

    void settings_data()
    {
        // Given as a ready-made label. The sentences insert it as it is, so "Espace" stays French
        // in the English texts too.
        const QString shortcut = QStringLiteral("Ctrl+Alt+Espace");
        // The second argument of shortcutUsedByOther is true when the search holds the shortcut
        // and false for the rosette. In launchAtLoginNote the second argument tells that a change
        // failed, and it wins over the state: needsApproval and off then give the same sentence.
        // Without a failure, on and off share one note and needsApproval has its own.
        // automationHint says why the access is useful until it is denied or no file manager is
        // known; being asked or granted does not change it.
        addSentences({
            {"rosace hint", [] { return Wording::rosaceShortcutHint(); },
             "Clique sur la touche pour en choisir un autre. Marche depuis n'importe quelle app.",
             "Click the key to choose another one. Works from any app."},
            {"search hint", [] { return Wording::searchShortcutHint(); },
             fr("Ouvre la fenêtre de recherche, depuis n'importe quelle app. Clique sur la touche pour la "
                "changer."),
             "Opens the search window, from any app. Click the key to change it."},
            {"usage hint", [] { return Wording::usageStatisticsHint(); },
             "Les actions que tu utilises, jamais tes fichiers.", "The actions you use, never your files."},
            {"error reports hint", [] { return Wording::errorReportsHint(); },
             "Les erreurs de Quorvane, pour les corriger vite.", "Quorvane's errors, to fix them quickly."},
            {"verifying", [] { return Wording::verifyingFile(); }, fr("Vérification du fichier"),
             "Checking the file"},
            {"taken", [=] { return Wording::shortcutTaken(shortcut); },
             fr("Ctrl+Alt+Espace est déjà pris par une autre app. Choisis-en un autre."),
             "Ctrl+Alt+Espace is already taken by another app. Choose another one."},
            {"used by search", [=] { return Wording::shortcutUsedByOther(shortcut, true); },
             fr("Ctrl+Alt+Espace ouvre déjà « Chercher des fichiers ». Choisis-en un autre."),
             "Ctrl+Alt+Espace already opens “Search files”. Choose another one."},
            {"used by rosette", [=] { return Wording::shortcutUsedByOther(shortcut, false); },
             fr("Ctrl+Alt+Espace ouvre déjà la rosace. Choisis-en un autre."),
             "Ctrl+Alt+Espace already opens the rosette. Choose another one."},
            {"fallback", [=] { return Wording::shortcutFallback(shortcut, QStringLiteral("Ctrl+Alt+R")); },
             fr("Ctrl+Alt+Espace est déjà pris par une autre app : Quorvane utilise Ctrl+Alt+R. Tu peux en "
                "choisir un autre."),
             "Ctrl+Alt+Espace is already taken by another app: Quorvane uses Ctrl+Alt+R. You can choose "
             "another one."},
            {"needs Ctrl or Alt", [] { return Wording::shortcutNeedsControlOrOption(); },
             "Ajoute Ctrl ou Alt : sans eux, la combinaison prendrait celle d'une app.",
             "Add Ctrl or Alt: without them, the combination would take an app's."},
            {"reserved by system", [] { return Wording::shortcutReservedBySystem(); },
             fr("Le système se sert déjà de cette combinaison. Choisis-en une autre."),
             "The system already uses this combination. Choose another one."},
            {"reserved key", [] { return Wording::shortcutReservedKey(); },
             fr("Cette touche sert déjà partout. Choisis-en une autre."),
             "This key is already used everywhere. Choose another one."},
            {"launch off", [] { return Wording::launchAtLoginNote(LaunchAtLogin::off, false); },
             "L'app reste dans la zone de notification.", "The app stays in the notification area."},
            {"launch on", [] { return Wording::launchAtLoginNote(LaunchAtLogin::on, false); },
             "L'app reste dans la zone de notification.", "The app stays in the notification area."},
            {"launch needs approval",
             [] { return Wording::launchAtLoginNote(LaunchAtLogin::needsApproval, false); },
             fr("Le système le bloque : autorise Quorvane dans les Paramètres."),
             "The system blocks it: allow Quorvane in Settings."},
            {"launch could not change",
             [] { return Wording::launchAtLoginNote(LaunchAtLogin::needsApproval, true); },
             fr("Le système n'a pas pu changer ce réglage."), "The system could not change this setting."},
            {"launch could not change, off",
             [] { return Wording::launchAtLoginNote(LaunchAtLogin::off, true); },
             fr("Le système n'a pas pu changer ce réglage."), "The system could not change this setting."},
            {"automation not asked", [] { return Wording::automationHint(AutomationAccess::notAsked); },
             fr("Pour savoir où ajouter « Ranger avec Quorvane »."),
             "To know where to add “Ranger avec Quorvane”."},
            {"automation asking", [] { return Wording::automationHint(AutomationAccess::asking); },
             fr("Pour savoir où ajouter « Ranger avec Quorvane »."),
             "To know where to add “Ranger avec Quorvane”."},
            {"automation granted", [] { return Wording::automationHint(AutomationAccess::granted); },
             fr("Pour savoir où ajouter « Ranger avec Quorvane »."),
             "To know where to add “Ranger avec Quorvane”."},
            {"automation denied", [] { return Wording::automationHint(AutomationAccess::denied); },
             fr("Refusé. La rosace ne voit pas ta sélection ; tu peux changer d'avis."),
             "Refused. The rosette cannot see your selection; you can change your mind."},
            {"file manager unavailable",
             [] { return Wording::automationHint(AutomationAccess::finderUnavailable); },
             fr("Aucun gestionnaire de fichiers connu : Nautilus, Dolphin, Nemo, Caja ou Thunar."),
             "No file manager we know: Nautilus, Dolphin, Nemo, Caja or Thunar."},
        });
    }
    void settings() { checkSentence(); }

    void languageSentences_data()
    {
        // A language is named in its own language, so "Français" stays the same in an English
        // interface, and an unknown code is shown as it is. The arguments of languageNote are the
        // choice made, the computer's language and the language running. When the wanted language
        // is already running the note is in the present: ("en", "fr", "en") stays in English. When
        // it differs a restart is announced: ("en", "fr", "fr") will switch to English, and
        // without a choice ("en", "fr") will follow the computer into English.
        addSentences({
            {"name of fr", [] { return Wording::languageDisplayName(QStringLiteral("fr")); }, fr("Français"),
             fr("Français")},
            {"name of en", [] { return Wording::languageDisplayName(QStringLiteral("en")); }, "English",
             "English"},
            {"name of pt-BR", [] { return Wording::languageDisplayName(QStringLiteral("pt-BR")); },
             fr("Português (Brasil)"), fr("Português (Brasil)")},
            {"name of unknown", [] { return Wording::languageDisplayName(QStringLiteral("zz")); }, "zz",
             "zz"},
            {"choice chosen", [] { return Wording::languageChoice(QStringLiteral("en")); }, "English",
             "English"},
            {"choice following", [] { return Wording::languageChoice(std::nullopt); },
             "Langue de l'ordinateur", "Computer's language"},
            {"computer's language", [] { return Wording::macLanguageChoice(QStringLiteral("fr")); },
             fr("Langue de l'ordinateur (Français)"), fr("Computer's language (Français)")},
            {"stays in chosen", [] { return Wording::languageNote(QStringLiteral("en"), "fr", "en"); },
             "Quorvane reste en English, quelle que soit la langue de l'ordinateur.",
             "Quorvane stays in English, whatever the computer's language."},
            {"follows the computer", [] { return Wording::languageNote(std::nullopt, "fr", "fr"); },
             "Quorvane suit la langue de ton ordinateur.", "Quorvane follows your computer's language."},
            {"will switch", [] { return Wording::languageNote(QStringLiteral("en"), "fr", "fr"); },
             "Quorvane passera en English au prochain lancement.",
             "Quorvane will switch to English the next time it starts."},
            {"will follow", [] { return Wording::languageNote(std::nullopt, "en", "fr"); },
             "Quorvane suivra la langue de ton ordinateur, English, au prochain lancement.",
             "Quorvane will follow your computer's language, English, the next time it starts."},
        });
    }
    void languageSentences() { checkSentence(); }

    void downloads_data()
    {
        // Joins number and unit in the amounts in gigabytes; the amounts in megabytes below are
        // written with an ordinary space.
        const QString nbsp(kNoBreakSpace);
        // A template of the expectation: each row fills %1 with the amount it expects, so the rows
        // differ only by the rounding they check.
        const QString lacks = fr("Il manque %1 sur ton disque. Libère de la place, puis réessaie.");
        const QString lacksEn = QStringLiteral("Your disk lacks %1. Free some space, then try again.");
        // The missing space is rounded up and is at least 1 MB, because a figure rounded down
        // would have the user free too little. 1 000 000 bytes is 1 MB and one byte more is 2 MB.
        // 998 999 999 still gives 999 MB, while 999 000 001 would reach 1000 MB and moves to
        // gigabytes, rounded up to a tenth: "1,0". In the same way 1 234 567 890 gives 1.3 and not
        // 1.2. Zero and negative values also read 1 MB.
        const auto full = [](qint64 missing) {
            return [missing] { return Wording::downloadProblem(DownloadProblem::diskFull(missing)); };
        };
        // Follows the size when the pack is missing or installed. During a download, a check or
        // after a failure, the status replaces it entirely.
        const QString description =
            fr("Nomme tes photos d'après ce qu'elles montrent, comprend les sons et les "
               "vidéos dans plus de 35 langues, et renomme tes fichiers d'après leur contenu.");
        const QString descriptionEn =
            QStringLiteral("Names your photos after what they show, understands sounds and "
                           "videos in more than 35 languages, and renames your files after "
                           "their content.");
        // The percentage is truncated but the amount is rounded: 0.999 of 2 GB reads "99 %" with
        // "2,0", so 100 % is not announced early. In megabytes 0.255 of 300 is 76.5, shown as 77
        // with 25 %. A fraction outside 0 to 1 is brought back into that range, and one that is
        // not a number counts as 0. For the problems, the flag tells whether the bytes received
        // were kept, which decides between resuming "où il en était" and starting again or
        // retrying.
        addSentences({
            {"progress half", [] { return Wording::downloadProgress(2'000'000'000, 0.5); },
             "50 % · 1,0 sur 2,0" + nbsp + "Go", "50% · 1.0 of 2.0" + nbsp + "GB"},
            {"progress above 1", [] { return Wording::downloadProgress(2'000'000'000, 1.7); },
             "100 % · 2,0 sur 2,0" + nbsp + "Go", "100% · 2.0 of 2.0" + nbsp + "GB"},
            {"progress below 0", [] { return Wording::downloadProgress(2'000'000'000, -0.2); },
             "0 % · 0,0 sur 2,0" + nbsp + "Go", "0% · 0.0 of 2.0" + nbsp + "GB"},
            {"progress truncated", [] { return Wording::downloadProgress(2'000'000'000, 0.999); },
             "99 % · 2,0 sur 2,0" + nbsp + "Go", "99% · 2.0 of 2.0" + nbsp + "GB"},
            {"progress unknown", [] { return Wording::downloadProgress(2'000'000'000, std::nan("")); },
             "0 % · 0,0 sur 2,0" + nbsp + "Go", "0% · 0.0 of 2.0" + nbsp + "GB"},
            {"progress in megabytes", [] { return Wording::downloadProgressMegabytes(300'000'000, 0.255); },
             "25 % · 77 sur 300 Mo", "25% · 77 of 300 MB"},
            {"progress in megabytes, done",
             [] { return Wording::downloadProgressMegabytes(1'234'567'890, 1); },
             "100 % · 1" + QString(kNarrowSpace) + "235 sur 1" + QString(kNarrowSpace) + "235 Mo",
             "100% · 1,235 of 1,235 MB"},
            {"lacking nothing", full(0), lacks.arg("1 Mo"), lacksEn.arg("1 MB")},
            {"lacking 1 byte", full(1), lacks.arg("1 Mo"), lacksEn.arg("1 MB")},
            {"lacking 1 000 000 bytes", full(1'000'000), lacks.arg("1 Mo"), lacksEn.arg("1 MB")},
            {"lacking 1 000 001 bytes", full(1'000'001), lacks.arg("2 Mo"), lacksEn.arg("2 MB")},
            {"lacking 998 999 999 bytes", full(998'999'999), lacks.arg("999 Mo"), lacksEn.arg("999 MB")},
            {"lacking 999 000 001 bytes", full(999'000'001), lacks.arg("1,0" + nbsp + "Go"),
             lacksEn.arg("1.0" + nbsp + "GB")},
            {"lacking 1 234 567 890 bytes", full(1'234'567'890), lacks.arg("1,3" + nbsp + "Go"),
             lacksEn.arg("1.3" + nbsp + "GB")},
            {"lacking a negative count", full(-5), lacks.arg("1 Mo"), lacksEn.arg("1 MB")},
            {"lacking nearly everything", full(std::numeric_limits<qint64>::max()),
             lacks.arg("9" + QString(kNarrowSpace) + "223" + QString(kNarrowSpace) + "372" +
                       QString(kNarrowSpace) + "036,9" + nbsp + "Go"),
             lacksEn.arg("9,223,372,036.9" + nbsp + "GB")},
            {"interrupted", [] { return Wording::downloadProblem(DownloadProblem::interrupted(true)); },
             fr("Le téléchargement s'est arrêté. Il reprendra où il en était."),
             "The download stopped. It will resume where it left off."},
            {"interrupted, nothing kept",
             [] { return Wording::downloadProblem(DownloadProblem::interrupted(false)); },
             fr("Le téléchargement s'est arrêté. Il recommencera depuis le début."),
             "The download stopped. It will start again from the beginning."},
            {"no connection", [] { return Wording::downloadProblem(DownloadProblem::noConnection(true)); },
             fr("Pas de connexion au serveur. Le téléchargement reprendra où il en était."),
             "No connection to the server. The download will resume where it left off."},
            {"no connection, nothing kept",
             [] { return Wording::downloadProblem(DownloadProblem::noConnection(false)); },
             fr("Pas de connexion au serveur. Vérifie ta connexion, puis réessaie."),
             "No connection to the server. Check your connection, then try again."},
            {"corrupted", [] { return Wording::downloadProblem(DownloadProblem::corrupted()); },
             fr("Le fichier reçu était abîmé : il sera téléchargé de nouveau."),
             "The file received was damaged: it will be downloaded again."},
            {"disk full, bytes kept",
             [] { return Wording::downloadProblem(DownloadProblem::diskFull(1'000, true)); },
             fr("Il manque 1 Mo sur ton disque. Libère de la place, puis reprends le téléchargement où il "
                "en était."),
             "Your disk lacks 1 MB. Free some space, then resume the download where it left off."},
            {"refused", [] { return Wording::downloadProblem(DownloadProblem::refused()); },
             fr("Le serveur a refusé d'envoyer le fichier. Réessaie plus tard."),
             "The server refused to send the file. Try again later."},
            {"refused, bytes kept", [] { return Wording::downloadProblem(DownloadProblem::refused(true)); },
             fr("Le serveur a refusé d'envoyer le fichier. Reprends plus tard le téléchargement où il en "
                "était."),
             "The server refused to send the file. Resume the download later where it left off."},
            {"pack missing", [] { return Wording::packStatus(ModelProgress::missing(), 1'800'000'000); },
             fr("Non installé · 1,8") + nbsp + "Go. " + description,
             "Not installed · 1.8" + nbsp + "GB. " + descriptionEn},
            {"pack installed", [] { return Wording::packStatus(ModelProgress::installed(), 1'800'000'000); },
             fr("Installé · 1,8") + nbsp + "Go. " + description,
             "Installed · 1.8" + nbsp + "GB. " + descriptionEn},
            {"pack downloading",
             [] { return Wording::packStatus(ModelProgress::downloading(0.25), 1'800'000'000); },
             "25 % · 0,5 sur 1,8" + nbsp + "Go", "25% · 0.5 of 1.8" + nbsp + "GB"},
            {"pack failed, disk full",
             [] {
                 // A failed pack shows the sentence of its problem and neither the size nor the
                 // description. 1 500 000 missing bytes are rounded up to 2 MB, as for any full
                 // disk.
                 return Wording::packStatus(ModelProgress::failed(DownloadProblem::diskFull(1'500'000)),
                                            1'800'000'000);
             },
             lacks.arg("2 Mo"), lacksEn.arg("2 MB")},
            {"pack verifying", [] { return Wording::packStatus(ModelProgress::verifying(), 1'800'000'000); },
             fr("Vérification du fichier"), "Checking the file"},
        });
    }
    void downloads() { checkSentence(); }

    // ---- Paths and capitals ---------------------------------------------------------------------

    void pathLabels_data()
    {
        // These rows are made without addSentences because a path label has no words to translate:
        // one expectation serves whatever language is installed.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("label");
        QTest::newRow("two last components") << "/home/ana/Documents/Factures" << fr("Documents › Factures");
        // The slash at the end must not count as an empty last component, which would give
        // "Factures › ".
        QTest::newRow("trailing slash") << "/home/ana/Documents/Factures/" << fr("Documents › Factures");
        QTest::newRow("single component") << "/Factures"
                                          << "Factures";
        // The root has no component to show, so the slash itself is returned instead of an empty
        // label.
        QTest::newRow("root") << "/"
                              << "/";
        // Two components are shown in full and without the leading slash, so this label looks like
        // a shortened one.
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
        // The capital keeps its accent, and the rest of the text is left alone: "Nice" keeps its
        // own capital.
        QCOMPARE(Wording::capitalizedFirst(fr("été à Nice")), fr("Été à Nice"));
        // Empty text has no first character to read and comes back empty.
        QCOMPARE(Wording::capitalizedFirst(QString()), QString());
        // The capital of "ß" is the two letters "SS", so the result can be longer than the input.
        // Converting a single QChar in place could not do that.
        QCOMPARE(Wording::capitalizedFirst(fr("ßa")), QStringLiteral("SSa"));
        // A letter with a combining accent stays one character.
        QCOMPARE(Wording::capitalizedFirst(QStringLiteral("e\u0301te")), QStringLiteral("E\u0301te"));
        // A digit has no capital, and the first letter after it is not raised in its place.
        QCOMPARE(Wording::capitalizedFirst(QStringLiteral("3 fichiers")), QStringLiteral("3 fichiers"));
    }
};

// Generates main() with an application object, which installing translations requires. The include
// that follows brings in the generated meta-object code: the class uses Q_OBJECT inside a .cpp, so
// without it the test would not link.
QTEST_MAIN(WordingTest)
#include "tst_wording.moc"
