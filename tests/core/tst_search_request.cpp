/*
 * Checks how a phrase typed in one of several languages becomes a SearchRequest: words to look
 * for, and a filter with categories, an age in days, a size in megabytes and an origin. What the
 * parser recognises as a condition or a filler is taken out of the phrase, and the rest becomes
 * the words. That is why the tables check both sides, the value found and the words left over. The
 * remaining slots cover the pieces next to parse: emptiness, the splitting into words, days per
 * unit, paths hidden from search, and parsing from several threads at once.
 */
#include "core/search/SearchRequest.h"

#include <QtTest>
#include <limits>

using namespace quorvane;

namespace {

constexpr qint64 noDays = -1;
constexpr double noSize = -1;

// "images,videos" for the categories of a filter, in their declared order.
QString categoryNames(const QSet<FileCategory>& categories)
{
    QStringList names;
    // Goes through the declared order and not through the set, whose iteration order is not fixed;
    // the joined text can then be compared with a literal.
    for (FileCategory category : FileCategory::allCases())
        if (categories.contains(category))
            names.append(category.caseName());
    return names.join(QLatin1Char(','));
}

} // namespace

class SearchRequestTest : public QObject
{
    Q_OBJECT
private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<qint64>("days");
        QTest::addColumn<double>("megabytes");
        QTest::addColumn<QString>("origin");

        // French
        QTest::newRow("fr size consumes its introduction")
            << "Vidéos de plus de 2 Go" << QStringList{} << "videos" << noDays << 2000.0 << "";
        QTest::newRow("fr kilobytes") << "plus de 500 ko" << QStringList{} << "" << noDays << 0.5 << "";
        QTest::newRow("fr decimal comma")
            << "plus de 1,5 go" << QStringList{} << "" << noDays << 1500.0 << "";
        QTest::newRow("fr unit glued")
            << "factures de plus de 10Mo" << QStringList{"factures"} << "" << noDays << 10.0 << "";
        // No number is given, so "big" stands for a threshold of 100 megabytes.
        QTest::newRow("fr big files") << "gros fichiers" << QStringList{} << "" << noDays << 100.0 << "";
        // The pattern for big files takes the noun along with the adjective, so no category is
        // left to find. In the English row "big movies" the noun survives and gives videos.
        QTest::newRow("fr big pattern eats the category")
            << "grosses vidéos" << QStringList{} << "" << noDays << 100.0 << "";
        // Once a size has been read, the pattern for big files is not tried, and "gros" is left as
        // an ordinary word.
        QTest::newRow("fr big not tried after a size")
            << "fichiers de plus de 10 mo gros" << QStringList{"gros"} << "" << noDays << 10.0 << "";
        // The second condition is not parsed: "plus", "20" and "mo" become words to look for,
        // while "et" and "de" are dropped as fillers.
        QTest::newRow("fr only the first size")
            << "plus de 10 mo et plus de 20 mo" << QStringList{"plus", "20", "mo"} << "" << noDays << 10.0
            << "";
        // The curly apostrophe is read like a straight one, and "un" counts as 1, so the age is
        // one month of 30 days.
        QTest::newRow("fr typographic apostrophe")
            << "plus d’un mois" << QStringList{} << "" << qint64(30) << noSize << "";
        QTest::newRow("fr weeks and photos")
            << "mes photos de plus de 3 semaines" << QStringList{} << "images" << qint64(21) << noSize << "";
        // The name after "depuis" becomes the origin, and the introducing "téléchargés depuis" is
        // used up with it.
        QTest::newRow("fr origin") << "PDF téléchargés depuis impots.gouv.fr" << QStringList{"pdf"} << ""
                                   << noDays << noSize << "impots.gouv.fr";
        // After "de", a word with a dot inside is enough to be taken for an origin, with no check
        // that it names a site.
        QTest::newRow("fr origin even a file name")
            << "facture de client.pdf" << QStringList{"facture"} << "" << noDays << noSize << "client.pdf";
        // Words are kept in order and with their repetitions, so the list is not a set.
        QTest::newRow("fr repeated word")
            << "facture facture" << QStringList{"facture", "facture"} << "" << noDays << noSize << "";
        QTest::newRow("fr fillers only")
            << "les fichiers de" << QStringList{} << "" << noDays << noSize << "";
        QTest::newRow("fr category only") << "Photos" << QStringList{} << "images" << noDays << noSize << "";
        // The elided article goes as a filler, and the remaining word is in lower case and without
        // its accent.
        QTest::newRow("fr elided article")
            << "l'image du Congrès" << QStringList{"congres"} << "images" << noDays << noSize << "";
        // English
        QTest::newRow("en size") << "larger than 3 mb" << QStringList{} << "" << noDays << 3.0 << "";
        // "over" is found inside "leftover", as the patterns ask for no word boundary in front of
        // them; the letters before it stay as a word.
        QTest::newRow("en no boundary before the pattern")
            << "leftover 5 mb" << QStringList{"left"} << "" << noDays << 5.0 << "";
        QTest::newRow("en age") << "older than 2 weeks" << QStringList{} << "" << qint64(14) << noSize << "";
        QTest::newRow("en big movies")
            << "show my big movies" << QStringList{} << "videos" << noDays << 100.0 << "";
        QTest::newRow("en origin") << "screenshots from github.com" << QStringList{} << "screenshots"
                                   << noDays << noSize << "github.com";
        // An hour is not among the units, so the phrase gives no age. Its parts then fall back to
        // words, except "an", which is a filler.
        QTest::newRow("en an hour is a word")
            << "older than an hour" << QStringList{"older", "than", "hour"} << "" << noDays << noSize << "";
        // German
        QTest::newRow("de age") << "mehr als 3 Monaten" << QStringList{} << "" << qint64(90) << noSize << "";
        QTest::newRow("de size with sharp s")
            << "Bilder größer als 2 GB" << QStringList{} << "images" << noDays << 2000.0 << "";
        QTest::newRow("de umlaut age")
            << "Dateien älter als ein Jahr" << QStringList{} << "" << qint64(365) << noSize << "";
        // Spanish
        QTest::newRow("es size") << "vídeos de más de 100 MB" << QStringList{} << "videos" << noDays << 100.0
                                 << "";
        // A year counts as 365 days, so two make 730.
        QTest::newRow("es age") << "fotos de hace más de 2 años" << QStringList{} << "images" << qint64(730)
                                << noSize << "";
        // Italian
        QTest::newRow("it age") << "documenti più di 3 mesi" << QStringList{} << "documents" << qint64(90)
                                << noSize << "";
        QTest::newRow("it size") << "film oltre 1 gb" << QStringList{} << "videos" << noDays << 1000.0 << "";
        // Portuguese
        QTest::newRow("pt size") << "arquivos de mais de 2 gb" << QStringList{} << "" << noDays << 2000.0
                                 << "";
        QTest::newRow("pt age") << "fotos de há mais de 1 ano" << QStringList{} << "images" << qint64(365)
                                << noSize << "";
        // Japanese
        QTest::newRow("ja age and category")
            << "3日以上前の写真" << QStringList{} << "images" << qint64(3) << noSize << "";
        QTest::newRow("ja full-width digits")
            << "１０mb以上の動画" << QStringList{} << "videos" << noDays << 10.0 << "";
        QTest::newRow("ja big") << "大きい画像" << QStringList{} << "images" << noDays << 100.0 << "";
        // The phrase names videos first; the expected text follows the declared order of the
        // categories. The voiced kana split into two code points when decomposed, which the second
        // parse in the test slot goes through.
        QTest::newRow("ja katakana with voiced marks")
            << "ビデオとドキュメント" << QStringList{} << "documents,videos" << noDays << noSize << "";
        QTest::newRow("ja months") << "2ヶ月以上前のスクリーンショット" << QStringList{} << "screenshots"
                                   << qint64(60) << noSize << "";
        // Anything else
        QTest::newRow("category of another language")
            << "bilder" << QStringList{} << "images" << noDays << noSize << "";
        // Quotes, braces, the backslash, the colon and the star only separate words here, and what
        // remains is in lower case.
        QTest::newRow("hostile text stays words")
            << "\"} ; DROP \\ fts:match *" << QStringList{"drop", "fts", "match"} << "" << noDays << noSize
            << "";
        // The count itself fits into 64 bits, but multiplied by 365 it gives about 3.6e19, above
        // the maximum of about 9.2e18. The result stays at the maximum instead of wrapping round
        // to a negative age.
        QTest::newRow("huge age saturates") << "plus de 99999999999999999 ans" << QStringList{} << ""
                                            << std::numeric_limits<qint64>::max() << noSize << "";
        // Here the count itself cannot be held in 64 bits. It is replaced by 1, and with days as
        // the unit the age is one day.
        QTest::newRow("age count beyond 64 bits counts one")
            << "plus de 999999999999999999999 jours" << QStringList{} << "" << qint64(1) << noSize << "";
    }
    void parse()
    {
        QFETCH(QString, phrase);
        QFETCH(QStringList, words);
        QFETCH(QString, categories);
        QFETCH(qint64, days);
        QFETCH(double, megabytes);
        QFETCH(QString, origin);

        const SearchRequest request = SearchRequest::parse(phrase);
        QCOMPARE(request.words, words);
        QCOMPARE(categoryNames(request.filter.categories), categories);
        QCOMPARE(request.filter.olderThanDays.value_or(noDays), days);
        QCOMPARE(request.filter.largerThanMegabytes.value_or(noSize), megabytes);
        QCOMPARE(request.filter.origin, origin);
        // The words found stay in request.words; the parser must not copy them into the name
        // condition of the filter.
        QVERIFY(request.filter.nameContains.isEmpty());
        // Parsing the same phrase decomposed gives the same request.
        QCOMPARE(SearchRequest::parse(phrase.normalized(QString::NormalizationForm_D)), request);
    }

    // Thousands separators of each language read as thousands; a decimal part stays a decimal.
    void sizes_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<double>("megabytes");
        // Spaces are harder than other separators: a parser that stopped at the first one would
        // read 1 and leave "000" behind.
        QTest::newRow("fr space") << "plus de 1 000 Mo" << 1000.0;
        QTest::newRow("fr no-break space") << "plus de 1\u00a0000 mo" << 1000.0;
        // 2500 ko make 2.5 megabytes.
        QTest::newRow("fr narrow no-break space") << "plus de 2\u202f500 ko" << 2.5;
        QTest::newRow("fr decimal comma") << "plus de 1,5 Go" << 1500.0;
        QTest::newRow("fr thousands and decimal") << "plus de 1 000,5 mo" << 1000.5;
        QTest::newRow("en comma") << "over 1,000 mb" << 1000.0;
        // Two groups of three digits give 1,000,000 kb, that is 1000 megabytes. Both commas must
        // be taken as separators.
        QTest::newRow("en two groups") << "larger than 1,000,000 kb" << 1000.0;
        QTest::newRow("en decimal point") << "more than 2.25 gb" << 2250.0;
        QTest::newRow("en thousands and decimal") << "over 1,000.5 mb" << 1000.5;
        // A comma followed by three digits would mean thousands, but no thousands group starts
        // with a lone zero. The number is read as 0.125, and 0.125 gb are 125 megabytes.
        QTest::newRow("en leading zero is a decimal") << "over 0,125 gb" << 125.0;
        QTest::newRow("de point") << "größer als 1.000 MB" << 1000.0;
        QTest::newRow("de decimal comma") << "mehr als 1,5 GB" << 1500.0;
        // With both signs present, the one before the three digits groups them and the last one
        // starts the decimals.
        QTest::newRow("de thousands and decimal") << "über 1.000,75 MB" << 1000.75;
        QTest::newRow("es point") << "más de 2.000 MB" << 2000.0;
        QTest::newRow("es space") << "mayores de 2 000 MB" << 2000.0;
        QTest::newRow("it point") << "oltre 1.500 mb" << 1500.0;
        QTest::newRow("it decimal comma") << "più di 0,5 gb" << 500.0;
        QTest::newRow("pt point") << "mais de 3.000 kb" << 3.0;
        QTest::newRow("pt decimal comma") << "maior que 2,5 mb" << 2.5;
        QTest::newRow("ja comma") << "1,000MB以上" << 1000.0;
        QTest::newRow("ja full-width digits") << "１，０００MB以上" << 1000.0;
        // Four digits after the point cannot be a thousands group, so this is 1.2345 gb, or 1234.5
        // megabytes.
        QTest::newRow("many decimals stay decimals") << "over 1.2345 gb" << 1234.5;
    }
    void sizes()
    {
        QFETCH(QString, phrase);
        QFETCH(double, megabytes);
        const SearchRequest request = SearchRequest::parse(phrase);
        QCOMPARE(request.filter.largerThanMegabytes.value_or(noSize), megabytes);
        // No word may be left: a number read in part would show up here as stray digits.
        QCOMPARE(request.words, QStringList{});
    }

    void emptiness()
    {
        QVERIFY(SearchRequest::parse("").isEmpty());
        // Fillers alone ask for nothing, so such a phrase counts as empty just like no text at
        // all.
        QVERIFY(SearchRequest::parse("  les fichiers de ").isEmpty());
        QVERIFY(!SearchRequest::parse("Photos").isEmpty());
        QVERIFY(!SearchRequest::parse("facture").isEmpty());
        SearchRequest request;
        // An origin made of white space alone sets no condition.
        request.filter.origin = " \t";
        QVERIFY(request.isEmpty());
        // Zero days is a condition because the optional holds a value; testing the number instead
        // would take it for unset.
        request.filter.olderThanDays = 0;
        QVERIFY(!request.isEmpty());
    }

    // The plain splitting, without the rest of the parsing: fillers such as "l", "the" and "の" are
    // kept, and accents stay as they were given.
    void wordsIn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // Dots and hyphens inside a word do not cut it, so a file name can be searched in one
        // piece. The underscore in a later row does cut.
        QTest::newRow("dots and hyphens stay") << "rapport-2024.pdf" << QStringList{"rapport-2024.pdf"};
        QTest::newRow("apostrophe cuts") << "l'image" << QStringList{"l", "image"};
        // The combining accent is not a letter by itself; treated as a separator, it would turn
        // the word into "cafe" and lose the mark.
        QTest::newRow("combining mark stays with its letter")
            << "cafe\u0301, the" << QStringList{"cafe\u0301", "the"};
        QTest::newRow("symbols and spaces") << "  a/b_c  +1 " << QStringList{"a", "b", "c", "1"};
        QTest::newRow("japanese") << "写真 の" << QStringList{"写真", "の"};
    }
    void wordsIn()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(SearchRequest::wordsIn(text), words);
    }

    void daysPerUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<qint64>("days");
        // Months count as 30 days and years as 365 in every language, singular or plural, so an
        // age does not depend on the calendar.
        const QList<QPair<const char*, qint64>> rows{
            {"jours", 1},   {"days", 1},     {"tagen", 1},  {"dias", 1},      {"giorni", 1}, {"日", 1},
            {"semaine", 7}, {"weeks", 7},    {"wochen", 7}, {"settimana", 7}, {"週間", 7},   {"mois", 30},
            {"months", 30}, {"monaten", 30}, {"meses", 30}, {"mesi", 30},     {"ヶ月", 30},  {"ans", 365},
            {"jahr", 365},  {"anni", 365},   {"年", 365},
        };
        for (const auto& [unit, days] : rows)
            QTest::newRow(unit) << QString::fromUtf8(unit) << days;
    }
    void daysPerUnit()
    {
        QFETCH(QString, unit);
        QFETCH(qint64, days);
        QCOMPARE(SearchRequest::daysPerUnit(unit), days);
    }

    // The answer is expected from the text of the path alone: the test creates none of these
    // files.
    void hidden_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("plain") << "/home/u/Documents/a.pdf" << false;
        QTest::newRow("dot file") << "/home/u/Documents/.DS_Store" << true;
        // One hidden folder anywhere along the path is enough, even when the file's own name is
        // ordinary.
        QTest::newRow("dot folder") << "/home/u/.cache/a.pdf" << true;
        QTest::newRow("Pods") << "/home/u/Pods/a.swift" << true;
        // The folder name is compared with its case, unlike the package extension two rows further
        // down.
        QTest::newRow("pods lower case") << "/home/u/pods/a.swift" << false;
        QTest::newRow("node_modules") << "/home/u/web/node_modules/x/index.js" << true;
        QTest::newRow("package in capitals") << "/home/u/Photos Library.PHOTOSLIBRARY/a.jpg" << true;
        // A package hides what is inside it, not itself: as the last component it can still be
        // found.
        QTest::newRow("package as last component") << "/home/u/Outil.app" << false;
        QTest::newRow("root") << "/" << false;
    }
    void hidden()
    {
        QFETCH(QString, path);
        QFETCH(bool, hidden);
        QCOMPARE(SearchRequest::isHiddenFromSearch(path), hidden);
    }

    void tablesAreSafeOnFirstUseFromManyThreads()
    {
        // The tables are built on first use; several threads parsing at once must all see them whole.
        QList<QThread*> threads;
        // Shared by the threads through a reference, so it must outlive them; the waits below see
        // to that.
        QAtomicInt wrong = 0;
        for (int i = 0; i < 4; ++i)
            threads.append(QThread::create([&wrong] {
                // A mismatch is counted and not checked with QCOMPARE, which on failure would
                // return from this lambda only and let the test slot go on. "bilder" is a category
                // word, so "facture" alone must be left.
                if (SearchRequest::parse("bilder facture").words != QStringList{"facture"})
                    wrong.fetchAndAddRelaxed(1);
            }));
        // Starts only once all the threads have been created, which brings their parsing closer
        // together in time.
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            // QThread::create leaves the thread to its caller, and deleting one that still runs
            // would abort the program, so the wait has to come first.
            thread->wait();
            delete thread;
        }
        // A relaxed read is enough, as waiting for the threads has already ordered their writes
        // before it.
        QCOMPARE(wrong.loadRelaxed(), 0);
    }
};

QTEST_GUILESS_MAIN(SearchRequestTest)
#include "tst_search_request.moc"
