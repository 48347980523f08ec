#include "LoopbackHttpServer.h"
#include "TempTree.h"
#include "TinyModels.h"
#include "intelligence/assistant/AssistantEndpoint.h"
#include "intelligence/assistant/EmbeddingPrompt.h"
#include "intelligence/assistant/SearchRanking.h"
#include "intelligence/controller/Intelligence.h"
#include "intelligence/usual/DestinationStore.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace quorvane;
using test::LoopbackHttpServer;
using test::TinyModels;
using Route = LoopbackHttpServer::Route;
using Kind = ModelState::Kind;
using Problem = ModelState::Problem;

namespace QTest {
template <>
char* toString(const ModelState& state)
{
    static const char* kinds[] = {"downloading", "failed", "missing", "verifying", "installed"};
    return qstrdup(QByteArray(kinds[int(state.kind)]) + "(" + QByteArray::number(state.fraction) +
                   ", problem " + QByteArray::number(int(state.problem.kind)) + " " +
                   QByteArray::number(state.problem.missing) + (state.problem.kept ? " kept" : "") + ")");
}
} // namespace QTest

namespace {

QByteArray randomBytes(qint64 size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    for (char& byte : bytes)
        byte = char(generator.generate());
    return bytes;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A model folder, the three model files of known digests (random bytes: 200, 300 and 100 KiB) and
// the loopback server they come from, the free space the store sees (the volume's unless a test
// says otherwise), and the service's folder.
class Fixture
{
public:
    enum File
    {
        embedding,
        language,
        projector
    };

    Fixture()
    {
        const qint64 sizes[] = {200 * 1024, 300 * 1024, 100 * 1024};
        for (int i = 0; i < 3; ++i)
            bodies.append(randomBytes(sizes[i], quint32(32 + i)));
    }

    QString directory() const { return tree.path("Quorvane"); }
    QString route(File which) const { return "/" + names[which]; }
    ModelFile file(File which) const
    {
        const QByteArray& body = bodies[which];
        return {names[which],
                {server.url(route(which))},
                body.size(),
                QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())};
    }
    QString path(File which) const { return directory() + "/" + names[which]; }
    void serve(File which, Route route = {})
    {
        if (route.body.isEmpty() && route.status == 0)
            route.body = bodies[which];
        server.serve(this->route(which), route);
    }
    void serveAll()
    {
        for (File which : {embedding, language, projector})
            serve(which);
    }
    void place(File which)
    {
        QDir().mkpath(directory());
        QFile out(path(which));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bodies[which]);
    }

    AssistantClient client() const
    {
        return AssistantClient(AssistantEndpoint::connector(tree.path("run")), AssistantClient::Timeout{});
    }

    Intelligence::Settings settings() const
    {
        Intelligence::Settings settings;
        settings.directory = directory();
        settings.embedding = file(embedding);
        settings.pack = {file(language), file(projector)};
        settings.configuration.timeout = std::chrono::seconds(10);
        settings.freeSpace = [free = freeSpace](const QString& folder) {
            return *free ? (*free)(folder) : ModelStore::availableSpace(folder);
        };
        settings.client = client();
        settings.localizations = [] { return QStringList{"fr"}; };
        return settings;
    }

    test::TempTree tree;
    LoopbackHttpServer server;
    QList<QByteArray> bodies;
    const QStringList names{"embedding.gguf", "language.gguf", "projector.gguf"};
    std::shared_ptr<ModelStore::FreeSpace> freeSpace = std::make_shared<ModelStore::FreeSpace>();
};

// Every state each download went through, and how each download ended.
struct Recorder
{
    explicit Recorder(Intelligence& intelligence)
    {
        QObject::connect(&intelligence, &Intelligence::modelStateChanged, &intelligence,
                         [this](const ModelState& state) { model.append(state); });
        QObject::connect(&intelligence, &Intelligence::packStateChanged, &intelligence,
                         [this](const ModelState& state) { pack.append(state); });
        QObject::connect(&intelligence, &Intelligence::modelDownloadFinished, &intelligence,
                         [this](bool installed) { modelFinished.append(installed); });
        QObject::connect(&intelligence, &Intelligence::packDownloadFinished, &intelligence,
                         [this](bool installed) { packFinished.append(installed); });
    }
    QList<ModelState> model, pack;
    QList<bool> modelFinished, packFinished;
};

// The fractions of the downloading states never go back.
bool neverGoesBack(const QList<ModelState>& states)
{
    double last = 0;
    for (const ModelState& state : states) {
        if (!state.is(Kind::downloading))
            continue;
        if (state.fraction < last)
            return false;
        last = state.fraction;
    }
    return true;
}

} // namespace

class IntelligenceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qputenv("QUORVANE_ASSISTANT_THREADS", "1");
        qputenv("QUORVANE_ASSISTANT_IDLE_SECONDS", "1");
    }

    void statesAtStart_data();
    void statesAtStart();
    void withoutModelFolder();
    void nothingFetchedForAProcessorThatCannotRunIt_data();
    void nothingFetchedForAProcessorThatCannotRunIt();
    void modelDownload();
    void packDownload();
    void stoppingEndsATrickleAtOnce();
    void failedDownloads_data();
    void failedDownloads();
    void noServerReached_data();
    void noServerReached();
    void completeOnDiskAfterAll();
    void refreshAndRemove();
    void engines();
    void supersededWorkStops_data();
    void supersededWorkStops();
    void damagedModelOfferedAgain_data();
    void damagedModelOfferedAgain();
    void damagedPackOfferedAgain();
    void usualSortingUnavailable();
    void reasonText_data();
    void reasonText();
};

void IntelligenceTest::statesAtStart_data()
{
    QTest::addColumn<QList<int>>("onDisk");
    QTest::addColumn<ModelState>("model");
    QTest::addColumn<ModelState>("pack");
    QTest::newRow("nothing") << QList<int>{} << ModelState::missing() << ModelState::missing();
    QTest::newRow("embedding model") << QList<int>{Fixture::embedding} << ModelState::installed()
                                     << ModelState::missing();
    QTest::newRow("half the pack") << QList<int>{Fixture::language} << ModelState::missing()
                                   << ModelState::missing();
    QTest::newRow("the pack") << QList<int>{Fixture::language, Fixture::projector} << ModelState::missing()
                              << ModelState::installed();
}

void IntelligenceTest::statesAtStart()
{
    QFETCH(QList<int>, onDisk);
    QFETCH(ModelState, model);
    QFETCH(ModelState, pack);
    Fixture fixture;
    for (int which : onDisk)
        fixture.place(Fixture::File(which));
    Intelligence intelligence(fixture.settings());
    QCOMPARE(intelligence.modelState(), model);
    QCOMPARE(intelligence.packState(), pack);
    QCOMPARE(intelligence.isPackInstalled(), pack.is(Kind::installed));
    const QList<Path> packFiles{fixture.path(Fixture::language), fixture.path(Fixture::projector)};
    QCOMPARE(intelligence.packFileURLs(), pack.is(Kind::installed) ? packFiles : QList<Path>{});
    QCOMPARE(intelligence.contentNamer().pack(), intelligence.packFileURLs());
    QCOMPARE(intelligence.phraseVectors().has_value(), model.is(Kind::installed));
    // The vector cache is opened beside the models.
    QVERIFY(QFile::exists(fixture.directory() + "/vecteurs.sqlite"));
}

// Without a model folder nothing can be downloaded or embedded; the namer still works, without
// the pack.
void IntelligenceTest::withoutModelFolder()
{
    Fixture fixture;
    fixture.serveAll();
    Intelligence::Settings settings = fixture.settings();
    settings.directory.reset();
    settings.localizations = [] { return QStringList{}; };
    Intelligence intelligence(settings);
    QVERIFY(!intelligence.models());
    intelligence.downloadModel();
    intelligence.downloadPack();
    QCOMPARE(intelligence.modelState(), ModelState::failed(Problem::interrupted(false)));
    QCOMPARE(intelligence.packState(), ModelState::failed(Problem::interrupted(false)));
    QVERIFY(fixture.server.requests().isEmpty());
    QVERIFY(!intelligence.phraseVectors());
    QCOMPARE(intelligence.rank({fixture.tree.file("a.txt")}, "a").result(), std::nullopt);
    QVERIFY(!intelligence.destinationStore());
    try {
        intelligence.usualSorting();
        QFAIL("a usual sorting without a model");
    } catch (const Intelligence::Unavailable& unavailable) {
        QCOMPARE(unavailable.reason, Intelligence::Unavailable::Reason::modelMissing);
    }
    const ContentNamer namer = intelligence.contentNamer();
    QVERIFY(namer.pack().isEmpty());
    QCOMPARE(namer.language(), "fr");
}

// A processor without the instructions the models need gets no download, from missing or failed:
// gigabytes it could not run.
void IntelligenceTest::nothingFetchedForAProcessorThatCannotRunIt_data()
{
    QTest::addColumn<bool>("failedBefore");
    QTest::newRow("missing") << false;
    QTest::newRow("failed") << true;
}

void IntelligenceTest::nothingFetchedForAProcessorThatCannotRunIt()
{
    QFETCH(bool, failedBefore);
    Fixture fixture;
    fixture.serveAll();
    Intelligence::Settings settings = fixture.settings();
    settings.missingInstructions = {"AVX2", "FMA"};
    Intelligence intelligence(settings);
    QVERIFY(!intelligence.canRunModels());
    QCOMPARE(intelligence.missingInstructions(), (QStringList{"AVX2", "FMA"}));
    if (failedBefore) {
        intelligence.setModelState(ModelState::failed(Problem::interrupted(true)));
        intelligence.setPackState(ModelState::failed(Problem::interrupted(true)));
    }
    const ModelState before = intelligence.modelState();
    Recorder recorder(intelligence);
    intelligence.downloadModel();
    intelligence.downloadPack();
    // A download starts by saying so, at once: nothing said, nothing started.
    QVERIFY(recorder.model.isEmpty());
    QVERIFY(recorder.pack.isEmpty());
    QCOMPARE(intelligence.modelState(), before);
}

// Missing, downloading with a fraction that only grows, verifying, installed; asking again while
// it downloads or once it is installed does nothing.
void IntelligenceTest::modelDownload()
{
    Fixture fixture;
    Route held;
    held.holdAfter = fixture.bodies[Fixture::embedding].size() / 2;
    fixture.serve(Fixture::embedding, held);
    Intelligence intelligence(fixture.settings());
    Recorder recorder(intelligence);
    intelligence.downloadModel();
    QCOMPARE(intelligence.modelState(), ModelState::downloading(0));
    QTRY_VERIFY(intelligence.modelState().fraction >= 0.4);
    QVERIFY(intelligence.modelState().is(Kind::downloading) && intelligence.modelState().fraction < 1);
    intelligence.downloadModel();
    fixture.server.release();
    QTRY_COMPARE(intelligence.modelState(), ModelState::installed());
    QCOMPARE(recorder.modelFinished, QList<bool>{true});
    QCOMPARE(readFile(fixture.path(Fixture::embedding)), fixture.bodies[Fixture::embedding]);
    QCOMPARE(fixture.server.requests().size(), 1);

    QCOMPARE(recorder.model.constFirst(), ModelState::downloading(0));
    QVERIFY(neverGoesBack(recorder.model));
    QCOMPARE(recorder.model.mid(recorder.model.size() - 2),
             (QList<ModelState>{ModelState::verifying(), ModelState::installed()}));
    QVERIFY(recorder.pack.isEmpty());

    intelligence.downloadModel();
    QTest::qWait(50);
    QCOMPARE(fixture.server.requests().size(), 1);
    QCOMPARE(intelligence.modelState(), ModelState::installed());
    QVERIFY(intelligence.phraseVectors());
}

// Two files, one after the other: the fraction covers both in proportion to their sizes, and the
// end of the first file gives its share even though the file was being verified.
void IntelligenceTest::packDownload()
{
    Fixture fixture;
    fixture.serveAll();
    Intelligence intelligence(fixture.settings());
    Recorder recorder(intelligence);
    intelligence.downloadPack();
    QTRY_COMPARE(intelligence.packState(), ModelState::installed());
    QCOMPARE(recorder.packFinished, QList<bool>{true});
    QVERIFY(recorder.model.isEmpty() && recorder.modelFinished.isEmpty());
    QCOMPARE(intelligence.modelState(), ModelState::missing());

    const double first = 300.0 / 400.0;
    QCOMPARE(recorder.pack.constFirst(), ModelState::downloading(0));
    QVERIFY(neverGoesBack(recorder.pack));
    const qsizetype verified = recorder.pack.indexOf(ModelState::verifying());
    QVERIFY(verified > 0);
    QCOMPARE(recorder.pack.at(verified + 1), ModelState::downloading(first));
    QCOMPARE(
        recorder.pack.mid(recorder.pack.size() - 3),
        (QList<ModelState>{ModelState::verifying(), ModelState::downloading(1), ModelState::installed()}));
    for (const ModelState& state : recorder.pack.first(verified))
        QVERIFY(state.is(Kind::downloading) && state.fraction <= first);
    QCOMPARE(intelligence.packFileURLs(),
             (QList<Path>{fixture.path(Fixture::language), fixture.path(Fixture::projector)}));
    QCOMPARE(intelligence.contentNamer().pack(), intelligence.packFileURLs());
}

// How each download fails, for the model and for the pack, and a new request once the cause is gone
// starts again from zero and installs.
void IntelligenceTest::failedDownloads_data()
{
    QTest::addColumn<bool>("pack");
    QTest::addColumn<QString>("cause");
    for (bool pack : {false, true}) {
        const char* what = pack ? "pack" : "model";
        for (const char* cause : {"damaged", "missing on the server", "locked elsewhere", "disk full"})
            QTest::addRow("%s, %s", what, cause) << pack << QString::fromLatin1(cause);
    }
}

void IntelligenceTest::failedDownloads()
{
    QFETCH(bool, pack);
    QFETCH(QString, cause);
    Fixture fixture;
    fixture.serveAll();
    // The file that fails: the model, or the second file of the pack.
    const Fixture::File failing = pack ? Fixture::projector : Fixture::embedding;
    const qint64 total = pack ? 400 * 1024 : 200 * 1024;
    ModelState expected;
    int lock = -1;
    if (cause == "damaged") {
        QByteArray damaged = fixture.bodies[failing];
        damaged[1000] = char(damaged[1000] ^ 1);
        fixture.serve(failing, Route::serving(damaged));
        // The pack's first file is in place: its download goes on from there.
        expected = ModelState::failed(Problem::corrupted(pack));
    } else if (cause == "missing on the server") {
        Route gone;
        gone.status = 404;
        fixture.serve(failing, gone);
        expected = ModelState::failed(Problem::refused(pack));
    } else if (cause == "locked elsewhere") {
        QDir().mkpath(fixture.directory());
        lock = ::open(QFile::encodeName(fixture.path(failing) + ".lock").constData(), O_RDWR | O_CREAT, 0644);
        QVERIFY(lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0);
        // The pack's first file is in place: its download goes on from there.
        expected = ModelState::failed(Problem::interrupted(pack));
    } else {
        *fixture.freeSpace = [](const QString&) { return std::optional<qint64>(1000); };
        expected = ModelState::failed(Problem::diskFull(total - 1000));
    }

    Intelligence intelligence(fixture.settings());
    Recorder recorder(intelligence);
    const auto download = [&] { pack ? intelligence.downloadPack() : intelligence.downloadModel(); };
    const auto state = [&] { return pack ? intelligence.packState() : intelligence.modelState(); };
    const QList<bool>& finished = pack ? recorder.packFinished : recorder.modelFinished;
    download();
    QTRY_COMPARE(finished, QList<bool>{false});
    QCOMPARE(state(), expected);
    if (cause == "disk full")
        QVERIFY2(fixture.server.requests().isEmpty(), "no file is asked for without room for it");

    if (lock >= 0)
        ::close(lock);
    *fixture.freeSpace = nullptr;
    fixture.serve(failing);
    download();
    QCOMPARE(state(), ModelState::downloading(0));
    QTRY_COMPARE(finished, (QList<bool>{false, true}));
    QCOMPARE(state(), ModelState::installed());
    QCOMPARE(readFile(fixture.path(failing)), fixture.bodies[failing]);
}

// A download that reaches no server says whether bytes stay for the next one: none when nothing was
// ever received, some when an earlier download left part of a file or, for the pack, when one of
// its files is in place already.
void IntelligenceTest::noServerReached_data()
{
    QTest::addColumn<bool>("pack");
    QTest::addColumn<QString>("before"); // what the folder holds: "nothing", "part", "first file"
    QTest::addColumn<bool>("kept");
    QTest::newRow("model, nothing received") << false << "nothing" << false;
    QTest::newRow("model, part received") << false << "part" << true;
    QTest::newRow("pack, nothing received") << true << "nothing" << false;
    QTest::newRow("pack, part of its last file") << true << "part" << true;
    QTest::newRow("pack, its first file in place") << true << "first file" << true;
}

void IntelligenceTest::noServerReached()
{
    QFETCH(bool, pack);
    QFETCH(QString, before);
    QFETCH(bool, kept);
    Fixture fixture;
    Intelligence::Settings settings = fixture.settings();
    for (ModelFile* file : {&settings.embedding, &settings.pack[0], &settings.pack[1]})
        file->sources = {LoopbackHttpServer::refusedUrl()};
    const Fixture::File last = pack ? Fixture::projector : Fixture::embedding;
    if (before == "part") {
        QDir().mkpath(fixture.directory());
        QFile partial(fixture.path(last) + "." + fixture.file(last).sha256.left(8) + ".partial");
        QVERIFY(partial.open(QIODevice::WriteOnly));
        QVERIFY(partial.write(fixture.bodies[last].left(5000)) == 5000);
    } else if (before == "first file") {
        fixture.place(Fixture::language);
    }

    Intelligence intelligence(settings);
    Recorder recorder(intelligence);
    pack ? intelligence.downloadPack() : intelligence.downloadModel();
    QTRY_COMPARE(pack ? recorder.packFinished : recorder.modelFinished, QList<bool>{false});
    QCOMPARE(pack ? intelligence.packState() : intelligence.modelState(),
             ModelState::failed(Problem::noConnection(kept)));
}

// Stopping the downloads ends the model's, which comes one byte a second, at once (a late abort
// would leave it to its time-out); the bytes received stay for the next start, which resumes.
void IntelligenceTest::stoppingEndsATrickleAtOnce()
{
    Fixture fixture;
    Route trickle;
    trickle.bytesPerSecond = 1;
    fixture.serve(Fixture::embedding, trickle);
    const auto partialSize = [&fixture] {
        const QFileInfoList partials = QDir(fixture.directory()).entryInfoList({"*.partial"}, QDir::Files);
        return partials.isEmpty() ? qint64(-1) : partials.first().size();
    };
    {
        Intelligence intelligence(fixture.settings());
        intelligence.downloadModel();
        QTRY_VERIFY_WITH_TIMEOUT(partialSize() >= 2, 10000);
        QElapsedTimer stopping;
        stopping.start();
        intelligence.stopDownloads(std::chrono::seconds(30));
        QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
        QTRY_COMPARE(intelligence.modelState(), ModelState::failed(Problem::interrupted(true)));
    }
    const qint64 kept = partialSize();
    QVERIFY(kept >= 2);

    fixture.serve(Fixture::embedding);
    Intelligence next(fixture.settings());
    next.downloadModel();
    QTRY_COMPARE(next.modelState(), ModelState::installed());
    QCOMPARE(fixture.server.requests().last().range, "bytes=" + QByteArray::number(kept) + "-");
}

// A download that fails while its files reach the disk by another way (another process finishing
// them) ends installed, and says so.
void IntelligenceTest::completeOnDiskAfterAll()
{
    for (bool pack : {false, true}) {
        Fixture fixture;
        fixture.serveAll();
        const QList<Fixture::File> files = pack ? QList<Fixture::File>{Fixture::language, Fixture::projector}
                                                : QList<Fixture::File>{Fixture::embedding};
        // Asked for the free space, the other process finishes the files, and there is no room left.
        *fixture.freeSpace = [&fixture, files](const QString&) {
            for (Fixture::File which : files)
                fixture.place(which);
            return std::optional<qint64>(0);
        };
        Intelligence intelligence(fixture.settings());
        Recorder recorder(intelligence);
        pack ? intelligence.downloadPack() : intelligence.downloadModel();
        QTRY_COMPARE(pack ? recorder.packFinished : recorder.modelFinished, QList<bool>{true});
        QCOMPARE(pack ? intelligence.packState() : intelligence.modelState(), ModelState::installed());
        QVERIFY(fixture.server.requests().isEmpty());
    }
}

// An installed state whose files are gone becomes missing, never the other way; removing the pack
// deletes its files only, and not while it downloads.
void IntelligenceTest::refreshAndRemove()
{
    Fixture fixture;
    for (Fixture::File which : {Fixture::embedding, Fixture::language, Fixture::projector})
        fixture.place(which);
    Intelligence intelligence(fixture.settings());
    Recorder recorder(intelligence);
    intelligence.refreshStates();
    QVERIFY(recorder.model.isEmpty() && recorder.pack.isEmpty());

    QVERIFY(QFile::remove(fixture.path(Fixture::embedding)));
    QVERIFY(QFile::remove(fixture.path(Fixture::projector)));
    intelligence.refreshStates();
    QCOMPARE(intelligence.modelState(), ModelState::missing());
    QCOMPARE(intelligence.packState(), ModelState::missing());
    fixture.place(Fixture::embedding);
    fixture.place(Fixture::projector);
    intelligence.refreshStates();
    QCOMPARE(intelligence.modelState(), ModelState::missing());
    QCOMPARE(recorder.model, QList<ModelState>{ModelState::missing()});

    // Removed: the pack's files go, the downloader's partial and lock files stay.
    Intelligence installed(fixture.settings());
    QCOMPARE(installed.packState(), ModelState::installed());
    const QString partial = fixture.path(Fixture::language) + ".0123abcd.partial";
    const QString lock = fixture.path(Fixture::language) + ".lock";
    fixture.tree.file("Quorvane/language.gguf.0123abcd.partial", "part");
    fixture.tree.file("Quorvane/language.gguf.lock", "");
    installed.removePack();
    QCOMPARE(installed.packState(), ModelState::missing());
    QVERIFY(!QFile::exists(fixture.path(Fixture::language)) &&
            !QFile::exists(fixture.path(Fixture::projector)));
    QVERIFY(QFile::exists(partial) && QFile::exists(lock));
    QVERIFY(QFile::exists(fixture.path(Fixture::embedding)));
    QVERIFY(installed.packFileURLs().isEmpty());

    // Not while it downloads.
    QFile::remove(partial);
    Route held;
    held.holdAfter = 1000;
    fixture.serve(Fixture::language, held);
    fixture.serve(Fixture::projector);
    installed.downloadPack();
    QTRY_VERIFY(installed.packState().fraction > 0);
    installed.removePack();
    QVERIFY(installed.packState().is(Kind::downloading));
    fixture.server.release();
    QTRY_COMPARE(installed.packState(), ModelState::installed());
    installed.removePack();
    QCOMPARE(installed.packState(), ModelState::missing());
}

// The engines over the real service with the tiny embedding model.
void IntelligenceTest::engines()
{
    Fixture fixture;
    QDir().mkpath(fixture.directory());
    TinyModels::writeEmbedding(fixture.path(Fixture::embedding));
    Intelligence::Settings settings = fixture.settings();
    settings.localizations = [] { return QStringList{"en", "fr"}; };
    Intelligence intelligence(settings);
    QCOMPARE(intelligence.modelState(), ModelState::installed());
    const AssistantClient client = fixture.client();
    const QString model = fixture.path(Fixture::embedding);

    // Phrases are embedded as classification queries.
    const std::optional<Intelligence::PhraseVectors> phrases = intelligence.phraseVectors();
    QVERIFY(phrases);
    QCOMPARE((*phrases)({"range mes photos", "trie par date"}, {}),
             client.textVectors({EmbeddingPrompt::classificationQuery("range mes photos"),
                                 EmbeddingPrompt::classificationQuery("trie par date")},
                                model));

    // 250 results: the first 100 in the order of their closeness to the query, the other 150 as
    // they came; only the first 100 are embedded, and they go to the cache.
    QList<Path> files;
    for (int i = 0; i < 250; ++i)
        files.append(fixture.tree.file(
            QString("docs/fichier-%1.txt").arg(i, 3, 10, QChar('0')),
            QString("Note %1 : facture, devis ou recette n°%2").arg(i).arg(i * 7).toUtf8()));
    const std::optional<QList<Path>> ranked = intelligence.rank(files, "facture").result();
    QVERIFY(ranked);
    const QList<Path> head = files.first(100);
    const QList<QList<float>> query = client.textVectors({EmbeddingPrompt::searchQuery("facture")}, model);
    const QList<Path> expected =
        SearchRanking::rank(head, client.fileVectors(head, model, {}).vectors, query[0]);
    QVERIFY(expected != head);
    QCOMPARE(*ranked, expected + files.sliced(100));
    SQLite::Database cache(QFile::encodeName(fixture.directory() + "/vecteurs.sqlite").toStdString());
    QCOMPARE(cache.execAndGet("SELECT count(*) FROM vector").getInt(), 100);

    // The namer in the interface's first language; the usual sorting over the user's folders.
    QCOMPARE(intelligence.contentNamer().language(), "en");
    try {
        intelligence.usualSorting();
        QFAIL("a usual sorting without a usual folder");
    } catch (const Intelligence::Unavailable& unavailable) {
        QCOMPARE(unavailable.reason, Intelligence::Unavailable::Reason::noDestination);
    }
    intelligence.destinationStore()->add(fixture.tree.folder("Factures"));
    const UsualSorting sorting = intelligence.usualSorting();
    QCOMPARE(sorting.destinations().size(), 1);
    QCOMPARE(sorting.destinations()[0].name(), "Factures");

    // When the service cannot be reached, nothing is ranked.
    Intelligence::Settings unreachable = settings;
    unreachable.client = AssistantClient([](std::stop_token) { return platform::FileDescriptor(); },
                                         AssistantClient::Timeout{});
    QCOMPARE(Intelligence(unreachable).rank(files.sliced(100), "facture").result(), std::nullopt);
}

namespace {

// A client whose service takes each request and never answers; `peer` is the service's end.
AssistantClient silentClient(int& peer)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return AssistantClient([](std::stop_token) { return platform::FileDescriptor(); }, {});
    peer = ends[1];
    const auto silent = std::make_shared<platform::FileDescriptor>(ends[1]);
    return AssistantClient([fd = ends[0], silent](std::stop_token) { return platform::FileDescriptor(fd); },
                           AssistantClient::Timeout{});
}

// Waits until a request reached the silent service, however loaded the machine.
bool requestSent(int peer)
{
    return QTest::qWaitFor(
        [peer] {
            char byte;
            return ::recv(peer, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 1;
        },
        60000);
}

} // namespace

// A ranking or a usual sorting whose search or selection was superseded stops at once, though the
// service has not answered and its time limit is far off; both run on the controller's pool, never
// on the global one.
void IntelligenceTest::supersededWorkStops_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::newRow("ranking") << false;
    QTest::newRow("usual sorting") << true;
}

void IntelligenceTest::supersededWorkStops()
{
    QFETCH(bool, sorting);
    Fixture fixture;
    QDir().mkpath(fixture.directory());
    TinyModels::writeEmbedding(fixture.path(Fixture::embedding));
    Intelligence::Settings settings = fixture.settings();
    int peer = -1;
    settings.client = silentClient(peer);
    Intelligence intelligence(settings);
    QList<Path> files;
    for (int i = 0; i < 3; ++i)
        files.append(fixture.tree.file(QString("docs/%1.txt").arg(i), "facture"));
    std::stop_source stop;
    QFuture<std::optional<QList<Path>>> ranking;
    QFuture<std::optional<QHash<Path, UsualSuggestion>>> suggestions;
    if (sorting) {
        intelligence.destinationStore()->add(fixture.tree.folder("Factures"));
        suggestions = intelligence.usualSuggestions(intelligence.usualSorting(stop.get_token()), files);
    } else {
        ranking = intelligence.rank(files, "facture", stop.get_token());
    }
    QVERIFY(requestSent(peer));
    QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
    QElapsedTimer timer;
    timer.start();
    stop.request_stop();
    if (sorting) {
        QCOMPARE(suggestions.result(), std::nullopt);
    } else {
        QCOMPARE(ranking.result(), std::nullopt);
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

// A model file cut short under its final name (a power cut before it reached the disk) counts as
// installed until the service fails to load it; then its digest gives it away: it is removed, the
// model is missing, and the normal download brings it back.
void IntelligenceTest::damagedModelOfferedAgain_data()
{
    QTest::addColumn<bool>("sorting");
    QTest::newRow("ranking") << false;
    QTest::newRow("usual sorting") << true;
}

void IntelligenceTest::damagedModelOfferedAgain()
{
    QFETCH(bool, sorting);
    Fixture fixture;
    QDir().mkpath(fixture.directory());
    const QByteArray& whole = fixture.bodies[Fixture::embedding];
    fixture.tree.file("Quorvane/" + fixture.names[Fixture::embedding], whole.first(whole.size() / 2));
    Intelligence intelligence(fixture.settings());
    QCOMPARE(intelligence.modelState(), ModelState::installed());
    const QList<Path> files{fixture.tree.file("docs/a.txt", "a"), fixture.tree.file("docs/b.txt", "b")};
    if (sorting) {
        intelligence.destinationStore()->add(fixture.tree.folder("Factures"));
        QCOMPARE(intelligence.usualSuggestions(intelligence.usualSorting(), files).result(), std::nullopt);
    } else {
        QCOMPARE(intelligence.rank(files, "facture").result(), std::nullopt);
    }
    QTRY_COMPARE(intelligence.modelState(), ModelState::missing());
    QVERIFY(!QFile::exists(fixture.path(Fixture::embedding)));
    fixture.serve(Fixture::embedding);
    intelligence.downloadModel();
    QTRY_COMPARE_WITH_TIMEOUT(intelligence.modelState(), ModelState::installed(), 20000);
    QCOMPARE(ModelStore::digest(fixture.path(Fixture::embedding)), fixture.file(Fixture::embedding).sha256);
}

// A language model of the pack cut short under its final name is found out by a name asked of it:
// it is removed and the pack is missing, so that its download is offered again.
void IntelligenceTest::damagedPackOfferedAgain()
{
    Fixture fixture;
    QDir().mkpath(fixture.directory());
    const QByteArray& whole = fixture.bodies[Fixture::language];
    fixture.tree.file("Quorvane/" + fixture.names[Fixture::language], whole.first(whole.size() / 2));
    fixture.place(Fixture::projector);
    Intelligence intelligence(fixture.settings());
    QCOMPARE(intelligence.packState(), ModelState::installed());
    QCOMPARE(intelligence.contentNamer().name(fixture.tree.file("docs/a.txt", "Facture de janvier")),
             std::nullopt);
    QTRY_COMPARE(intelligence.packState(), ModelState::missing());
    QVERIFY(!QFile::exists(fixture.path(Fixture::language)));
    QVERIFY(QFile::exists(fixture.path(Fixture::projector)));
}

void IntelligenceTest::usualSortingUnavailable()
{
    Fixture fixture;
    const auto reason =
        [](const Intelligence& intelligence) -> std::optional<Intelligence::Unavailable::Reason> {
        try {
            intelligence.usualSorting();
        } catch (const Intelligence::Unavailable& unavailable) {
            return unavailable.reason;
        }
        return std::nullopt;
    };
    QCOMPARE(reason(Intelligence(fixture.settings())), Intelligence::Unavailable::Reason::modelMissing);
    fixture.place(Fixture::embedding);
    fixture.tree.file("Quorvane/dossiers.sqlite", "not a database at all, just some text");
    Intelligence intelligence(fixture.settings());
    QCOMPARE(reason(intelligence), Intelligence::Unavailable::Reason::storeUnreadable);
    QVERIFY(!intelligence.destinationStore());
}

void IntelligenceTest::reasonText_data()
{
    using Reason = UsualSuggestion::Reason;
    QTest::addColumn<int>("reason");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::newRow("photo") << int(Reason::photo) << 0 << "Vacances reçoit les photos";
    QTest::newRow("screenshot") << int(Reason::screenshot) << 1 << "Écrans reçoit les captures d'écran";
    QTest::newRow("examples") << int(Reason::examples) << 0 << "Ressemble aux fichiers déjà dans Vacances";
    QTest::newRow("description") << int(Reason::description) << 0
                                 << "Correspond à la description de Vacances";
    QTest::newRow("no description") << int(Reason::description) << 1 << "Correspond au nom de Écrans";
    QTest::newRow("outside the list") << int(Reason::description) << 2 << "Correspond au nom de ";
    QTest::newRow("photo outside") << int(Reason::photo) << -1 << " reçoit les photos";
}

void IntelligenceTest::reasonText()
{
    QFETCH(int, reason);
    QFETCH(int, index);
    QFETCH(QString, text);
    const QList<Destination> destinations{{1, "/home/u/Vacances", "Les photos de l'été"},
                                          {2, "/home/u/Écrans", ""}};
    UsualSuggestion suggestion;
    suggestion.destination = index;
    suggestion.reason = UsualSuggestion::Reason(reason);
    QCOMPARE(Intelligence::reasonText(suggestion, destinations), text);
}

QTEST_GUILESS_MAIN(IntelligenceTest)
#include "tst_intelligence.moc"
