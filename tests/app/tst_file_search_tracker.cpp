#include "PrivateSessionBus.h"
#include "TempTree.h"
#include "app/search/FileSearch.h"
#include "core/search/SearchRequest.h"
#include "platform/FileIndexError.h"
#include "platform/FolderWalkIndex.h"
#include "platform/NamesAndTextIndex.h"
#include "platform/TrackerEngine.h"
#include "platform/tracker/TrackerFileIndex.h"

#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDir>
#include <QProcess>
#include <QtTest>
#include <chrono>
#include <csignal>
#include <linux/ioprio.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace quorvane;

namespace {

constexpr char kMinerProgram[] = "/usr/libexec/tracker-miner-fs-3";
constexpr char kExtractorProgram[] = "/usr/libexec/tracker-extract-3";
constexpr char kMinerName[] = "org.freedesktop.Tracker3.Miner.Files";
constexpr char kExtractorName[] = "org.freedesktop.Tracker3.Miner.Extract";

// Tracker's services lower themselves to the idle classes of the processor and of the disk. A busy
// machine (a CI runner building beside the tests) lets an idle process wait without end for the
// processor, and the disk's scheduler serves its reads and writes once no one else's are waiting, or
// after they have waited seconds: put every thread of the process back among the others, on both.
void scheduleNormally(pid_t pid)
{
    const QDir tasks(QString("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const pid_t tid = task.toInt();
        const sched_param parameter{0};
        ::sched_setscheduler(tid, SCHED_OTHER, &parameter);
        ::setpriority(PRIO_PROCESS, id_t(tid), 0);
        ::syscall(SYS_ioprio_set, IOPRIO_WHO_PROCESS, tid,
                  IOPRIO_PRIO_VALUE(IOPRIO_CLASS_BE, IOPRIO_BE_NORM));
    }
}

// The processes running `program` on the bus at `address`, known by the bus their environment names:
// the miner started here, and the extractors the bus started for it.
QList<pid_t> processesOn(const QString& address, const QString& program)
{
    const QByteArray bus = "DBUS_SESSION_BUS_ADDRESS=" + address.toUtf8();
    const QDir processes("/proc");
    QList<pid_t> found;
    for (const QString& entry : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isProcess = false;
        const pid_t pid = entry.toInt(&isProcess);
        if (!isProcess || QFile::symLinkTarget(processes.filePath(entry + "/exe")) != program)
            continue;
        QFile environment(processes.filePath(entry + "/environ"));
        if (environment.open(QIODevice::ReadOnly) && environment.readAll().split('\0').contains(bus))
            found.append(pid);
    }
    return found;
}

// Keeps Tracker's services on the bus scheduled as the other programs while the thread runs. They are
// looked for again every 50 ms: the bus starts an extractor whenever the miner has work for it, each
// service lowers itself as soon as it runs, and both start threads as they go.
std::jthread keepScheduledNormally(const QString& address)
{
    return std::jthread([address](const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            for (const char* program : {kMinerProgram, kExtractorProgram}) {
                for (const pid_t pid : processesOn(address, program))
                    scheduleNormally(pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

// The bus starts the extractor as a desktop's does, when the miner asks for it: the miner starts it
// once it has files to read and again after the extractor, idle for a while, has ended itself.
QString extractorServiceFolder(const QString& folder)
{
    const QString services = folder + "/services";
    QDir().mkpath(services);
    QFile service(services + "/" + kExtractorName + ".service");
    if (service.open(QIODevice::WriteOnly))
        service.write(
            QString("[D-BUS Service]\nName=%1\nExec=%2\n").arg(kExtractorName, kExtractorProgram).toUtf8());
    return services;
}

// What Tracker's services are given besides the machine's environment: their settings, caches, data
// and temporary files in the folder.
QMap<QString, QString> servicesSettings(const QString& folder)
{
    QDir().mkpath(folder + "/tmp");
    return {{"GSETTINGS_BACKEND", "keyfile"},
            {"XDG_CONFIG_HOME", folder + "/config"},
            {"XDG_CACHE_HOME", folder + "/cache"},
            {"XDG_DATA_HOME", folder + "/data"},
            {"TMPDIR", folder + "/tmp"}};
}

// Starts the file miner on the bus and waits until it owns its name, the bus having been told the
// settings of the extractors it will start; what went wrong, or nothing. The extractors keep the
// sanitizer options the bus got from this process, which a program built without them ignores.
QString startMiner(QProcess& miner, const QMap<QString, QString>& settings,
                   const test::PrivateSessionBus& bus)
{
    qDBusRegisterMetaType<QMap<QString, QString>>();
    QDBusMessage update =
        QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", "UpdateActivationEnvironment");
    update << QVariant::fromValue(settings);
    const QDBusMessage reply = bus.connection().call(update);
    if (reply.type() != QDBusMessage::ReplyMessage)
        return "the bus refused the extractor's settings: " + reply.errorMessage();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto setting = settings.cbegin(); setting != settings.cend(); ++setting)
        environment.insert(setting.key(), setting.value());
    environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    environment.remove("ASAN_OPTIONS");
    environment.remove("LSAN_OPTIONS");
    miner.setProcessEnvironment(environment);
    miner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    miner.start(kMinerProgram, {"-s", "0"});
    if (!miner.waitForStarted(5000))
        return "the file miner does not start: " + miner.errorString();
    QDeadlineTimer deadline(30000);
    while (!bus.connection().interface()->isServiceRegistered(kMinerName).value()) {
        if (deadline.hasExpired())
            return "the file miner did not come up";
        QTest::qWait(100);
    }
    return {};
}

// Ends the extractors the bus started, at work or waiting to end themselves; false when one outlives
// the bound.
bool stopExtractors(const QString& address)
{
    for (const pid_t pid : processesOn(address, kExtractorProgram))
        ::kill(pid, SIGTERM);
    QDeadlineTimer deadline(10000);
    while (!processesOn(address, kExtractorProgram).isEmpty()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

QStringList searchUntilFound(FileSearch& search, const QString& phrase, const QString& folder)
{
    QStringList found;
    QDeadlineTimer deadline(60000);
    while (found.isEmpty() && !deadline.hasExpired()) {
        bool done = false;
        search.search(SearchRequest::parse(phrase), {folder}, [&](const QStringList& files, bool) {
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

// The found files of one search, in name order; empty when none came within the bound. `textMissed`
// receives whether the search said it went without the text.
QStringList searchOnce(FileSearch& search, const QString& phrase, const QStringList& scopes,
                       bool* textMissed = nullptr)
{
    QStringList found;
    bool done = false;
    search.search(SearchRequest::parse(phrase), scopes, [&](const QStringList& files, bool missed) {
        found = files;
        done = true;
        if (textMissed)
            *textMissed = missed;
    });
    QDeadlineTimer answer(20000);
    while (!done && !answer.hasExpired())
        QTest::qWait(20);
    found.sort();
    return found;
}

// A one-page PDF whose only text is the given line, laid out as a PDF writer would.
QByteArray pdfWithText(const QByteArray& line)
{
    const QByteArray content = "BT /F1 18 Tf 72 720 Td (" + line + ") Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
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

        test::PrivateSessionBus bus(extractorServiceFolder(home.path()));
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        const std::jthread keeper = keepScheduledNormally(bus.address());
        QProcess miner;
        const QString failure = startMiner(miner, servicesSettings(home.path()), bus);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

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
        QCOMPARE(searchUntilFound(search, "zanzibar", corpus), QStringList{corpus + "/bail.txt"});
        QCOMPARE(searchUntilFound(search, "FACTURE", corpus), QStringList{corpus + "/facture-mars.txt"});
        // Words reach the index folded ("paye"): the miner's own folding finds the accented text.
        QCOMPARE(searchUntilFound(search, "payé zanzibar", corpus), QStringList{corpus + "/bail.txt"});

        miner.terminate();
        QVERIFY(miner.waitForFinished(10000));
        QVERIFY(stopExtractors(bus.address()));
    }

    // The miner at its default settings in a home of its own indexes Downloads only at its top and
    // knows nothing of a custom action's folder: names are found there all the same, the text of an
    // indexed PDF is found through the miner, and once the miner is killed the names still are.
    void findsEveryNameWhateverTheMinerIndexes()
    {
        QTemporaryDir home(test::testOutputFolder() + "/tracker-home-XXXXXX");
        QVERIFY(home.isValid());
        const QString desktop = home.filePath("Bureau");
        const QString documents = home.filePath("Documents");
        const QString downloads = home.filePath("Téléchargements");
        const QString archives = home.filePath("Archives");
        QVERIFY(writeFile(home.filePath("config/user-dirs.dirs"),
                          "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n"
                          "XDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9\x63hargements\"\n"));
        QVERIFY(QDir().mkpath(desktop));
        const QString filed = downloads + "/Documents/facture-rangee.pdf";
        const QString custom = archives + "/facture-perso.pdf";
        const QString named = documents + "/2024/facture-mars.pdf";
        const QString statement = documents + "/releve.pdf";
        QVERIFY(writeFile(filed, pdfWithText("Facture rangee")));
        QVERIFY(writeFile(custom, pdfWithText("Facture perso")));
        QVERIFY(writeFile(named, pdfWithText("Facture de mars")));
        QVERIFY(writeFile(statement, pdfWithText("Loyer verse a Zanzibar")));
        const QStringList scopes{desktop, documents, downloads, archives};

        test::PrivateSessionBus bus(extractorServiceFolder(home.path()));
        QVERIFY2(bus.isValid(), qPrintable(bus.error()));
        const std::jthread keeper = keepScheduledNormally(bus.address());
        QMap<QString, QString> settings = servicesSettings(home.path());
        settings.insert("HOME", home.path());
        QProcess miner;
        const QString failure = startMiner(miner, settings, bus);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // As the application builds it: the folders walked for names, the miner asked for text
        // through Tracker's plug-in.
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        platform::PluginError pluginError;
        const platform::TrackerEngine* tracker = platform::TrackerEngine::instance(&pluginError);
        QVERIFY2(tracker, qPrintable(pluginError.detail));
        const platform::NamesAndTextIndex index(
            std::make_unique<platform::FolderWalkIndex>(SearchRequest::isSkippedFolder),
            tracker->minerIndex());
        FileSearch search(&index);
        QVERIFY(search.searchesText());
        QCOMPARE(searchUntilFound(search, "zanzibar", documents), QStringList{statement});
        QCOMPARE(searchOnce(search, "facture", scopes), (QStringList{custom, named, filed}));

        // The miner is gone between two searches: the names are still found, at once, and the search
        // says that it went without the text this time.
        ::kill(pid_t(miner.processId()), SIGKILL);
        QVERIFY(miner.waitForFinished(10000));
        QElapsedTimer clock;
        clock.start();
        bool textMissed = false;
        QCOMPARE(searchOnce(search, "facture", scopes, &textMissed), (QStringList{custom, named, filed}));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(textMissed);

        // The extractor may end with the miner it served, or wait for it: then it is stopped here.
        QVERIFY(stopExtractors(bus.address()));
    }
};

QTEST_GUILESS_MAIN(FileSearchTrackerTest)
#include "tst_file_search_tracker.moc"
