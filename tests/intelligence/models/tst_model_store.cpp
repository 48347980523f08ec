/*
 * Runs ModelStore downloads against an HTTP server on the loopback interface and checks what they
 * leave on disk. Each test builds a Fixture (temporary folder, server, bytes of the model), gives
 * the server its routes, describes a ModelFile with its sources in order, and calls `ensure`,
 * mostly through Fixture::ensure, which turns callbacks and exceptions into an Outcome. The test
 * then compares the Outcome, the final and partial files, and the list of requests the server
 * received. Tests that stop a transfer half way use a route with `holdAfter`; the server keeps
 * that answer back until release() is called.
 */
#include "LoopbackHttpServer.h"
#include "TmpfsMount.h"
#include "Watchdog.h"
#include "intelligence/models/ModelStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace quorvane;
using test::LoopbackHttpServer;
using Route = LoopbackHttpServer::Route;
using Reason = ModelStore::Failure::Reason;

// Lets a Route be a column of test data. The macro specialises a template of Qt's, so it has to
// stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(LoopbackHttpServer::Route)

namespace {

// The seed is fixed, so equal sizes give equal bytes. The data functions rely on it: the body they
// put in a route is the same as the one a Fixture of the same size makes for itself.
QByteArray modelBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(28);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

// A file that is missing or cannot be opened reads as empty, so comparing it with the expected
// bytes fails the test without a separate check.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check here marks the test as failed but returns only from this helper; the caller goes
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What one `ensure` did: its failure, the fractions it reported, and whether the verifying step came
// once the partial file was complete and before the final file existed.
struct Outcome
{
    std::optional<ModelStore::Failure> failure;
    bool cancelled = false;
    QList<double> progress;
    int verifying = 0;
    // Stays true when the verifying step never comes, so it says something only together with the
    // count above.
    bool verifiedBeforeInstalling = true;

    // Equal neighbours pass, and so does an empty list; a test that needs at least one report has
    // to ask for it separately.
    bool progressNeverGoesBack() const { return std::is_sorted(progress.cbegin(), progress.cend()); }
};

// A model folder in a temporary folder, a small model file of known digest and the server it comes
// from.
class Fixture
{
public:
    // The default of 307200 bytes is also the size the data functions use for their routes;
    // changing one means changing the others, or the digests no longer match.
    explicit Fixture(qint64 size = 300 * 1024)
        : body(modelBytes(size))
    {
        QVERIFY(temporary.isValid());
    }

    // Only the path: the folder is not made here. A test that puts a file there before `ensure`
    // runs has to call mkpath first, while a download makes the folder by itself.
    QString folder() const { return temporary.filePath(QStringLiteral("Quorvane")); }

    // "refused" stands for an address where nothing listens, any other text for a path of the server.
    ModelFile file(const QStringList& paths) const
    {
        // Size and digest are taken from the body, so a file received whole passes the check. A
        // test that wants a mismatch changes the returned entry.
        ModelFile model{
            QStringLiteral("tiny.gguf"),
            {},
            body.size(),
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())};
        for (const QString& path : paths)
            model.sources.append(path == QLatin1String("refused") ? LoopbackHttpServer::refusedUrl()
                                                                  : server.url(path));
        return model;
    }

    // A time-out short enough for the test of a stalled transfer, long enough for a loaded machine.
    ModelStore store(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return ModelStore(folder(), ModelStore::Configuration{timeout}, ModelStore::availableSpace);
    }

    // Keeps a failure and a cancellation apart, since a cancelled download is no failure; any
    // other exception passes through to the caller.
    static Outcome ensure(const ModelStore& store, const ModelFile& file, std::stop_token stop = {})
    {
        Outcome outcome;
        const auto verifying = [&] {
            ++outcome.verifying;
            // Asked inside the callback, because once `ensure` has returned the file is installed
            // and the order of the two steps can no longer be seen.
            outcome.verifiedBeforeInstalling = !store.isInstalled(file);
        };
        try {
            store.ensure(
                file, [&](double fraction) { outcome.progress.append(fraction); }, verifying, stop);
        } catch (const ModelStore::Failure& failure) {
            outcome.failure = failure;
        } catch (const ModelStore::Cancelled&) {
            outcome.cancelled = true;
        }
        return outcome;
    }

    // Puts the name together independently of the store, so a change of naming there shows up
    // here. For a digest starting with `0123abcd` it gives `tiny.gguf.0123abcd.partial`; the
    // digest in the name keeps the bytes of one version from being continued with those of
    // another.
    QString partial(const ModelFile& file) const
    {
        return folder() + QLatin1Char('/') + file.name + QLatin1Char('.') + file.sha256.left(8) +
               QStringLiteral(".partial");
    }

    QTemporaryDir temporary;
    LoopbackHttpServer server;
    const QByteArray body;
};

} // namespace

class TestModelStore : public QObject
{
    Q_OBJECT
private slots:
    void downloadsVerifiesAndInstalls();
    void installedFileIsLeftAlone();
    void completePartialIsVerifiedWithoutRequest();
    void resumesAfterACut_data();
    void resumesAfterACut();
    void rangeAnswers_data();
    void rangeAnswers();
    void unfinishedTransfers_data();
    void unfinishedTransfers();
    void sourcesInOrder_data();
    void sourcesInOrder();
    void wrongDigestDiscardsThePartialFile();
    void spaceLackingBeforeTheStart();
    void fullDisk_data();
    void fullDisk();
    void secondDownloadWhileLocked_data();
    void secondDownloadWhileLocked();
    void cancellationKeepsThePartialFile();
    void stopDuringTheDigestKeepsThePartialFile();
};

void TestModelStore::downloadsVerifiesAndInstalls()
{
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    const ModelStore store = fixture.store();

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(!outcome.failure);
    QCOMPARE(readFile(store.url(file)), fixture.body);
    QVERIFY(store.isInstalled(file));
    QVERIFY(!QFile::exists(fixture.partial(file)));
    QCOMPARE(outcome.verifying, 1);
    QVERIFY(outcome.verifiedBeforeInstalling);
    QVERIFY(!outcome.progress.isEmpty());
    QVERIFY(outcome.progressNeverGoesBack());
    QCOMPARE(outcome.progress.last(), 1.0);
    // The lock file stays, empty, beside the model.
    QCOMPARE(QFileInfo(store.url(file) + QStringLiteral(".lock")).size(), 0);
    // Exactly one request, and with no range: a download without a partial file asks for the
    // whole.
    QCOMPARE(fixture.server.requests(), (QList<LoopbackHttpServer::Request>{{QStringLiteral("/model"), {}}}));
}

void TestModelStore::installedFileIsLeftAlone()
{
    Fixture fixture;
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    const ModelStore store = fixture.store();
    QVERIFY(QDir().mkpath(fixture.folder()));
    // Wrong in content and in length (24 bytes for 307200): a file under the final name counts as
    // installed without being read, since it gets that name only after its digest was checked.
    writeFile(store.url(file), "not even the right bytes");

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.verifying, 0);
    QVERIFY(fixture.server.requests().isEmpty());
    // The lock file outlives a download, so its absence shows that the installed file was noticed
    // before any lock was made.
    QVERIFY(!QFile::exists(store.url(file) + QStringLiteral(".lock")));
    QCOMPARE(store.missingBytes({file}), 0);
}

void TestModelStore::completePartialIsVerifiedWithoutRequest()
{
    Fixture fixture;
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    QVERIFY(QDir().mkpath(fixture.folder()));
    // All the bytes are there, so nothing is left to ask for. They still have to be checked, as an
    // earlier run may have ended before it verified them.
    writeFile(fixture.partial(file), fixture.body);
    const ModelStore store = fixture.store();

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.verifying, 1);
    QCOMPARE(readFile(store.url(file)), fixture.body);
    QVERIFY(fixture.server.requests().isEmpty());
}

void TestModelStore::resumesAfterACut_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::newRow("after one byte") << qint64(1);
    // 153607 bytes, seven past a multiple of 1024, so that the resumption does not depend on the
    // cut falling on a block boundary.
    QTest::newRow("half way") << qint64(150 * 1024 + 7);
    QTest::newRow("one byte short") << qint64(300 * 1024 - 1);
}

// A transfer cut by a network failure keeps its bytes; the next source resumes after them with a
// range request (also when it redirects), and the progress goes on from where it was.
void TestModelStore::resumesAfterACut()
{
    QFETCH(qint64, offset);
    Fixture fixture;
    Route cut = Route::serving(fixture.body);
    // The server announces the whole length and then closes after `offset` bytes, which the client
    // sees as a network failure.
    cut.cutAfter = offset;
    fixture.server.serve(QStringLiteral("/cut"), cut);
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    // The second source sends elsewhere, as the public repository does: the range goes along.
    Route moved;
    moved.redirectTo = QStringLiteral("/model");
    fixture.server.serve(QStringLiteral("/moved"), moved);
    const ModelFile file = fixture.file({QStringLiteral("/cut"), QStringLiteral("/moved")});
    const ModelStore store = fixture.store();

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(!outcome.failure);
    QCOMPARE(readFile(store.url(file)), fixture.body);
    // The network access may send the cut request once more by itself before giving up on it.
    const QList<LoopbackHttpServer::Request> requests = fixture.server.requests();
    QCOMPARE(requests.first(), (LoopbackHttpServer::Request{QStringLiteral("/cut"), {}}));
    // The last request is the one made after the redirection. For the half way row its range is
    // `bytes=153607-`, the first byte not yet on disk.
    QCOMPARE(requests.last(), (LoopbackHttpServer::Request{QStringLiteral("/model"),
                                                           "bytes=" + QByteArray::number(offset) + '-'}));
    // A second source that counted its progress from its own first byte would fall back below what
    // the first one had reported.
    QVERIFY(outcome.progressNeverGoesBack());
    QCOMPARE(outcome.progress.last(), 1.0);
}

void TestModelStore::rangeAnswers_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<QStringList>("asked");
    // Empty where the second source must start from zero, and also in the row where it is never
    // asked.
    QTest::addColumn<QByteArray>("secondRange");

    const QByteArray body = modelBytes(300 * 1024);
    const QStringList both{"/first", "/second"};
    Route ignoresRanges = Route::serving(body);
    ignoresRanges.honoursRanges = false;
    // The whole file comes where its end was asked for. It is used, but must replace the 1000
    // bytes on disk: appended to them it would give 308200 bytes.
    QTest::newRow("200 to a range: again from zero")
        << ignoresRanges << QStringList{"/first"} << QByteArray();
    // 307201 bytes announced for a file of 307200: this cannot be the model, so its body is not
    // taken and the 1000 bytes wait for the next source.
    Route otherLength = Route::serving(body + "!");
    otherLength.honoursRanges = false;
    QTest::newRow("200 of another length: refused, kept") << otherLength << both << QByteArray("bytes=1000-");
    Route elsewhere = Route::serving(body);
    // Asked from byte 1000, the server says it sends from byte 0. Writing that after the bytes on
    // disk would put everything 1000 places too far.
    elsewhere.contentRange = "bytes 0-307199/307200";
    QTest::newRow("206 starting elsewhere: removed") << elsewhere << both << QByteArray();
    Route unsatisfiable = Route::serving(body);
    // The server says the range lies outside its file, so the partial file cannot be continued and
    // the second source is asked for the whole.
    unsatisfiable.status = 416;
    QTest::newRow("416: removed") << unsatisfiable << both << QByteArray();
    Route notFound = Route::serving(body);
    // Says only that this source lacks the file, nothing about the bytes already received, so the
    // next source continues after them.
    notFound.status = 404;
    QTest::newRow("404: kept") << notFound << both << QByteArray("bytes=1000-");
}

// How the first source's answer to a range request treats the partial file, which the second source
// (a server that honours ranges) then resumes or starts again.
void TestModelStore::rangeAnswers()
{
    QFETCH(Route, route);
    QFETCH(QStringList, asked);
    QFETCH(QByteArray, secondRange);
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/first"), route);
    fixture.server.serve(QStringLiteral("/second"), Route::serving(fixture.body));
    const ModelFile file = fixture.file({QStringLiteral("/first"), QStringLiteral("/second")});
    QVERIFY(QDir().mkpath(fixture.folder()));
    // A true beginning of the body, so that a resumed file can still match the digest.
    writeFile(fixture.partial(file), fixture.body.left(1000));
    const ModelStore store = fixture.store();

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(!outcome.failure);
    QCOMPARE(readFile(store.url(file)), fixture.body);
    // Holds also where the partial file is dropped and the transfer starts again from zero.
    QVERIFY(outcome.progressNeverGoesBack());
    const QList<LoopbackHttpServer::Request> requests = fixture.server.requests();
    QCOMPARE(requests.size(), asked.size());
    QCOMPARE(requests.first().range, QByteArray("bytes=1000-"));
    if (asked.size() == 2)
        QCOMPARE(requests.last(), (LoopbackHttpServer::Request{QStringLiteral("/second"), secondRange}));
}

void TestModelStore::unfinishedTransfers_data()
{
    QTest::addColumn<Route>("route");
    // The number of bytes the partial file must still hold; -1 means that the file must be gone.
    QTest::addColumn<qint64>("kept");

    const QByteArray body = modelBytes(300 * 1024);
    Route unannouncedEnd = Route::serving(body);
    // Without an announced length the closing of the connection looks like a normal end. Only the
    // size in the catalogue shows that 100000 bytes are too few, and since the server claimed to
    // be finished they are not kept.
    unannouncedEnd.announcesLength = false;
    unannouncedEnd.cutAfter = 100'000;
    QTest::newRow("ended early without error: removed") << unannouncedEnd << qint64(-1);
    Route oneByteMore = Route::serving(body + "!");
    // With no length announced, the excess cannot be refused beforehand; it shows only when byte
    // 307201 arrives.
    oneByteMore.announcesLength = false;
    QTest::newRow("one byte more than the size: removed") << oneByteMore << qint64(-1);
    Route cut = Route::serving(body);
    // The same 100000 bytes as in the first row, but here the announced length makes the early end
    // a network error, after which the bytes are worth resuming from.
    cut.cutAfter = 100'000;
    QTest::newRow("cut short of its announced length: kept") << cut << qint64(100'000);
    Route stalls = Route::serving(body);
    // The connection stays open and silent, so nothing but the store's own time-out can end this
    // transfer.
    stalls.holdAfter = 100'000;
    QTest::newRow("stalled past the time-out: kept") << stalls << qint64(100'000);
}

// A transfer that does not bring the whole file, with one source: the file is unreachable, and what
// was received stays only when a network failure ended the transfer.
void TestModelStore::unfinishedTransfers()
{
    QFETCH(Route, route);
    QFETCH(qint64, kept);
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/model"), route);
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    // One second instead of the default ten, since the stalled row waits out the whole time-out.
    const ModelStore store = fixture.store(std::chrono::seconds(1));

    const test::Watchdog watchdog(std::chrono::seconds(20), "a transfer that does not end");
    const Outcome outcome = Fixture::ensure(store, file);
    QCOMPARE(outcome.failure, ModelStore::Failure(Reason::unreachable));
    QCOMPARE(outcome.verifying, 0);
    QVERIFY(!store.isInstalled(file));
    if (kept < 0)
        QVERIFY(!QFile::exists(fixture.partial(file)));
    else
        QCOMPARE(readFile(fixture.partial(file)), fixture.body.left(kept));
    // In the stalled row the server still holds its answer back; it is let go before the fixture
    // is destroyed.
    fixture.server.release();
}

void TestModelStore::sourcesInOrder_data()
{
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<bool>("installs");
    QTest::addColumn<QStringList>("asked");
    // Why the file could not be had, said by the last source tried.
    QTest::addColumn<int>("reason");
    // Not a Reason: it fills the column in the rows that install, where `reason` is not looked at.
    const int none = -1;
    // "refused" does not appear among the paths asked: nothing listens at that address, so the
    // server under test never sees the attempt.
    QTest::newRow("first down, second answers")
        << QStringList{"refused", "/model"} << true << QStringList{"/model"} << none;
    QTest::newRow("first missing, second answers")
        << QStringList{"/missing", "/model"} << true << QStringList{"/missing", "/model"} << none;
    QTest::newRow("first answers, second never asked")
        << QStringList{"/model", "/missing"} << true << QStringList{"/model"} << none;
    // One source but two requests, as following the redirection asks the server again.
    QTest::newRow("redirected") << QStringList{"/moved"} << true << QStringList{"/moved", "/model"} << none;
    // This row and the next use the same two sources in opposite order and expect different
    // reasons: the last one tried decides, not the first or the more serious.
    QTest::newRow("down, then missing")
        << QStringList{"refused", "/missing"} << false << QStringList{"/missing"} << int(Reason::refused);
    QTest::newRow("missing, then down") << QStringList{"/missing", "refused"} << false
                                        << QStringList{"/missing"} << int(Reason::noConnection);
    QTest::newRow("down") << QStringList{"refused"} << false << QStringList{} << int(Reason::noConnection);
    // With nothing to try there is no last answer to report, which leaves the general reason.
    QTest::newRow("no source") << QStringList{} << false << QStringList{} << int(Reason::unreachable);
}

void TestModelStore::sourcesInOrder()
{
    QFETCH(QStringList, sources);
    QFETCH(bool, installs);
    QFETCH(QStringList, asked);
    QFETCH(int, reason);
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    Route moved;
    moved.redirectTo = QStringLiteral("/model");
    fixture.server.serve(QStringLiteral("/moved"), moved);
    const ModelFile file = fixture.file(sources);
    const ModelStore store = fixture.store();

    const Outcome outcome = Fixture::ensure(store, file);
    if (installs) {
        QVERIFY(!outcome.failure);
        QCOMPARE(readFile(store.url(file)), fixture.body);
    } else {
        QCOMPARE(outcome.failure, ModelStore::Failure(Reason(reason)));
    }
    QStringList paths;
    for (const LoopbackHttpServer::Request& request : fixture.server.requests())
        paths.append(request.path);
    QCOMPARE(paths, asked);
}

// The partial file goes with the wrong digest, so the next attempt starts from zero.
void TestModelStore::wrongDigestDiscardsThePartialFile()
{
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    ModelFile file = fixture.file({QStringLiteral("/model")});
    // Changed before the store sees the entry. As the name of the partial file contains the
    // digest, the same altered entry must also be used to look for that file below.
    file.sha256 = QString::fromLatin1(QCryptographicHash::hash("other", QCryptographicHash::Sha256).toHex());
    const ModelStore store = fixture.store();

    // The second round shows that the first left nothing behind: a complete but damaged partial
    // file would be checked again without any request and fail in the same way each time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Outcome outcome = Fixture::ensure(store, file);
        QCOMPARE(outcome.failure, ModelStore::Failure(Reason::corrupted));
        QCOMPARE(outcome.verifying, 1);
        QVERIFY(!store.isInstalled(file));
        QVERIFY(!QFile::exists(fixture.partial(file)));
    }
    const QList<LoopbackHttpServer::Request> requests = fixture.server.requests();
    QCOMPARE(requests.size(), 2);
    // No range: the second attempt asked for the whole file.
    QCOMPARE(requests.last().range, QByteArray());
}

// The free space is asked of the nearest folder that exists; when it lacks room nothing is made.
void TestModelStore::spaceLackingBeforeTheStart()
{
    Fixture fixture;
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    QStringList asked;
    // None of the folders `a`, `a/b` and `a/b/Quorvane` exists, so the nearest one that does is
    // the temporary folder itself.
    const ModelStore store(fixture.temporary.filePath(QStringLiteral("a/b/Quorvane")), {},
                           [&](const QString& folder) -> std::optional<qint64> {
                               asked.append(folder);
                               return 1000;
                           });

    const Outcome outcome = Fixture::ensure(store, file);
    // 307200 bytes needed and 1000 free leave 306200 lacking; the failure carries this exact
    // number, with no margin added.
    QCOMPARE(outcome.failure, ModelStore::Failure::notEnoughSpace(fixture.body.size() - 1000));
    QCOMPARE(asked, QStringList{fixture.temporary.path()});
    QVERIFY(!QFile::exists(fixture.temporary.filePath(QStringLiteral("a"))));
    QVERIFY(fixture.server.requests().isEmpty());
    // Unknown free space never stands in the way.
    const ModelStore unknown(store.directory(), {}, [](const QString&) { return std::nullopt; });
    // Zero even for two files that are not installed: what the volume does not tell is not taken
    // as a lack of room.
    QCOMPARE(unknown.missingBytes({file, file}), 0);
}

void TestModelStore::fullDisk_data()
{
    QTest::addColumn<bool>("spaceKnown");
    QTest::newRow("the volume tells its free space") << true;
    QTest::newRow("the volume does not tell") << false;
}

// A disk that fills up during the transfer: the bytes that still lack when the volume tells its free
// space, else a file that could not be written. What was written stays for later.
void TestModelStore::fullDisk()
{
    QFETCH(bool, spaceKnown);
    // 128 KiB for a model of 512 KiB, so the disk is certain to fill during the transfer. Where
    // such a volume cannot be mounted the test is skipped, not failed.
    test::TmpfsMount volume(QStringLiteral("128k"));
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.failure()));
    Fixture fixture(512 * 1024);
    fixture.server.serve(QStringLiteral("/model"), Route::serving(fixture.body));
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    // The space check before the start is told nothing, so that the download starts.
    int calls = 0;
    const ModelStore store(volume.path(QStringLiteral("Quorvane")), {},
                           [&](const QString& folder) -> std::optional<qint64> {
                               // The counter sets the first question, asked before the start,
                               // apart from the later one, asked once a write has failed. Real
                               // numbers for the first would refuse the download before a byte was
                               // written.
                               if (calls++ == 0 || !spaceKnown)
                                   return std::nullopt;
                               return ModelStore::availableSpace(folder);
                           });

    const Outcome outcome = Fixture::ensure(store, file);
    QVERIFY(outcome.failure);
    // Fixture::partial would point into the fixture's own folder, while this store works on the
    // small volume, so the name is built from the store's path.
    const QString partial =
        store.url(file) + QLatin1Char('.') + file.sha256.left(8) + QStringLiteral(".partial");
    const qint64 written = QFileInfo(partial).size();
    // Both bounds matter: zero would mean that the transfer never began, the full size that the
    // disk never filled.
    QVERIFY(written > 0 && written < file.size);
    QCOMPARE(readFile(partial), fixture.body.left(written));
    if (spaceKnown) {
        // What is still to come, less the room that remains. With 122880 bytes written and nothing
        // free, 524288 - 122880 = 401408 bytes lack.
        const qint64 missing = file.size - written - *ModelStore::availableSpace(volume.path());
        QCOMPARE(*outcome.failure, ModelStore::Failure::notEnoughSpace(missing));
    } else {
        QCOMPARE(*outcome.failure, ModelStore::Failure(Reason::notWritten));
    }
}

void TestModelStore::secondDownloadWhileLocked_data()
{
    QTest::addColumn<bool>("sameProcess");
    QTest::newRow("a download in this process") << true;
    QTest::newRow("a lock taken through another descriptor") << false;
}

// The second `ensure` throws at once and the first goes on undisturbed.
void TestModelStore::secondDownloadWhileLocked()
{
    QFETCH(bool, sameProcess);
    Fixture fixture;
    Route held = Route::serving(fixture.body);
    // The transfer stops with 100000 of 307200 bytes sent, which keeps the first download, and
    // with it the lock, in place while the second one tries.
    held.holdAfter = 100'000;
    fixture.server.serve(QStringLiteral("/model"), held);
    const ModelFile file = fixture.file({QStringLiteral("/model")});
    // A time-out longer than the test, so that the held transfer waits for its release.
    const ModelStore store = fixture.store(std::chrono::seconds(60));
    const test::Watchdog watchdog(std::chrono::seconds(30), "a download held by the lock test");

    Outcome first;
    std::thread downloading;
    int otherLock = -1;
    if (sameProcess) {
        // `first` belongs to the thread until join() below; it must not be read before.
        downloading = std::thread([&] { first = Fixture::ensure(store, file); });
        // Once these bytes are on disk the first download has taken its lock and is waiting for
        // the server, so the second attempt cannot come too early.
        QTRY_COMPARE(QFileInfo(fixture.partial(file)).size(), 100'000);
    } else {
        QVERIFY(QDir().mkpath(fixture.folder()));
        // Opens the store's own lock file, making it since no download has yet. An flock lock
        // belongs to the open file, not to the process, so a second descriptor conflicts with the
        // store's even from within this process.
        otherLock = ::open(QFile::encodeName(store.url(file) + QStringLiteral(".lock")).constData(),
                           O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(otherLock >= 0);
        QCOMPARE(::flock(otherLock, LOCK_EX | LOCK_NB), 0);
    }

    const Outcome second = Fixture::ensure(store, file);
    QCOMPARE(second.failure, ModelStore::Failure(Reason::inProgress));
    QCOMPARE(second.verifying, 0);

    if (sameProcess) {
        fixture.server.release();
        downloading.join();
        QVERIFY(!first.failure);
        QCOMPARE(readFile(store.url(file)), fixture.body);
        // The one request is the first download's; the second gave up before asking the server.
        QCOMPARE(fixture.server.requests().size(), 1);
    } else {
        QVERIFY(fixture.server.requests().isEmpty());
        ::close(otherLock);
        // Closing the descriptor has given the lock back. The server is released before the last
        // `ensure`, whose transfer would otherwise be held after 100000 bytes in its turn.
        fixture.server.release();
        QVERIFY(!Fixture::ensure(store, file).failure);
    }
}

void TestModelStore::cancellationKeepsThePartialFile()
{
    Fixture fixture;
    Route held = Route::serving(fixture.body);
    held.holdAfter = 100'000;
    fixture.server.serve(QStringLiteral("/model"), held);
    fixture.server.serve(QStringLiteral("/second"), Route::serving(fixture.body));
    const ModelFile file = fixture.file({QStringLiteral("/model"), QStringLiteral("/second")});
    // The time-out is far longer than the test should take, so that the stop, not a stalled
    // transfer, is what ends the download.
    const ModelStore store = fixture.store(std::chrono::seconds(60));
    const test::Watchdog watchdog(std::chrono::seconds(30), "a cancelled download");

    std::stop_source stop;
    Outcome outcome;
    std::thread downloading([&] { outcome = Fixture::ensure(store, file, stop.get_token()); });
    // Waits until all that the server sends before its pause is on disk; the stop then falls in
    // the middle of the transfer and the size to be kept is known.
    QTRY_COMPARE(QFileInfo(fixture.partial(file)).size(), 100'000);
    stop.request_stop();
    // After the join `outcome` can be read, and no thread writes to the partial file any more.
    downloading.join();
    QVERIFY(outcome.cancelled);
    QCOMPARE(readFile(fixture.partial(file)), fixture.body.left(100'000));
    // The second source was never tried.
    QCOMPARE(fixture.server.requests().size(), 1);
    fixture.server.release();
}

// A quit while the complete file of the pack (3.4 GB) is being checked ends the check at once: the
// partial file stays for the next start, neither installed nor removed as damaged.
void TestModelStore::stopDuringTheDigestKeepsThePartialFile()
{
    Fixture fixture;
    const qint64 size = 3'400'000'000;
    const ModelFile file{QStringLiteral("pack.gguf"),
                         {fixture.server.url(QStringLiteral("/pack"))},
                         size,
                         QString(64, QLatin1Char('0'))};
    QVERIFY(QDir().mkpath(fixture.folder()));
    {
        // Sparse: no disk is used, but the digest reads every byte.
        QFile partial(fixture.partial(file));
        QVERIFY(partial.open(QIODevice::WriteOnly));
        // Gives the file its full length, so the store finds it complete, asks the server for
        // nothing and goes straight to the digest.
        QVERIFY(partial.resize(size));
    }
    const ModelStore store = fixture.store();
    // A digest that looked at the stop only after its last byte would first have to read all 3.4
    // GB; the short limit is there for that case.
    const test::Watchdog watchdog(std::chrono::seconds(2), "a digest stopped by a quit");

    std::stop_source stop;
    bool cancelled = false;
    try {
        // Called directly, not through Fixture::ensure, because the verifying callback has to
        // request the stop itself: it comes as the check begins, with the whole file still to
        // read. The empty second argument means that no progress is wanted.
        store.ensure(
            file, {}, [&] { stop.request_stop(); }, stop.get_token());
    } catch (const ModelStore::Cancelled&) {
        cancelled = true;
    } catch (const ModelStore::Failure&) {
    }
    // A Failure is swallowed above, so it too ends here, as a download that was not cancelled.
    QVERIFY(cancelled);
    // The full length shows that the file was neither removed nor cut short.
    QCOMPARE(QFileInfo(fixture.partial(file)).size(), size);
    QVERIFY(!store.isInstalled(file));
    QVERIFY(fixture.server.requests().isEmpty());
}

QTEST_GUILESS_MAIN(TestModelStore)
#include "tst_model_store.moc"
