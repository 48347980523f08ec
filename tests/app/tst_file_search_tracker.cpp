#include "PrivateSessionBus.h"
#include "TempTree.h"
#include "app/search/FileSearch.h"
#include "platform/FileIndexError.h"
#include "platform/tracker/TrackerFileIndex.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <sched.h>
#include <sys/resource.h>

using namespace quorvane;

namespace {

// Tracker's services lower themselves to the idle scheduling class, where a busy machine (a CI
// runner building beside the tests) lets them wait without end; put them back among the others.
void scheduleNormally(qint64 pid)
{
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = task.toInt();
        const sched_param parameter{0};
        ::sched_setscheduler(tid, SCHED_OTHER, &parameter);
        ::setpriority(PRIO_PROCESS, id_t(tid), 0);
    }
}

// Starts one of Tracker's services on the bus and waits until it owns its name.
bool start(QProcess& process, const QString& program, const QStringList& arguments,
           const QProcessEnvironment& environment, const test::PrivateSessionBus& bus, const QString& name)
{
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        scheduleNormally(process.processId());
        if (bus.connection().interface()->isServiceRegistered(name).value())
            return true;
        QTest::qWait(100);
    }
    return false;
}

QStringList searchUntilFound(FileSearch& search, const QString& phrase, const QString& folder, qint64 pid)
{
    QStringList found;
    QDeadlineTimer deadline(60000);
    while (found.isEmpty() && !deadline.hasExpired()) {
        scheduleNormally(pid);
        bool done = false;
        search.search(SearchRequest::parse(phrase), {folder}, [&](const QStringList& files) {
            found = files;
            done = true;
        });
        QDeadlineTimer answer(20000);
        while (!done && !answer.hasExpired())
            QTest::qWait(20);
        if (found.isEmpty())
            QTest::qWait(300);
    }
    return found;
}

} // namespace

// The real file miner and text extractor on a bus of their own, indexing a small corpus: the
// search finds a word inside a document and a word of a name.
class FileSearchTrackerTest : public QObject
{
    Q_OBJECT
private slots:
    void findsTextAndNamesThroughTheMiner()
    {
        // Tracker refuses to index the temporary folder (g_get_tmp_dir): the corpus lives in the build
        // tree, and the services are given a temporary folder of their own beside it, since the build
        // tree itself may sit in /tmp.
        QTemporaryDir home(test::testOutputFolder() + "/tracker-XXXXXX");
        QVERIFY(home.isValid());
        const QString corpus = home.filePath("corpus");
        QVERIFY(QDir().mkpath(corpus) && QDir().mkpath(home.filePath("config/glib-2.0/settings")));
        QFile settings(home.filePath("config/glib-2.0/settings/keyfile"));
        QVERIFY(settings.open(QIODevice::WriteOnly));
        settings.write("[org/freedesktop/tracker/miner/files]\n"
                       "index-recursive-directories=['" +
                       corpus.toUtf8() +
                       "']\n"
                       "index-single-directories=@as []\n"
                       "initial-sleep=0\n");
        settings.close();
        QFile document(corpus + "/bail.txt");
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("Le loyer de l'\xc3\xa9t\xc3\xa9 est pay\xc3\xa9 \xc3\xa0 Zanzibar.\n");
        document.close();
        QFile named(corpus + "/facture-mars.txt");
        QVERIFY(named.open(QIODevice::WriteOnly));
        named.close();

        test::PrivateSessionBus bus;
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("GSETTINGS_BACKEND", "keyfile");
        environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
        environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
        environment.insert("XDG_DATA_HOME", home.filePath("data"));
        QVERIFY(QDir().mkpath(home.filePath("tmp")));
        environment.insert("TMPDIR", home.filePath("tmp"));
        environment.remove("ASAN_OPTIONS");
        environment.remove("LSAN_OPTIONS");

        QProcess miner;
        QVERIFY2(start(miner, "/usr/libexec/tracker-miner-fs-3", {"-s", "0"}, environment, bus,
                       "org.freedesktop.Tracker3.Miner.Files"),
                 "the file miner did not come up");
        QProcess extractor;
        QVERIFY2(start(extractor, "/usr/libexec/tracker-extract-3", {}, environment, bus,
                       "org.freedesktop.Tracker3.Miner.Extract"),
                 "the text extractor did not come up");

        // This process reaches the miner over the private bus too.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        std::unique_ptr<platform::TrackerFileIndex> index;
        try {
            index = platform::TrackerFileIndex::connectToMiner();
        } catch (const platform::FileIndexError& error) {
            QFAIL(error.what());
        }
        FileSearch search(index.get());
        QVERIFY(search.searchesText());
        QCOMPARE(searchUntilFound(search, "zanzibar", corpus, miner.processId()),
                 QStringList{corpus + "/bail.txt"});
        QCOMPARE(searchUntilFound(search, "FACTURE", corpus, miner.processId()),
                 QStringList{corpus + "/facture-mars.txt"});
        // Words reach the index folded ("paye"): the miner's own folding finds the accented text.
        QCOMPARE(searchUntilFound(search, "payé zanzibar", corpus, miner.processId()),
                 QStringList{corpus + "/bail.txt"});

        extractor.terminate();
        miner.terminate();
        QVERIFY(extractor.waitForFinished(10000));
        QVERIFY(miner.waitForFinished(10000));
    }
};

QTEST_GUILESS_MAIN(FileSearchTrackerTest)
#include "tst_file_search_tracker.moc"
