#include "TempTree.h"
#include "Watchdog.h"
#include "platform/RecentlyUsed.h"

#include <QBuffer>
#include <QtTest>
#include <cstdio>

using namespace quorvane::platform;
using quorvane::test::TempTree;

namespace {

QDateTime utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

// A bookmark file as GTK writes it, with what other writers add.
QByteArray sampleDocument()
{
    QFile file(qEnvironmentVariable("QUORVANE_SOURCE_DIR") + "/tests/platform/data/recently-used.xbel");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing sample bookmark file");
    return file.readAll();
}

// Replaces the file the way GTK saves it: a new file renamed over the old one.
void replaceFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path + ".new");
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()),
             0);
}

XbelRecentlyUsed::Contents parsed(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return XbelRecentlyUsed::parse(buffer);
}

} // namespace

class RecentlyUsedTest : public QObject
{
    Q_OBJECT
    QByteArray document;

private slots:
    void initTestCase() { document = sampleDocument(); }

    void latestUseOfEachLocalFile()
    {
        const auto contents = parsed(document);
        QCOMPARE(contents.state, XbelRecentlyUsed::State::loaded);
        QHash<QString, QDateTime> expected{
            {QString("/home/u/Résumé.pdf"), utc("2024-05-03T18:00:00Z")},
            {"/home/u/visited.txt", utc("2024-06-01T12:00:00Z")},
            {"/home/u/legacy.txt", QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)},
        };
        QCOMPARE(contents.lastUsed, expected);
    }

    void malformedDocuments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << document.left(document.size() / 2);
        QTest::newRow("another document") << QByteArray("<html><body/></html>");
        QTest::newRow("not XML") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    }
    void malformedDocuments()
    {
        QFETCH(QByteArray, bytes);
        const auto contents = parsed(bytes);
        QCOMPARE(contents.state, XbelRecentlyUsed::State::malformed);
        QVERIFY(contents.lastUsed.isEmpty());
    }

    void readsTheFileAgainWhenItChanges()
    {
        TempTree tree;
        const QString file = tree.path("share/recently-used.xbel");
        const XbelRecentlyUsed store(file);
        QCOMPARE(store.state(), XbelRecentlyUsed::State::absent);
        QVERIFY(!store.lastUsedDate("/home/u/legacy.txt"));

        tree.file("share/recently-used.xbel", document);
        QCOMPARE(store.state(), XbelRecentlyUsed::State::loaded);
        // Looked up under canonical equivalence: a decomposed name finds the composed entry.
        QCOMPARE(store.lastUsedDate(QString("/home/u/Re\u0301sume\u0301.pdf")), utc("2024-05-03T18:00:00Z"));
        QVERIFY(!store.lastUsedDate("/home/u/added-only.txt"));

        QByteArray later = document;
        later.replace("2024-06-01T12:00:00Z", "2024-07-01T12:00:00Z");
        replaceFile(file, later);
        QCOMPARE(store.lastUsedDate("/home/u/visited.txt"), utc("2024-07-01T12:00:00Z"));

        replaceFile(file, document.left(200));
        QCOMPARE(store.state(), XbelRecentlyUsed::State::malformed);
        QVERIFY(!store.lastUsedDate("/home/u/visited.txt"));

        QVERIFY(QFile::remove(file));
        tree.folder("share/recently-used.xbel");
        QCOMPARE(store.state(), XbelRecentlyUsed::State::unreadable);
        QVERIFY(!store.lastUsedDate("/home/u/visited.txt"));

        // A named pipe in its place answers at once: no writer will ever come.
        QVERIFY(QDir(file).removeRecursively());
        tree.special(TempTree::Special::namedPipe, "share/recently-used.xbel");
        const quorvane::test::Watchdog watchdog(std::chrono::seconds(5), "reading a named pipe");
        QCOMPARE(store.state(), XbelRecentlyUsed::State::unreadable);
    }

    void sharedBetweenThreads()
    {
        TempTree tree;
        const XbelRecentlyUsed store(tree.file("recently-used.xbel", document));
        QList<QThread*> threads;
        QAtomicInt found;
        for (int i = 0; i < 4; ++i)
            threads.append(QThread::create([&] {
                for (int n = 0; n < 50; ++n)
                    if (store.lastUsedDate("/home/u/legacy.txt"))
                        found.fetchAndAddRelaxed(1);
            }));
        for (QThread* thread : threads)
            thread->start();
        for (QThread* thread : threads) {
            thread->wait();
            delete thread;
        }
        QCOMPARE(found.loadRelaxed(), 200);
    }

    void userDataFolder()
    {
        TempTree tree;
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", tree.path("data").toUtf8());
        const QString file = XbelRecentlyUsed::defaultFile();
        qputenv("XDG_DATA_HOME", saved);
        QCOMPARE(file, tree.path("data/recently-used.xbel"));
    }
};

QTEST_GUILESS_MAIN(RecentlyUsedTest)
#include "tst_recently_used.moc"
