#include "TempTree.h"
#include "WithoutAdminRights.h"
#include "intelligence/usual/DestinationStore.h"

#include <QFile>
#include <QtTest>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

using namespace quorvane;
using test::TempTree;
using Reason = platform::DatabaseUnusable::Reason;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<Reason> openingFailure(const QString& path)
{
    try {
        DestinationStore store(path);
        return std::nullopt;
    } catch (const platform::DatabaseUnusable& error) {
        return error.reason;
    }
}

QList<Path> folders(const QList<Destination>& destinations)
{
    QList<Path> result;
    for (const Destination& destination : destinations)
        result.append(destination.folder);
    return result;
}

} // namespace

class DestinationStoreTest : public QObject
{
    Q_OBJECT

    TempTree tree;

private slots:
    void addListDescribeRemove()
    {
        const QString comptes = tree.folder("home/Comptes");
        const QString photos = tree.folder("home/Photos");
        tree.link("home/raccourci", comptes);
        const QString path = tree.path("store/dossiers.sqlite");
        {
            DestinationStore store(path);
            QVERIFY(store.all().isEmpty());
            store.add(comptes);
            store.add(photos + "/./");
            QCOMPARE(folders(store.all()), (QList<Path>{comptes, photos}));
            const std::int64_t first = store.all().at(0).id;
            QCOMPARE(store.all().at(0).description, QString()); // nothing written yet
            QCOMPARE(store.all().at(0).name(), "Comptes");
            store.setDescription("Factures et relevés", first);
            // Again, through a link and through a dot-dot: the same row, its id and description kept.
            store.add(comptes);
            store.add(tree.path("home/raccourci"));
            store.add(tree.path("home/Photos/../Comptes"));
            QCOMPARE(store.all(),
                     (QList<Destination>{{first, comptes, "Factures et relevés"}, {first + 1, photos, ""}}));
            // Unknown ids change nothing and raise nothing.
            store.setDescription("rien", 999);
            store.remove(999);
            QCOMPARE(store.all().size(), 2);
            // Removed and added again: a new, larger id (ignored insertions may have used some).
            store.remove(first);
            store.add(comptes);
            const QList<Destination> after = store.all();
            QCOMPARE(folders(after), (QList<Path>{photos, comptes}));
            QVERIFY(after.at(1).id > first + 1);
            QCOMPARE(after.at(1).description, QString());
        }
        // Opened again: the rows are there and the migration ran once.
        DestinationStore again(path);
        QCOMPARE(folders(again.all()), (QList<Path>{photos, comptes}));
        SQLite::Database database(path.toStdString());
        QCOMPARE(database.execAndGet("SELECT group_concat(identifier) FROM migration").getString(), "v1");
    }

    void aFolderThatCannotBeResolvedIsStoredAsWritten()
    {
        DestinationStore store;
        store.add("/nulle/part/../Dossier");
        QCOMPARE(folders(store.all()), QList<Path>{"/nulle/Dossier"});
    }

    void inMemoryStoresShareNothing()
    {
        const QString path = tree.path("memory/dossiers.sqlite");
        DestinationStore onDisk(path);
        onDisk.add(tree.folder("memory/Un"));
        {
            DestinationStore memory;
            QVERIFY(memory.all().isEmpty());
            memory.add(tree.folder("memory/Deux"));
            QCOMPARE(memory.all().size(), 1);
        }
        QVERIFY(DestinationStore().all().isEmpty());
        QCOMPARE(folders(onDisk.all()), QList<Path>{tree.path("memory/Un")});
    }

    void foreignOrNewerFilesAreRefusedAndLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("reason");
        QTest::newRow("text file") << "text" << int(Reason::foreign);
        QTest::newRow("another program's database") << "other" << int(Reason::foreign);
        QTest::newRow("our bookkeeping, foreign table") << "badColumns" << int(Reason::foreign);
        QTest::newRow("newer store") << "newer" << int(Reason::newer);
    }

    void foreignOrNewerFilesAreRefusedAndLeftAsTheyWere()
    {
        QFETCH(QString, setup);
        QFETCH(int, reason);
        const QString path = tree.path("refused-" + setup + ".sqlite");
        if (setup == "text") {
            tree.file("refused-text.sqlite", QByteArray("des notes, pas une base\n").repeated(200));
        } else {
            SQLite::Database database(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            if (setup == "other") {
                database.exec("CREATE TABLE destination (name TEXT)");
                database.exec("INSERT INTO destination VALUES ('garder')");
            } else {
                database.exec(
                    "CREATE TABLE migration (identifier TEXT NOT NULL PRIMARY KEY, appliedAt DATETIME)");
                database.exec("INSERT INTO migration VALUES ('v1', '2026-01-01 00:00:00.000')");
                if (setup == "badColumns") {
                    database.exec("CREATE TABLE destination (name TEXT)");
                } else {
                    database.exec(
                        "CREATE TABLE destination (id INTEGER PRIMARY KEY, path TEXT, description TEXT,"
                        " colour TEXT)");
                    database.exec("INSERT INTO migration VALUES ('v2', '2027-01-01 00:00:00.000')");
                }
            }
        }
        const QByteArray before = contents(path);
        QCOMPARE(openingFailure(path), std::optional(Reason(reason)));
        QCOMPARE(contents(path), before);
        QVERIFY(!QFile::exists(path + "-journal") && !QFile::exists(path + "-wal"));
    }

    void unopenableLocations()
    {
        tree.file("plain", "x");
        QCOMPARE(openingFailure(tree.path("plain/dossiers.sqlite")), std::optional(Reason::cannotOpen));
        const QString folder = tree.folder("locked");
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
        test::WithoutAdminRights rights;
        if (!rights.permissionsApply())
            QSKIP("cannot drop the rights that let root ignore permission bits");
        QCOMPARE(openingFailure(folder + "/dossiers.sqlite"), std::optional(Reason::cannotOpen));
    }
};

QTEST_GUILESS_MAIN(DestinationStoreTest)
#include "tst_destination_store.moc"
