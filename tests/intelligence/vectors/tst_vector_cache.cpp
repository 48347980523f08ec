/*
 * Drives the vector cache with a scripted embedder whose vectors are worked out from a file's
 * path, its content and a round number, so that a stale or misplaced answer differs from the
 * wanted one. A test hands the cache some files, a model name and the embedding function; the
 * lists that function records show which files were asked for again. What was stored is checked
 * through separate SQLite connections. Failed batches, damaged or foreign databases, pruning and
 * concurrent use follow the same pattern.
 */
#include "TempTree.h"
#include "intelligence/assistant/AssistantClient.h"
#include "intelligence/vectors/Embedder.h"
#include "intelligence/vectors/VectorCache.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace quorvane;
using test::TempTree;
using Reason = platform::DatabaseUnusable::Reason;

namespace {

// A file that cannot be opened reads as empty, so vectorFor also has a steady answer for a
// vanished file, drawn from its path alone.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A vector that follows the file's name and content (and the model's round), so that a stale
// answer shows.
QList<float> vectorFor(const Path& file, int round)
{
    const QByteArray digest =
        QCryptographicHash::hash(file.toUtf8() + contents(file), QCryptographicHash::Sha1);
    // Going through quint8 keeps bytes above 127 positive. Dividing by 7 mostly gives fractions a
    // float must round, so an exact comparison shows that the stored bits came back unchanged.
    // Bytes 14 and 3 in round 1 give {14, 3/7, 1}.
    return {float(quint8(digest[0])), float(quint8(digest[1])) / 7.0f, float(round)};
}

// Stands for the embedder's `files`: records every call; the files listed in `byName` are reported as
// embedded by their name alone.
struct Embedding
{
    // Raised by a test to tell a newly computed vector from a cached one when the file itself is
    // the same.
    int round = 1;
    // One entry per call, holding the files in the order they were received.
    QList<QList<Path>> calls;
    QSet<Path> byName;

    // The function keeps a pointer to this object, which must therefore outlive it. In return, a
    // later change to `round` or `byName` affects functions already handed out.
    VectorCache::Embed function()
    {
        return [this](const QList<Path>& files) {
            calls.append(files);
            FileVectors answer;
            // Positions in `nameOnly` refer to the list received here, that is the files the cache
            // was missing, and not to the list the test gave the cache.
            for (qsizetype i = 0; i < files.size(); ++i) {
                answer.vectors.append(vectorFor(files.at(i), round));
                if (byName.contains(files.at(i)))
                    answer.nameOnly.insert(int(i));
            }
            return answer;
        };
    }
};

// Reads the file when called, so after a rewrite it gives the vector of the new content.
Vector expected(const Path& file, int round = 1)
{
    const QList<float> vector = vectorFor(file, round);
    return Vector(vector.begin(), vector.end());
}

std::vector<Vector> expected(const QList<Path>& files, int round = 1)
{
    std::vector<Vector> vectors;
    for (const Path& file : files)
        vectors.push_back(expected(file, round));
    return vectors;
}

// The rows as they stand on the disk: path → (model, bytes of the blob).
QMap<QString, QPair<QString, int>> rows(const QString& database)
{
    // Opened read-only, SQLiteCpp's default, so the database must exist already. Being a separate
    // connection, it sees committed rows and not what a cache merely holds in memory.
    SQLite::Database reader(database.toStdString());
    SQLite::Statement query(reader, "SELECT path, model, length(vector) FROM vector");
    // A QMap sorts by path, so the keys come out in path order whatever the order of insertion;
    // tests that compare keys() count on it.
    QMap<QString, QPair<QString, int>> result;
    while (query.executeStep())
        result.insert(QString::fromStdString(query.getColumn(0).getString()),
                      {QString::fromStdString(query.getColumn(1).getString()), query.getColumn(2).getInt()});
    return result;
}

// Sets the access and modification times together. With AT_SYMLINK_NOFOLLOW a link would be
// stamped itself, so to date a link's target the target's own path must be passed.
void setModified(const QString& path, qint64 seconds, long nanoseconds = 0)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0);
}

// Gives nothing when the opening succeeds. The cache is closed before the function returns, so the
// caller can read the file's bytes afterwards.
std::optional<Reason> openingFailure(const QString& path)
{
    try {
        VectorCache cache(path);
        return std::nullopt;
    } catch (const platform::DatabaseUnusable& error) {
        return error.reason;
    }
}

const QString digest = QString(64, u'a');

} // namespace

// The tests share one temporary tree, and each keeps to names of its own there: writing over
// another test's file would change the size and date on which that test's hits depend.
class VectorCacheTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    // Computed once, kept across openings, answered without the embedder while nothing changes.
    void missThenHit()
    {
        const QList<Path> files{tree.file("hit/a.txt", "alpha"), tree.file("hit/b.txt", "beta"),
                                tree.file("hit/c.txt", "gamma")};
        const QString path = tree.path("hit/cache/vecteurs.sqlite");
        Embedding embedding;
        {
            // The inner block closes this cache before the second one opens, so the later hits can
            // come only from the disk.
            VectorCache cache(path);
            // No files, no work: the answer is empty and the embedding function is not called.
            QCOMPARE(cache.vectors({}, "m", embedding.function()).toVectors(), std::vector<Vector>{});
            QVERIFY(embedding.calls.isEmpty());
            QCOMPARE(cache.vectors(files, "m", embedding.function()).toVectors(), expected(files));
            QCOMPARE(embedding.calls, QList<QList<Path>>{files});
        }
        // Twelve bytes for three floats; one row per path, under the path as given.
        const auto stored = rows(path);
        // The three names were chosen in alphabetical order, so the sorted keys equal the list as
        // given.
        QCOMPARE(stored.keys(), files);
        QCOMPARE(stored.value(files[0]), (QPair<QString, int>{"m", 12}));

        VectorCache again(path);
        embedding.round = 2; // a call now would show
        // A hit, a miss, a hit, and the first file again. Answers must follow this order with the
        // repeat included, while delta alone is sent to the embedder and so carries round 2.
        const QList<Path> mixed{files[2], tree.file("hit/d.txt", "delta"), files[0], files[2]};
        QCOMPARE(again.vectors(mixed, "m", embedding.function()).toVectors(),
                 (std::vector<Vector>{expected(files[2]), expected(mixed[1], 2), expected(files[0]),
                                      expected(files[2])}));
        QCOMPARE(embedding.calls.last(), QList<Path>{mixed[1]});
        embedding.calls.clear();
        QCOMPARE(again.vectors(files, "m", embedding.function()).toVectors(), expected(files));
        QVERIFY(embedding.calls.isEmpty());
        SQLite::Database reader(path.toStdString());
        // A second opening must not apply the migration again; a repeat or a further one would
        // show as a longer list.
        QCOMPARE(reader.execAndGet("SELECT group_concat(identifier) FROM migration").getString(), "v1");
    }

    void aChangedFileIsAMiss_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("new content, new size") << "content";
        QTest::newRow("same size, other date") << "date";
        // Kept as seconds since 2001 in a double: changes a tenth of a microsecond apart still show.
        QTest::newRow("a microsecond later") << "microsecond";
        QTest::newRow("the link's target rewritten") << "target";
    }
    void aChangedFileIsAMiss()
    {
        QFETCH(QString, change);
        VectorCache cache;
        Embedding embedding;
        const QString target = tree.file("stale/" + change + ".txt", "avant");
        // Pinned to a known instant, 500 nanoseconds past the second, so that later steps can
        // change the date by an exact amount or restore it.
        setModified(target, 1'700'000'000, 500);
        // In the "target" case the cache is given the link while the rewrite touches the file
        // behind it, so the cache has to look through the link to notice.
        const QString file = change == "target" ? tree.link("stale/" + change + "-lien", target) : target;
        QCOMPARE(cache.vectors({file}, "m", embedding.function()).toVectors(),
                 std::vector<Vector>{expected(file)});

        if (change == "content" || change == "target") {
            QFile writer(target);
            QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The size has to change as the date is put back: in UTF-8 "avant" takes 5 bytes,
            // "après coup" 11 and "après" 6.
            writer.write(change == "content" ? "après coup" : "après");
            writer.close();
            setModified(target, 1'700'000'000, 500); // the date alone would not tell
        } else {
            // From 500 to 1500 nanoseconds is one microsecond. About 721.7 million seconds after
            // 2001, neighbouring doubles lie some 0.12 microseconds apart, so the shift spans
            // about eight of them and is not rounded away.
            setModified(target, change == "date" ? 1'700'000'001 : 1'700'000'000, 1500);
        }
        QCOMPARE(cache.vectors({file}, "m", embedding.function()).toVectors(),
                 std::vector<Vector>{expected(file)});
        // For the two date cases the content and the round are the same as before, so the vector
        // is too; the number of calls is what proves that the file was embedded again.
        QCOMPARE(embedding.calls.size(), 2);
        // The new vector replaced the row: asked again, nothing is embedded.
        QCOMPARE(cache.vectors({file}, "m", embedding.function()).toVectors(),
                 std::vector<Vector>{expected(file)});
        QCOMPARE(embedding.calls.size(), 2);
    }

    // Vectors of the model with and without the pack are never mixed: each replaces the other.
    void anotherModelIsAMiss()
    {
        const QString path = tree.path("model/vecteurs.sqlite");
        VectorCache cache(path);
        const QString file = tree.file("model/note.txt", "texte");
        const QString plain = Embedder::identityOf(digest, false);
        const QString withPack = Embedder::identityOf(digest, true);
        Embedding embedding;
        // The return to `plain` is a miss as well, since the pack's vector took over the row in
        // between. That makes three calls and one row.
        for (const QString& model : {plain, withPack, plain}) {
            // A new round for each pass, so that a vector left from an earlier pass would not
            // match.
            ++embedding.round;
            QCOMPARE(cache.vectors({file}, model, embedding.function()).toVectors(),
                     std::vector<Vector>{expected(file, embedding.round)});
            QCOMPARE(rows(path).value(file).first, model);
        }
        QCOMPARE(embedding.calls.size(), 3);
        QCOMPARE(rows(path).size(), 1);
    }

    // A vanished file and one embedded by its name alone are answered but never kept, wherever
    // they stand among hits.
    void vectorsThatAreNotKept()
    {
        VectorCache cache;
        Embedding embedding;
        const QString kept = tree.file("notkept/garde.txt", "garde");
        const QString named = tree.file("notkept/image.bin", "\x01\x02");
        // Never created, so there is nothing on the disk to check a stored vector against later.
        const QString gone = tree.path("notkept/parti.txt");
        const QString later = tree.file("notkept/apres.txt", "après");
        // Stores the first file beforehand, so that the missing files sit at other positions than
        // in the full list: `named` is 1 there but 0 in the list sent to the embedder.
        cache.vectors({kept}, "m", embedding.function());
        embedding.byName = {named};
        const QList<Path> files{kept, named, gone, later};
        for (int pass = 0; pass < 2; ++pass)
            QCOMPARE(cache.vectors(files, "m", embedding.function()).toVectors(), expected(files));
        // The first pass sends the three files not yet stored. `later` is kept from it although it
        // stands after two that are not, so the second pass sends just those two.
        QCOMPARE(embedding.calls, (QList<QList<Path>>{{kept}, {named, gone, later}, {named, gone}}));
    }

    void embeddingFailuresStoreNothing()
    {
        VectorCache cache;
        const QString file = tree.file("fail/a.txt", "a");
        // An exception type the cache cannot know, so it has to come through unchanged.
        struct Down : std::exception
        {
        };
        QVERIFY_THROWS_EXCEPTION(
            Down, cache.vectors({file}, "m", [](const QList<Path>&) -> FileVectors { throw Down(); }));
        // An answer with one vector too many is refused as the service being unavailable.
        try {
            cache.vectors({file}, "m", [](const QList<Path>&) { return FileVectors{{{1}, {2}}, {}}; });
            QFAIL("a wrong count was accepted");
        } catch (const AssistantClient::Failure& failure) {
            QCOMPARE(failure, AssistantClient::Failure::unavailable());
        }
        // A fresh recorder: its single call shows that neither failure above left a row for the
        // file.
        Embedding embedding;
        cache.vectors({file}, "m", embedding.function());
        QCOMPARE(embedding.calls.size(), 1);
    }

    // A batch that fails at its seventh file keeps the six before it: the next call sends only the
    // rest.
    void batchFailingPartWayKeepsWhatWasDone()
    {
        VectorCache cache;
        QList<Path> files;
        for (int i = 1; i <= 9; ++i)
            files.append(tree.file(QString("partial/%1.txt").arg(i), QByteArray::number(i)));
        Embedding embedding;
        const VectorCache::Embed working = embedding.function();
        // Refuses any list that holds the seventh file. The first six can therefore be stored only
        // through calls that leave it out, and the failure must still reach the caller.
        const auto failingAtSeventh = [&](const QList<Path>& some) {
            if (some.contains(files[6])) {
                embedding.calls.append(some);
                throw AssistantClient::Failure::timedOut();
            }
            return working(some);
        };
        try {
            cache.vectors(files, "m", failingAtSeventh);
            QFAIL("the batch did not fail");
        } catch (const AssistantClient::Failure& failure) {
            QCOMPARE(failure, AssistantClient::Failure::timedOut());
        }
        // Forgets the failed attempts, so that the next comparison sees the second request alone:
        // files seven to nine, in one call.
        embedding.calls.clear();
        QCOMPARE(cache.vectors(files, "m", working).toVectors(), expected(files));
        QCOMPARE(embedding.calls, QList<QList<Path>>{files.sliced(6)});
    }

    // A blob holds as many whole floats as fit. When the table is taken away under the open cache,
    // every lookup fails: each file is embedded and answered, and nothing can be kept.
    void damagedStore()
    {
        const QString path = tree.path("damaged/vecteurs.sqlite");
        const QList<Path> files{tree.file("damaged/a.txt", "a"), tree.file("damaged/b.txt", "b")};
        Embedding embedding;
        VectorCache cache(path);
        cache.vectors(files, "m", embedding.function());
        SQLite::Database writer(path.toStdString(), SQLite::OPEN_READWRITE);
        // Ten bytes: two floats of four bytes, then two bytes left over that are dropped. The
        // path, the model and the file itself are unchanged, so the row still counts as a hit.
        writer.exec("UPDATE vector SET vector = X'0000803F00000040FFFF' WHERE path = '" +
                    files[0].toStdString() + "'");
        // An empty blob is a hit with an empty vector, not a miss; the call count stays at 1.
        writer.exec("UPDATE vector SET vector = X'' WHERE path = '" + files[1].toStdString() + "'");
        QCOMPARE(cache.vectors(files, "m", embedding.function()).toVectors(),
                 (std::vector<Vector>{{1.0f, 2.0f}, {}}));
        QCOMPARE(embedding.calls.size(), 1);

        writer.exec("DROP TABLE vector");
        // Starts at 2 because the filling made the first call. Each pass adds exactly one, with
        // both files in it, since the pass before could store nothing.
        for (int call = 2; call <= 3; ++call) {
            QCOMPARE(cache.vectors(files, "m", embedding.function()).toVectors(), expected(files));
            QCOMPARE(embedding.calls.size(), call);
        }
        cache.prune({}); // fails quietly
    }

    // A cache damaged on the disk is refused at opening and left as it is, never started afresh.
    void damagedFileIsRefused()
    {
        const QString path = tree.path("broken/vecteurs.sqlite");
        QList<Path> files;
        // Fifty rows, so that the database extends beyond the 4096 bytes left untouched below.
        for (int i = 0; i < 50; ++i)
            files.append(tree.file(QStringLiteral("broken/%1.txt").arg(i), QByteArray::number(i)));
        Embedding embedding;
        // The temporary cache is destroyed at the end of this statement, so the database is closed
        // before its bytes are overwritten.
        VectorCache(path).vectors(files, "m", embedding.function());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The beginning of the file, with SQLite's 100-byte header, is spared, so it still looks
        // like a database and fails at a statement instead of being taken for a foreign file. The
        // size stays the same.
        file.seek(4096);
        file.write(QByteArray(file.size() - 4096, '\xa5'));
        file.close();
        const QByteArray before = contents(path);
        QCOMPARE(openingFailure(path), std::optional(Reason::statementFailed));
        QCOMPARE(contents(path), before);
    }

    void pruneKeepsExactlyTheGivenFiles()
    {
        const QString path = tree.path("prune/vecteurs.sqlite");
        VectorCache cache(path);
        Embedding embedding;
        // "é" composed in the file's name, decomposed in the list given to prune.
        const QList<Path> files{tree.file("prune/un.txt", "1"),
                                tree.file(QString::fromUtf8("prune/d\xc3\xa9ux.txt"), "2"),
                                tree.file("prune/trois.txt", "3")};
        cache.vectors(files, "m", embedding.function());
        // The accented path must match its row despite the other spelling. trois.txt is not listed
        // and goes; autre.txt was never cached, and listing it creates no row.
        cache.prune(
            {files[0], tree.path(QString::fromUtf8("prune/de\xcc\x81ux.txt")), tree.path("prune/autre.txt")});
        // The row keeps the path it was stored under. In sorted order the name beginning with "d"
        // comes before un.txt, hence files[1] first.
        QCOMPARE(rows(path).keys(), (QList<QString>{files[1], files[0]}));
        // An empty list means that nothing is to be kept, so the table is emptied.
        cache.prune({});
        QVERIFY(rows(path).isEmpty());
    }

    // Several threads share one cache, and a second connection writes to the same file meanwhile:
    // every answer is right and what was cached is never embedded again.
    void concurrentReaders()
    {
        const QString path = tree.path("threads/vecteurs.sqlite");
        QList<Path> files;
        for (int i = 0; i < 200; ++i)
            files.append(tree.file(QStringLiteral("threads/f%1.txt").arg(i), QByteArray::number(i)));
        VectorCache cache(path);
        Embedding filling;
        cache.vectors(files, "m", filling.function());
        // Worked out before the threads start, so they compare against fixed values without
        // reading the files again.
        const std::vector<Vector> wanted = expected(files);

        // Tallied inside the threads and checked once they have ended, as a QCOMPARE there would
        // merely leave the lambda.
        std::atomic<int> wrong = 0, embedded = 0;
        std::vector<std::thread> readers;
        for (int t = 0; t < 6; ++t)
            readers.emplace_back([&, t] {
                for (int pass = 0; pass < 10; ++pass) {
                    // The start lies between 0 and 149, so fifty files always fit within the 200.
                    // For t = 5 and pass = 9, (155 + 153) % 150 gives 8. The ranges overlap, so
                    // threads read the same rows.
                    const qsizetype from = (t * 31 + pass * 17) % 150;
                    const auto answer =
                        cache
                            .vectors(files.mid(from, 50), "m",
                                     [&](const QList<Path>& missing) {
                                         // Not expected to run, as all 200 files are stored. If it
                                         // did, the count would show it, and its empty vectors
                                         // would make the answer wrong too.
                                         embedded += int(missing.size());
                                         return FileVectors{QList<QList<float>>(missing.size()), {}};
                                     })
                            .toVectors();
                    if (answer != std::vector<Vector>(wanted.begin() + from, wanted.begin() + from + 50))
                        ++wrong;
                }
            });
        // Opens a cache of its own on the same database and adds files the readers never ask for.
        // While the threads run, this is the only one that uses `tree`.
        std::thread writer([&] {
            VectorCache other(path);
            Embedding embedding;
            for (int i = 0; i < 20; ++i)
                other.vectors({tree.file(QStringLiteral("threads/new%1.txt").arg(i), "n")}, "m",
                              embedding.function());
        });
        for (std::thread& reader : readers)
            reader.join();
        // Joined before the rows are counted: 200 from the filling and 20 from this thread make
        // 220.
        writer.join();
        QCOMPARE(wrong.load(), 0);
        QCOMPARE(embedded.load(), 0);
        QCOMPARE(rows(path).size(), 220);
    }

    void foreignOrNewerFilesAreRefusedAndLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("reason");
        QTest::newRow("text file") << "text" << int(Reason::foreign);
        QTest::newRow("another program's database") << "other" << int(Reason::foreign);
        QTest::newRow("newer cache") << "newer" << int(Reason::newer);
    }
    void foreignOrNewerFilesAreRefusedAndLeftAsTheyWere()
    {
        QFETCH(QString, setup);
        QFETCH(int, reason);
        const QString path = tree.path("refused-" + setup + ".sqlite");
        if (setup == "text") {
            // 24 bytes repeated 200 times make 4800, enough to fill a database page, yet without
            // SQLite's header.
            tree.file("refused-text.sqlite", QByteArray("des notes, pas une base\n").repeated(200));
        } else {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            // The table has the same name as the cache's own but comes without a migration table,
            // so the name alone must not make the file pass as a cache.
            database.exec("CREATE TABLE vector (path TEXT, data BLOB)");
            if (setup == "newer") {
                database.exec(
                    "CREATE TABLE migration (identifier TEXT NOT NULL PRIMARY KEY, appliedAt DATETIME)");
                // v1 is the one migration this cache records, as missThenHit shows; the additional
                // v2 marks the file as newer. The connection closes at the end of the block,
                // before the bytes are read.
                database.exec("INSERT INTO migration VALUES ('v1', '2026-01-01 00:00:00.000'),"
                              " ('v2', '2027-01-01 00:00:00.000')");
            }
        }
        const QByteArray before = contents(path);
        QCOMPARE(openingFailure(path), std::optional(Reason(reason)));
        QCOMPARE(contents(path), before);
        // A refused opening must not leave SQLite's side files next to a database that is not the
        // cache's.
        QVERIFY(!QFile::exists(path + "-journal") && !QFile::exists(path + "-wal"));
        // A regular file stands where the path needs a folder, so the database can be neither
        // opened nor created there.
        tree.file("plain", "x");
        QCOMPARE(openingFailure(tree.path("plain/vecteurs.sqlite")), std::optional(Reason::cannotOpen));
    }
};

QTEST_GUILESS_MAIN(VectorCacheTest)
#include "tst_vector_cache.moc"
