#include "TempTree.h"
#include "app/search/FileSearch.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"

#include <QFile>
#include <QSemaphore>
#include <QtTest>
#include <condition_variable>
#include <fcntl.h>
#include <sys/stat.h>

using namespace quorvane;
using test::TempTree;

namespace {

void setModificationTime(const QString& path, qint64 seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// An index that lists what the test gives it, finds given files by their text, and can hold a
// listing until the test lets it go.
class ScriptedIndex final : public platform::FileIndex
{
public:
    bool searchesText() const override { return !text.isEmpty(); }
    QStringList files(const QStringList&, std::stop_token) const override
    {
        if (hold)
            released.acquire();
        gathered.release();
        if (fails)
            throw platform::FileIndexError(platform::FileIndexError::Reason::unreachable, "gone");
        return listing;
    }
    QSet<QString> filesWithText(const QString& word, const QStringList&, std::stop_token stop) const override
    {
        ++textQuestions;
        if (textHangs) {
            // As a miner that never answers: only the end of the search lets the question go.
            std::mutex mutex;
            std::unique_lock lock(mutex);
            std::condition_variable_any().wait(lock, stop, [] { return false; });
            return {};
        }
        if (textFails)
            throw platform::FileIndexError(platform::FileIndexError::Reason::queryFailed, "killed");
        return text.value(word);
    }

    QStringList listing;
    QHash<QString, QSet<QString>> text;
    bool hold = false;
    bool fails = false;
    std::atomic_bool textFails = false;
    std::atomic_bool textHangs = false;
    mutable std::atomic_int textQuestions = 0;
    mutable QSemaphore released;
    mutable QSemaphore gathered;
};

struct Answers
{
    QList<QStringList> calls;
    // For each call, whether the search said it went without the text.
    QList<bool> textMissed;
    FileSearch::Completion recorder()
    {
        return [this](const QStringList& files, bool missed) {
            calls.append(files);
            textMissed.append(missed);
        };
    }
};

SearchRequest words(const QStringList& list)
{
    SearchRequest request;
    request.words = list;
    return request;
}

} // namespace

class FileSearchTest : public QObject
{
    Q_OBJECT
private slots:
    void walkingFindsNamesOnARealTree()
    {
        TempTree tree;
        const QString scope = tree.folder("Documents");
        const QString newest = tree.file("Documents/2024/Facture-été.pdf");
        const QString older = tree.file(QString("Documents/FACTURE\u0301 mars.odt"));
        const QString oldest = tree.file("Documents/facture.txt");
        setModificationTime(newest, 3000);
        setModificationTime(older, 2000);
        setModificationTime(oldest, 1000);
        // Never found: hidden, developer and package places, folders, links, names without the word.
        tree.file("Documents/.cache/facture.pdf");
        tree.file("Documents/.facture.pdf");
        tree.file("Documents/web/node_modules/facture.js");
        tree.file("Documents/Outil.app/facture.plist");
        tree.folder("Documents/Factures");
        tree.link("Documents/lien-facture.pdf", newest);
        setModificationTime(tree.file("Documents/devis.pdf"), 500);
        tree.file("Outside/facture.pdf");

        const platform::FolderWalkIndex index(SearchRequest::isSkippedFolder);
        QVERIFY(!index.searchesText());
        FileSearch search(&index);
        Answers answers;
        // The scope given twice, once with a trailing slash, lists each file once.
        search.search(SearchRequest::parse("ma facture"), {scope, scope + "/"}, answers.recorder());
        QVERIFY(answers.calls.isEmpty());
        QTRY_COMPARE(answers.calls.size(), 1);
        QCOMPARE(answers.calls.first(), (QStringList{newest, older, oldest}));

        // A filter alone: every file under the scopes that passes it.
        search.search(SearchRequest::parse("documents"), {scope}, answers.recorder());
        QTRY_COMPARE(answers.calls.size(), 2);
        QCOMPARE(answers.calls.last(),
                 (QStringList{newest, older, oldest, tree.path("Documents/devis.pdf")}));
        // An index that reads no text misses none: it has none to read.
        QCOMPARE(answers.textMissed, (QList<bool>{false, false}));
    }

    // Folders no person searches are passed over before the walk enters them: what they hold is
    // never even listed.
    void theWalkSkipsToolingFolders()
    {
        TempTree tree;
        const QString kept = tree.file("Documents/projet/facture.txt");
        tree.file("Documents/projet/.git/objects/ab/facture");
        tree.file("Documents/projet/node_modules/pkg/facture.js");
        tree.file("Documents/projet/__pycache__/facture.pyc");
        tree.file("Documents/projet/Outil.app/Contents/facture.plist");
        tree.file("Documents/projet/env/pyvenv.cfg");
        tree.file("Documents/projet/env/lib/facture.py");
        tree.file("Documents/projet/miniconda/conda-meta/history");
        tree.file("Documents/projet/miniconda/lib/facture.py");
        tree.file("Documents/projet/vignettes/CACHEDIR.TAG");
        tree.file("Documents/projet/vignettes/facture.png");
        const platform::FolderWalkIndex index(SearchRequest::isSkippedFolder);
        QCOMPARE(index.files({tree.path("Documents")}, {}), QStringList{kept});
    }

    // Folders read side by side still give every file once, in the same order from one walk to the
    // next, whichever scopes hold which and whatever the names' case and accents.
    void theWalkListsADeepTreeOnce()
    {
        TempTree tree;
        QStringList expected;
        QStringList named;
        for (const char* top : {"Bureau", "Documents", "Téléchargements"})
            for (int i = 0; i < 12; ++i)
                for (int j = 0; j < 3; ++j) {
                    const QString folder = QString("%1/dossier-%2/sous-%3").arg(top).arg(i).arg(j);
                    expected << tree.file(folder + "/notes.txt") << tree.file(folder + "/FACTURE.pdf")
                             << tree.file(folder + "/Été-facture.odt");
                    named << expected.sliced(expected.size() - 2);
                }
        expected.sort();
        named.sort();
        const QStringList scopes{tree.path("Documents"), tree.path("Bureau"),
                                 tree.path("Documents/dossier-3"), tree.path("Téléchargements")};
        const platform::FolderWalkIndex index(SearchRequest::isSkippedFolder);
        const QStringList listed = index.files(scopes, {});
        QStringList sorted = listed;
        sorted.sort();
        QCOMPARE(sorted, expected);
        QCOMPARE(index.files(scopes, {}), listed);

        QStringList found = FileSearch::listing(index, {"facture"}, scopes, {});
        found.sort();
        QCOMPARE(found, named);
    }

    void emptyRequestAnswersAtOnce()
    {
        ScriptedIndex index;
        FileSearch search(&index);
        Answers answers;
        search.search(SearchRequest::parse("les fichiers de"), {"/"}, answers.recorder());
        QCOMPARE(answers.calls, QList<QStringList>{QStringList{}});
        QCOMPARE(index.gathered.available(), 0);
    }

    void wordsMatchTheNameOrTheText_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("in the name") << QStringList{"budget"} << QStringList{"budget.pdf"};
        QTest::newRow("in the text") << QStringList{"loyer"} << QStringList{"notes.txt"};
        QTest::newRow("one by name, one by text") << QStringList{"budget", "loyer"} << QStringList{};
        QTest::newRow("both in the text") << QStringList{"loyer", "quittance"} << QStringList{"notes.txt"};
        QTest::newRow("name and text of the same file")
            << QStringList{"notes", "loyer"} << QStringList{"notes.txt"};
    }
    void wordsMatchTheNameOrTheText()
    {
        QFETCH(QStringList, words);
        QFETCH(QStringList, found);
        TempTree tree;
        ScriptedIndex index;
        index.listing = {tree.file("budget.pdf"), tree.file("notes.txt")};
        index.text = {{"loyer", {tree.path("notes.txt")}}, {"quittance", {tree.path("notes.txt")}}};
        QStringList expected;
        for (const QString& name : found)
            expected.append(tree.path(name));
        QCOMPARE(FileSearch::gather(index, words, {tree.path()}, {}), expected);
    }

    void refineKeepsTheNewestThousandInAStableOrder()
    {
        TempTree tree;
        QStringList paths;
        for (int i = 0; i < 1500; ++i) {
            paths.append(tree.file(QString("f%1.txt").arg(i)));
            // Three files share each date: 500 dates, the later files the newer.
            setModificationTime(paths.last(), 100000 + i / 3);
        }
        const QStringList kept = FileSearch::refine(paths, {}, QDateTime::currentDateTimeUtc(), {});
        QCOMPARE(kept.size(), FileSearch::maximumResults);
        QCOMPARE(kept.mid(0, 4), (QStringList{paths[1497], paths[1498], paths[1499], paths[1494]}));
        // The oldest date kept is cut through: its first file in gathering order stays.
        QCOMPARE(kept.last(), paths[498]);
    }

    void refineAppliesTheFilter()
    {
        TempTree tree;
        const QString big = tree.file("big.bin", QByteArray(2000, 'x'));
        const QString small = tree.file("small.bin", QByteArray(10, 'x'));
        FileFilter filter;
        filter.largerThanMegabytes = 0.001;
        const QStringList paths{big, small, tree.path("gone.bin"), tree.folder("folder")};
        QCOMPARE(FileSearch::refine(paths, filter, QDateTime::currentDateTimeUtc(), {}), QStringList{big});
        std::stop_source stop;
        stop.request_stop();
        QCOMPARE(FileSearch::refine(paths, {}, QDateTime::currentDateTimeUtc(), stop.get_token()),
                 QStringList{});
    }

    void aNewerSearchSupersedesAGatheringOne()
    {
        TempTree tree;
        ScriptedIndex index;
        index.listing = {tree.file("rapport.pdf")};
        index.hold = true;
        FileSearch search(&index);
        Answers first;
        Answers second;
        search.search(words({"rapport"}), {tree.path()}, first.recorder());
        search.search(words({"rap"}), {tree.path()}, second.recorder());
        QCOMPARE(search.generation(), 2);
        index.released.release(2);
        QTRY_COMPARE(second.calls.size(), 1);
        QCOMPARE(second.calls.first(), QStringList{tree.path("rapport.pdf")});
        QTest::qWait(100);
        QVERIFY(first.calls.isEmpty());
    }

    void cancelDropsGatheredPathsOnTheirWay()
    {
        TempTree tree;
        ScriptedIndex index;
        index.listing = {tree.file("rapport.pdf")};
        FileSearch search(&index);
        Answers answers;
        search.search(words({"rapport"}), {tree.path()}, answers.recorder());
        // The listing is done, but the main thread has not yet taken the hand-over.
        QVERIFY(index.gathered.tryAcquire(1, 5000));
        QTest::qSleep(50);
        search.cancel();
        QTest::qWait(200);
        QVERIFY(answers.calls.isEmpty());
    }

    void cancelWhileRefiningNeverReports()
    {
        TempTree tree;
        ScriptedIndex index;
        for (int i = 0; i < 3000; ++i)
            index.listing.append(tree.file(QString("rapport-%1.pdf").arg(i)));
        FileSearch search(&index);
        Answers answers;
        search.search(words({"rapport"}), {tree.path()}, answers.recorder());
        QVERIFY(index.gathered.tryAcquire(1, 5000));
        // Let the hand-over start the refinement, then cancel it under way or just before it reports.
        QCoreApplication::processEvents();
        search.cancel();
        QTest::qWait(500);
        QVERIFY(answers.calls.isEmpty());
    }

    void anIndexThatFailsFindsNothing()
    {
        ScriptedIndex index;
        index.fails = true;
        FileSearch search(&index);
        Answers answers;
        search.search(words({"rapport"}), {"/nowhere"}, answers.recorder());
        QTRY_COMPARE(answers.calls.size(), 1);
        QVERIFY(answers.calls.first().isEmpty());
    }

    // An index whose text search fails or never answers costs a search its text matches only:
    // the names are still found, within the time limit, the search says that it went without the
    // text, and the next search asks the text again.
    void aTextSearchThatFailsOrHangsLeavesTheNames_data()
    {
        QTest::addColumn<bool>("hangs");
        QTest::newRow("fails") << false;
        QTest::newRow("hangs") << true;
    }
    void aTextSearchThatFailsOrHangsLeavesTheNames()
    {
        QFETCH(bool, hangs);
        TempTree tree;
        ScriptedIndex index;
        index.listing = {tree.file("loyer-2024.pdf"), tree.file("notes.txt")};
        index.text = {{"loyer", {tree.path("notes.txt")}}};
        (hangs ? index.textHangs : index.textFails) = true;
        FileSearch search(&index);
        search.setTextTimeLimit(std::chrono::milliseconds(300));
        Answers answers;
        QElapsedTimer clock;
        clock.start();
        search.search(words({"loyer"}), {tree.path()}, answers.recorder());
        QTRY_COMPARE(answers.calls.size(), 1);
        QCOMPARE(answers.calls.first(), QStringList{tree.path("loyer-2024.pdf")});
        QVERIFY(answers.textMissed.first());
        QVERIFY(clock.elapsed() < 5000);

        // The index is back: a later search finds the text too (the next one, or the one after
        // when the released question has not yet left the index).
        index.textHangs = false;
        index.textFails = false;
        for (int attempt = 0; attempt < 20 && answers.calls.last().size() != 2; ++attempt) {
            const qsizetype before = answers.calls.size();
            search.search(words({"loyer"}), {tree.path()}, answers.recorder());
            QTRY_COMPARE(answers.calls.size(), before + 1);
        }
        QStringList found = answers.calls.last();
        found.sort();
        QCOMPARE(found, (QStringList{tree.path("loyer-2024.pdf"), tree.path("notes.txt")}));
        // Each search that found only the name went without the text (the index failing, late, or
        // still busy with the released question); the one that read it says so.
        for (qsizetype i = 0; i < answers.calls.size(); ++i)
            QCOMPARE(answers.textMissed.at(i), answers.calls.at(i).size() != 2);
    }

    void destroyingWhileSearchingNeverReports()
    {
        ScriptedIndex index;
        index.listing = {"/etc/hostname"};
        Answers answers;
        {
            FileSearch search(&index);
            search.search(words({"host"}), {"/etc"}, answers.recorder());
        }
        QTest::qWait(100);
        QVERIFY(answers.calls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(FileSearchTest)
#include "tst_file_search.moc"
